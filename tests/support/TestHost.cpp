#include "TestHost.h"

void StartTestHost() {}
