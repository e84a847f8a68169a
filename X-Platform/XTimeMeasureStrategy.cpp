/*
 * Records each object's timepoint as "Timepoint" and, only when the context has a source, that
 * timepoint's time in ticks as "Time".
 */
#include "XTimeMeasureStrategy.h"

#include "XMeasurementObject.h"
#include "XVolumeSelectionProtocol.h"

void XTimeMeasureStrategy::Measure(XMeasurementObject& object, const XMeasurementContext& context) {
    const UInt32 timepoint = context.GetTimepoint();
    object.SetValue(double(timepoint), "Timepoint");
    if (const XVolumeSelectionProtocol* source = context.GetSource())
        object.SetValue(double(source->GetTimepointTime(timepoint).GetTicks()), "Time");
}
