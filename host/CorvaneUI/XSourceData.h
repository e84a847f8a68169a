#pragma once
// Source-data flags: the kinds of objects and data a measurement strategy or
// display strategy applies to, and the kind a measured object reports.
#include "XTypes.h"

inline constexpr UInt32 kSourceDataVolume = 0x00000001;    // region objects (class 12107)
inline constexpr UInt32 kSourceDataPolyLine = 0x00000002;  // polyline objects (class 12108)
inline constexpr UInt32 kSourceDataTrack = 0x00000004;     // track objects (class 12110)
inline constexpr UInt32 kSourceDataExternal = 0x00000008;  // objects of class 15302, made outside the module
inline constexpr UInt32 kSourceData2D = 0x40000000;        // the dataset is one plane
inline constexpr UInt32 kSourceData3D = 0x80000000;        // the dataset has several planes
