#pragma once
// A measurement strategy: a small calculator that measures one object in a
// measuring context and stores its values in the object under measurement keys.
#include "XMeasurementContext.h"
#include "XMeasurementStrategyProtocol.h"
#include "XSourceData.h"
#include "XString.h"

class XMeasurementObject;
class XVolume;

class XMeasurementStrategy : public XMeasurementStrategyProtocol {
public:
    // `supportedSourceData`: the source-data flags of the objects and data it measures.
    explicit XMeasurementStrategy(UInt32 supportedSourceData) : itsSupportedSourceData(supportedSourceData) {}
    ~XMeasurementStrategy() override = default;
    XMeasurementStrategy(const XMeasurementStrategy&) = delete;
    XMeasurementStrategy& operator=(const XMeasurementStrategy&) = delete;

    // The image data the strategy reads; 0 when it needs no intensities.
    UInt32 GetRequiredSourceData() const override { return 0; }
    // True when the strategy applies to any of the flags.
    bool SupportsSourceData(UInt32 flags) const override { return (itsSupportedSourceData & flags) != 0; }
    // Offered to the host: a strategy that only annotates (the time stamp).
    virtual bool IsAuxiliary() const { return false; }
    // Computes and stores the strategy's values. The base runs MeasureChannel
    // on the volume of every measured channel at the context's timepoint.
    virtual void Measure(XMeasurementObject& object, const XMeasurementContext& context);
    virtual bool IsSelected() const { return itsSelected; }
    virtual void SetSelected(bool selected) { itsSelected = selected; }
    // Measures one channel's volume; `channelName` names the channel.
    virtual void MeasureChannel(XMeasurementObject& object, const XMeasurementContext& context,
                                const XVolume* volume, const XString& channelName) {}

    UInt32 GetSupportedSourceData() const override { return itsSupportedSourceData; }

private:
    bool itsSelected = false;
    UInt32 itsSupportedSourceData;
};
