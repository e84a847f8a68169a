#pragma once
// Charts of the objects a measurements selection names, made as chart
// samples under the top view's sample (one undo step each). Published by the
// module in the host data registry.
#include <vector>

#include "XMemntSelectionProtocol.h"
#include "XRegistryProtocol.h"
#include "XString.h"

class XMeasurementChartingProtocol : public virtual XRegistryProtocol {
public:
    static constexpr const char* kProtocolName = "MeasurementCharting";

    enum Organisation : UInt32 { kSinglePlot = 0, kPlotPerTimepoint = 1, kPlotPerTrackingID = 2 };
    enum TrackOption : UInt32 { kRelativePositions = 0, kAbsolutePositions = 1, kHeadingAndDistance = 2 };

    // The chartable measurements of the selected objects, by display name.
    virtual std::vector<XString> GetChartableNames(const XMemntSelectionProtocol& selection) const = 0;
    // The positions of "Timepoint" and "Tracking ID" among them (-1: none).
    virtual SInt32 IndexOfTimepoint(const XMemntSelectionProtocol& selection) const = 0;
    virtual SInt32 IndexOfTrackingID(const XMemntSelectionProtocol& selection) const = 0;

    virtual bool CanExtractMeasurementsChart(const XMemntSelectionProtocol& selection) const = 0;
    virtual bool CanChartTracks(const XMemntSelectionProtocol& selection) const = 0;
    // The new chart's ID; 0 when none was made.
    virtual UInt32 ExtractMeasurementsChart(const XMemntSelectionProtocol& selection,
                                            const std::vector<UInt32>& positions, UInt32 organisation) const = 0;
    virtual UInt32 ChartTracks(const XMemntSelectionProtocol& selection, UInt32 option) const = 0;
};
