#pragma once
// Registers the module's stored classes with the host class registry, in the
// module's fixed order, so the host builds them from a stream by class number.
void RegisterMeasurementClasses();
