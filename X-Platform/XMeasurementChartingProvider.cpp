/*
 * Forwards each XMeasurementChartingProtocol call to XMeasurementChartingHelper. Every instance
 * method builds a new helper from the given selection on each call, so the chartable measurement
 * list is read again every time and nothing is kept between calls. The two Can... checks use the
 * helper's static tests and build no helper. Organisation and option numbers pass through
 * unchanged as plain UInt32, which the static_asserts keep valid.
 */
#include "XMeasurementChartingProvider.h"

#include "XMeasurementChartingHelper.h"

using Helper = XMeasurementChartingHelper;

// The host's option numbers are the helper's.
static_assert(UInt32(XMeasurementChartingProtocol::kSinglePlot) == UInt32(Helper::kSinglePlot) &&
              UInt32(XMeasurementChartingProtocol::kPlotPerTimepoint) == UInt32(Helper::kPlotPerTimepoint) &&
              UInt32(XMeasurementChartingProtocol::kPlotPerTrackingID) == UInt32(Helper::kPlotPerTrackingID));
// If either enum is renumbered, the build fails here rather than a chart silently taking another
// layout.
static_assert(UInt32(XMeasurementChartingProtocol::kRelativePositions) == UInt32(Helper::kRelativePositions) &&
              UInt32(XMeasurementChartingProtocol::kAbsolutePositions) == UInt32(Helper::kAbsolutePositions) &&
              UInt32(XMeasurementChartingProtocol::kHeadingAndDistance) == UInt32(Helper::kHeadingAndDistance));

// The names are copied into the returned vector before the temporary helper that owns them is
// destroyed.
std::vector<XString> XMeasurementChartingProvider::GetChartableNames(const XMemntSelectionProtocol& selection) const {
    return Helper(selection).GetDisplayNames();
}

SInt32 XMeasurementChartingProvider::IndexOfTimepoint(const XMemntSelectionProtocol& selection) const {
    return Helper(selection).IndexOfTimepoint();
}

SInt32 XMeasurementChartingProvider::IndexOfTrackingID(const XMemntSelectionProtocol& selection) const {
    return Helper(selection).IndexOfTrackingID();
}

bool XMeasurementChartingProvider::CanExtractMeasurementsChart(const XMemntSelectionProtocol& selection) const {
    return Helper::CanExtractMeasurementsChart(selection);
}

bool XMeasurementChartingProvider::CanChartTracks(const XMemntSelectionProtocol& selection) const {
    return Helper::CanChartTracks(selection);
}

// The positions index the list that GetChartableNames answers, which is read again here from the
// same selection.
UInt32 XMeasurementChartingProvider::ExtractMeasurementsChart(const XMemntSelectionProtocol& selection,
                                                              const std::vector<UInt32>& positions,
                                                              UInt32 organisation) const {
    return Helper(selection).ExtractMeasurementsChart(positions, organisation);
}

UInt32 XMeasurementChartingProvider::ChartTracks(const XMemntSelectionProtocol& selection, UInt32 option) const {
    return Helper(selection).ChartTracks(option);
}
