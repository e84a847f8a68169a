#pragma once
// Tells the view manager which samples a kind of view can show and makes
// such views. The manager owns its strategies.
#include <memory>
#include <vector>

#include "XString.h"
#include "XVersion.h"
#include "XView.h"

class XViewStrategy {
public:
    virtual ~XViewStrategy() = default;

    virtual XVersion GetVersion() const { return XVersion(); }
    virtual XString GetName() const { return XString(); }
    virtual bool ShouldDelete() const { return true; }
    virtual UInt32 GetID() const { return 0; }
    virtual UInt32 GetGroup() const { return 0; }
    // How well the strategy's view fits the sample: 0 cannot show it, higher is better.
    virtual UInt32 CanViewSample(UInt32 sampleID) const { return 0; }
    virtual UInt32 GetDefaultViewPriority() const { return 0; }
    virtual std::unique_ptr<XView> CreateView() = 0;
    // Several samples at once: by default only a single sample.
    virtual UInt32 CanViewSamples(const std::vector<UInt32>& sampleIDs) const {
        return sampleIDs.size() == 1 ? CanViewSample(sampleIDs.front()) : 0;
    }
};
