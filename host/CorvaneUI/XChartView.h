#pragma once
// The host's view of a chart sample and the strategy that offers it for
// chart samples. The window that draws it belongs to the program.
#include "XView.h"
#include "XViewStrategy.h"

class XChartView : public XView {};

class XChartViewStrategy : public XViewStrategy {
public:
    static constexpr UInt32 kPriority = 160;

    XString GetName() const override { return "Chart"; }
    // kPriority for a chart sample of the default library, else 0.
    UInt32 CanViewSample(UInt32 sampleID) const override;
    std::unique_ptr<XView> CreateView() override { return std::make_unique<XChartView>(); }
};
