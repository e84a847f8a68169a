#include "XMeasurementClassRegistration.h"

#include "XClassRegistry.h"

void RegisterMeasurementClasses() {
    // Filled in as the stored classes arrive.
}
