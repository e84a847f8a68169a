#pragma once
// "Extract Chart": which measurements of the selected objects to chart, and
// whether as one plot, one per timepoint or one per tracking ID. The ticks
// are remembered per session under each row's shown text; OK extracts the chart.
#include "WDialog.h"
#include "WMeasurementCheckboxTable.h"
#include "XMeasurementChartingHelper.h"

class XMemntSelectionProtocol;

class WExtractMeasurementsChartDialog : public WDialog {
public:
    static constexpr const char* kTicksSection = "Extract Measurements Chart";

    // XException 2210 when the source's session is not a measurement session.
    explicit WExtractMeasurementsChartDialog(const XMemntSelectionProtocol& source);

    const WMeasurementCheckboxTable& GetTable() const { return itsTable; }
    // The chart OK made (0 before).
    UInt32 GetChartID() const { return itsChartID; }
    // A display name as the list shows it: "µm2" and "µm3" with superscripts.
    static XString GetShownName(const XString& displayName);

    // Offers the view's "Extract Chart..." command with this dialog.
    static void RegisterViewCommand();

protected:
    void InitSelf() override;
    void OnOK() override;
    void OnCancel() override;
    void OnCommand(SInt32 controlID, XDialogEvent event, SInt32 itemIndex) override;

private:
    void Fill();
    void Update();

    WMeasurementCheckboxTable itsTable;
    XMeasurementChartingHelper itsContext;
    UInt32 itsSessionID;
    UInt32 itsChartID = 0;
};
