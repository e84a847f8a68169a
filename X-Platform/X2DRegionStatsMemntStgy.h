/*
 * A region statistics strategy with ID 5.
 */
#pragma once
// The region statistics offered for two-dimensional data.
#include "XRegionStatsMemntStgy.h"

class X2DRegionStatsMemntStgy : public XRegionStatsMemntStgy {
public:
    static constexpr UInt32 kID = 5;

    // It accepts volume source data as well as 2D.
    X2DRegionStatsMemntStgy() : XRegionStatsMemntStgy(kSourceData2D | kSourceDataVolume) {}

    XString GetName() const override { return "Mean, Min, Max, Pixel Count, Area, Sum"; }
    UInt32 GetID() const override { return kID; }
};
