/*
 * Gives volume-based strategies a default Measure that loads each measured channel's volume at the
 * context's timepoint and passes it to MeasureChannel.
 */
#include "XMeasurementStrategy.h"

#include <memory>

#include "CorvaneInternalError.h"
#include "XVolumeSelectionProtocol.h"

void XMeasurementStrategy::Measure(XMeasurementObject& object, const XMeasurementContext& context) {
    XAssertAt(GetRequiredSourceData() & kSourceDataVolume, "XMeasurementStrategy", 53);
    const XVolumeSelectionProtocol* source = context.GetSource();
    if (!source) return;
    const UInt32 channels = source->GetChannelCount();
    // Channels run from 1 to the count inclusive; unmeasured channels and null volumes are
    // skipped.
    for (UInt32 c = 1; c <= channels; ++c) {
        if (!source->IsChannelMeasured(c)) continue;
        std::unique_ptr<XVolume> volume = source->GetVolume(context.GetTimepoint(), c);
        const XString name = source->GetChannelName(c);
        if (volume) MeasureChannel(object, context, volume.get(), name);
    }
}
