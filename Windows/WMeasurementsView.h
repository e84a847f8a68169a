#pragma once
// The measurements view: the session controls strip over one of three tables
// (measured objects, track, summary) showing a session of the shown image
// sample. It owns the "&Measurements" menu and turns its commands into calls
// on the current table and the session, remembers the last session of each
// image sample and refreshes when sessions of its sample appear, change or go.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "WMeasurementsGeneralTable.h"
#include "WMeasurementsTrackTable.h"
#include "WSessionControls.h"
#include "WSummaryTable.h"
#include "WView.h"
#include "XMeasurementsViewProtocol.h"
#include "XMemntSelectionProtocol.h"

// The commands of the "&Measurements" menu.
inline constexpr UInt32 kCmdShowObjects = 11767;
inline constexpr UInt32 kCmdShowSummary = 11768;
inline constexpr UInt32 kCmdShowTrack = 11769;
inline constexpr UInt32 kCmdAutosizeColumns = 11780;
inline constexpr UInt32 kCmdJoinObjects = 11794;
inline constexpr UInt32 kCmdChangeColours = 11802;
inline constexpr UInt32 kCmdFeedbackOptions = 11803;
inline constexpr UInt32 kCmdColumns = 11787;
inline constexpr UInt32 kCmdRenameSession = 11801;
inline constexpr UInt32 kCmdDeleteSession = 11757;
inline constexpr UInt32 kCmdSessionArithmetic = 11800;
inline constexpr UInt32 kCmdExtractChart = 11753;
inline constexpr UInt32 kCmdChartTracks = 11754;

class WMeasurementsView : public WView, public XMemntSelectionProtocol, public XMeasurementsViewProtocol {
public:
    // A command whose work lives elsewhere (a dialog): its own enabling
    // condition, checked after the view's, and its action.
    struct CommandHandler {
        std::function<bool(WMeasurementsView&)> itsEnabled;
        std::function<void(WMeasurementsView&)> itsRun;
    };
    // Registers the handler of a dialog command (columns, colours, feedback
    // options, arithmetic, charts). Without one the command stays disabled.
    static void SetCommandHandler(UInt32 command, CommandHandler handler);
    static void RemoveCommandHandler(UInt32 command);

    WMeasurementsView();
    ~WMeasurementsView() override;

    // Windows.
    void SelectSession(SInt32 index);
    void SelectSessionByID(UInt32 sessionID) override;
    void RefreshSessionList();
    void ShowTable(WMeasurementsSessionTable* table);

    // XView.
    void SampleChanged(UInt32 flags) override;
    void ViewActivatedSelf() override;
    void HandleMessage(const XMessage& message) override;

    // WView.
    XString GetTitle() const override;
    std::vector<XMenu> GetViewMenus() override;
    XCommandStatus GetCommandStatus(UInt32 command) override;
    bool DoCommand(UInt32 command) override;
    WDialog* GetControlStrip() override { return itsControls.get(); }
    WHeaderTableWnd* GetBodyTable() override { return itsCurrentTable; }
    XSize GetIdealSize() const override;

    // XMeasurementsViewProtocol.
    bool ShowSessionTable(Table table) override;
    void SelectDisplayRows(const std::vector<SInt32>& rows) override;
    bool SelectObjectAt(const X3DPoint& voxel, UInt32 timepoint, bool add, SInt32& row) override;

    // XMemntSelectionProtocol.
    void GetSelectedObjects(std::vector<UInt32>& indices) const override;
    UInt32 GetSessionID() const override { return itsSessionID; }
    XMeasureFeedbackHelper* GetMeasurementSelection() const override;

    // State, for the binding and tests.
    WMeasurementsSessionTable* GetCurrentTable() const { return itsCurrentTable; }
    WMeasurementsGeneralTable& GetObjectsTable() { return *itsObjectsTable; }
    WMeasurementsTrackTable& GetTrackTable() { return *itsTrackTable; }
    WSummaryTable& GetSummaryTable() { return *itsSummaryTable; }
    WSessionControls& GetSessionControls() { return *itsControls; }
    const std::vector<UInt32>& GetSessionIDs() const { return itsSessionIDs; }
    SInt32 GetCurrentIndex() const { return itsCurrentIndex; }
    bool IsStale() const { return itsStale; }

    // The commands' work; each reports a failure by throwing.
    void ExportCurrentTable();
    void CopyToClipboard();
    void DeleteSession();
    // Cancelling the dialog throws XException kErrUserCancelled; nothing is changed then.
    void RenameSession();

    // The preference key of the last session of an image sample.
    static constexpr const char* kLastSessionKey = "LastMeasureSession";

private:
    void CreateChildren();
    void OnControl(SInt32 controlID, XDialogEvent event, SInt32 itemIndex);
    void EnableTableButtons(bool enable);
    void ShowTableOfCommand(UInt32 command);
    bool IsOurSessionMessage(const XMessage& message) const;
    bool IsTrackOrObjectsTable() const;
    bool RunHandler(UInt32 command);
    bool HandlerEnabled(UInt32 command);

    std::unique_ptr<WSessionControls> itsControls;
    WMeasurementsSessionTable* itsCurrentTable = nullptr;
    std::unique_ptr<WMeasurementsGeneralTable> itsObjectsTable;
    std::unique_ptr<WMeasurementsTrackTable> itsTrackTable;
    std::unique_ptr<WSummaryTable> itsSummaryTable;
    UInt32 itsLastSeenSample = 0;
    SInt32 itsCurrentIndex = -1;
    UInt32 itsSessionID = 0;
    std::vector<UInt32> itsSessionIDs;
    bool itsStale = false;
};
