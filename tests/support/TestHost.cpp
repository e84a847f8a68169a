#include "TestHost.h"

#include "XDatabaseClassRegistration.h"

void StartTestHost() { RegisterDatabaseClasses(); }
