#pragma once
// "Chart Tracks": relative or absolute track positions, or heading and
// distance. The choice is remembered per user; OK makes the chart.
#include "WDialog.h"
#include "XMeasurementChartingHelper.h"

class XMemntSelectionProtocol;

class WExtractTracksChartDialog : public WDialog {
public:
    static constexpr const char* kSection = "ExtrackTracksChart";
    static constexpr const char* kKey = "Option";

    // XException 2210 when the source's session is not a measurement session.
    explicit WExtractTracksChartDialog(const XMemntSelectionProtocol& source);

    // The chart OK made (0 before).
    UInt32 GetChartID() const { return itsChartID; }

    // Offers the view's "Chart Tracks..." command with this dialog.
    static void RegisterViewCommand();

protected:
    void InitSelf() override;
    void OnOK() override;
    void OnCancel() override;

private:
    XMeasurementChartingHelper itsContext;
    UInt32 itsChartID = 0;
};
