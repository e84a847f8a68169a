#pragma once
// What the host sees of one measurement strategy: its name, ID and the
// source data it measures. The module's strategies implement it; the host
// hands the chosen ones back to the module to measure with.
#include "XString.h"
#include "XTypes.h"

class XMeasurementStrategyProtocol {
public:
    virtual ~XMeasurementStrategyProtocol() = default;

    virtual XString GetName() const = 0;
    virtual UInt32 GetID() const = 0;
    // The image data the strategy reads (source-data flags); 0 when it needs no intensities.
    virtual UInt32 GetRequiredSourceData() const = 0;
    // The source-data flags of the objects and data it measures.
    virtual UInt32 GetSupportedSourceData() const = 0;
    // True when the strategy applies to any of the flags.
    virtual bool SupportsSourceData(UInt32 flags) const = 0;
};
