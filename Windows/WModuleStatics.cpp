// The library's static objects, in the order they must come into being.
// Keep every one of them in this file: within one file C++ constructs
// statics in the order of their definitions (and destroys them in reverse),
// across files it gives no order at all. Each records itself in the load log.
#include "WModuleStatics.h"

#include "XMeasurementDisplayStrategyManager.h"
#include "XMeasurementStrategyManager.h"
#include "XModuleLoadLog.h"

// 1. The extension-library state (finds the library, makes its strings available).
WExtensionLibraryState gExtensionLibraryState;

// 2. The global XMeasurementStrategyManager with its strategies.
static XMeasurementStrategyManager gMeasurementStrategyManager;
static const XModuleLoadLog::Mark gMeasurementStrategyManagerMark("Measurement strategy manager");

XMeasurementStrategyManager& XMeasurementStrategyManager::GetManager() { return gMeasurementStrategyManager; }

// 3. The preference section name of the tables.
const XString gMeasurementsTableSection("Measurements Table");
static const XModuleLoadLog::Mark gMeasurementsTableSectionMark("Measurements Table section");

// 4. The global XMeasurementDisplayStrategyManager with its display strategies.
static XMeasurementDisplayStrategyManager gMeasurementDisplayStrategyManager;
static const XModuleLoadLog::Mark gMeasurementDisplayStrategyManagerMark("Measurement display strategy manager");

XMeasurementDisplayStrategyManager& XMeasurementDisplayStrategyManager::GetManager() {
    return gMeasurementDisplayStrategyManager;
}
