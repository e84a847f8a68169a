/*
 * Declares the provider, whose overrides each take the selection as an argument and keep no state
 * of their own, so one instance serves any selection.
 */
#pragma once
// The module's side of XMeasurementChartingProtocol, through XMeasurementChartingHelper.
#include "XMeasurementChartingProtocol.h"

class XMeasurementChartingProvider : public XMeasurementChartingProtocol {
public:
    std::vector<XString> GetChartableNames(const XMemntSelectionProtocol& selection) const override;
    SInt32 IndexOfTimepoint(const XMemntSelectionProtocol& selection) const override;
    SInt32 IndexOfTrackingID(const XMemntSelectionProtocol& selection) const override;
    bool CanExtractMeasurementsChart(const XMemntSelectionProtocol& selection) const override;
    bool CanChartTracks(const XMemntSelectionProtocol& selection) const override;
    // Answers the new chart's ID, or 0 after an internal error in the helper.
    UInt32 ExtractMeasurementsChart(const XMemntSelectionProtocol& selection, const std::vector<UInt32>& positions,
                                    UInt32 organisation) const override;
    UInt32 ChartTracks(const XMemntSelectionProtocol& selection, UInt32 option) const override;
};
