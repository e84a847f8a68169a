#pragma once
// The module's string table (resource IDs 11750 to 11804). The texts are
// added to the host's string table when the library is loaded, before
// anything can ask for them.
#include "XTypes.h"

// Error numbers raised by the module; their texts are string resources.
inline constexpr SInt32 kErrNoMeasuredObjects = 11770;
inline constexpr SInt32 kErrNoChannelsForObject = 11771;
inline constexpr SInt32 kErrNoMeasurementsForChannel = 11772;
inline constexpr SInt32 kErrNoDisplayStrategy = 11773;
inline constexpr SInt32 kErrNoObjectForCell = 11774;
inline constexpr SInt32 kErrNoChannelForCell = 11775;
inline constexpr SInt32 kErrNoMeasurementForCell = 11776;
inline constexpr SInt32 kErrNoMetadata = 11777;
inline constexpr SInt32 kErrMetadataWrongVersion = 11778;
inline constexpr SInt32 kErrUnknownStrategyID = 11779;

// Texts used by windows.
inline constexpr UInt32 kStrNoMeasurementsToDisplay = 11790;
inline constexpr UInt32 kStrExportFilter = 11799;
inline constexpr UInt32 kStrExportTitle = 11804;

void RegisterModuleStrings();
