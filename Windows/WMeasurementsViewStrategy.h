#pragma once
// The host's entry to the measurements view: it fits image samples that
// have at least one measurement session.
#include "XViewStrategy.h"

class WMeasurementsViewStrategy : public XViewStrategy {
public:
    static constexpr UInt32 kPriority = 160;

    XString GetName() const override { return XString("Legacy Measurements"); }
    UInt32 CanViewSample(UInt32 sampleID) const override;
    std::unique_ptr<XView> CreateView() override;
};
