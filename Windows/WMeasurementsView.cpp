/*
 * Shows the measurement sessions of the current sample in three tables, objects, track and
 * summary, with one visible at a time under a strip of controls. RefreshSessionList fills the
 * session combo in the same order as itsSessionIDs, and SelectSession binds all three tables to
 * the chosen session. Messages about this sample's sessions reload the list, and while the view is
 * hidden the reload waits, marked by itsStale, until activation. DoCommand runs built-in commands
 * only when GetCommandStatus enables them. Any other command goes to a handler map shared by every
 * view and filled through SetCommandHandler. The track table's selection drives which objects the
 * objects table shows.
 */
#include "WMeasurementsView.h"

#include <algorithm>
#include <cmath>

#include "CorvaneInternalError.h"
#include "ModuleDialogs.h"
#include "WRenameSessionDialog.h"
#include "XAppMessageCentre.h"
#include "XArithmeticHelper.h"
#include "XClipboard.h"
#include "XCommandIDs.h"
#include "XDBGetMutableSample.h"
#include "XDataMeasurementSession.h"
#include "XException.h"
#include "XFileDialog.h"
#include "XFileStream.h"
#include "XMemoryStream.h"
#include "XMessageSampleAttached.h"
#include "XMessageSampleChanged.h"
#include "XMessageSampleDetached.h"
#include "XModuleManager.h"
#include "XProgress.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XSamplePrefsSaver.h"
#include "XUndoSample.h"
#include "XViewManager.h"

namespace {
// A function-local static, built on first use and shared by every WMeasurementsView.
std::map<UInt32, WMeasurementsView::CommandHandler>& Handlers() {
    static std::map<UInt32, WMeasurementsView::CommandHandler> ourHandlers;
    return ourHandlers;
}

bool HasModule(UInt32 signature) {
    return XModuleManager::GetModuleManager().FindModuleWithSignature(signature) != nullptr;
}

XString LoadText(UInt32 id) {
    XString text;
    text.LoadStringA(id);
    return text;
}

// Replaces only the first occurrence of what; the text comes back unchanged when it is absent.
XString ReplaceFirst(XString text, const XString& what, const XString& with) {
    size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

bool IsSessionSample(UInt32 id) {
    XSampleDB& db = XSampleDB::GetDB();
    return db.Exists(id) && db.GetSampleVersion(id).IsA(XDataMeasurementSession::kVersion);
}

// The sample a parent chain leads to: the sample itself or one of its two nearest ancestors.
bool LeadsTo(UInt32 id, UInt32 target) {
    XSampleDB& db = XSampleDB::GetDB();
    // Checks id, its parent and its grandparent. If target is the grandparent, level 2 returns
    // true. A zero or missing sample ends the walk with false.
    for (int level = 0; level < 3 && id != 0; ++level) {
        if (id == target) return true;
        if (!db.Exists(id)) return false;
        id = db.GetNormalParent(id);
    }
    return false;
}

constexpr const char* kSource = "WMeasurementsView";
}  // namespace

void WMeasurementsView::SetCommandHandler(UInt32 command, CommandHandler handler) {
    // A later registration for the same command replaces the earlier one.
    Handlers()[command] = std::move(handler);
}

void WMeasurementsView::RemoveCommandHandler(UInt32 command) { Handlers().erase(command); }

WMeasurementsView::WMeasurementsView() { CreateChildren(); }

WMeasurementsView::~WMeasurementsView() = default;

void WMeasurementsView::CreateChildren() {
    itsControls = std::make_unique<WSessionControls>(
        [this](SInt32 id, XDialogEvent event, SInt32 index) { OnControl(id, event, index); });
    // Setup is told whether the track module is loaded.
    itsControls->Setup(HasModule(kTrackModuleSignature));
    itsObjectsTable = std::make_unique<WMeasurementsGeneralTable>();
    itsTrackTable = std::make_unique<WMeasurementsTrackTable>();
    itsSummaryTable = std::make_unique<WSummaryTable>();
    // The track table's selection shows the objects of those tracks.
    itsTrackTable->SetTrackSelectionHandler([this](UInt32 session, const std::vector<double>& ids) {
        itsObjectsTable->ShowObjectsOfTracks(session, ids);
    });
    itsObjectsTable->Subscribe(static_cast<XView&>(*this));
    ShowTable(itsObjectsTable.get());
    itsControls->CheckRadioButton(kCtlObjectsButton, kCtlSummaryButton, kCtlObjectsButton);
    XListener::Subscribe(XAppMessageCentre::GetAppMessageCentre());
    // Marked stale so the first activation loads the session list through ViewActivatedSelf.
    itsStale = true;
}

void WMeasurementsView::ShowTable(WMeasurementsSessionTable* table) {
    // Showing the table already shown sends no notifications.
    if (table == itsCurrentTable) return;
    itsCurrentTable = table;
    NotifyBodyChanged();
    NotifyFocusBody();
}

void WMeasurementsView::RefreshSessionList() {
    itsControls->ResetContent(kCtlSessionCombo);
    XProgress progress(1, 1, 2000, false);
    progress.SetMessage("Loading sessions...");
    itsSessionIDs = XDataMeasurementSession::GetSessionIDs(GetSampleID());
    XSampleDB& db = XSampleDB::GetDB();
    // Combo item i names itsSessionIDs[i], which SelectSession and OnControl rely on.
    for (UInt32 id : itsSessionIDs) itsControls->AddString(kCtlSessionCombo, db.GetSampleName(id));
    progress.Increment();
}

// Index -1 binds no session (ID 0). An index at or past the list's end also binds 0 but leaves the
// combo as it was. itsCurrentIndex keeps the requested index in both cases, and SampleChanged
// later clamps it.
void WMeasurementsView::SelectSession(SInt32 index) {
    itsCurrentIndex = index;
    if (index < SInt32(itsSessionIDs.size())) {
        try {
            const UInt32 oldSession = itsSessionID;
            itsSessionID = index < 0 ? 0 : itsSessionIDs[size_t(index)];
            itsControls->SetCurSel(kCtlSessionCombo, index);
            {
                XProgress progress(3, 1, 2000, false);
                progress.SetMessage("Loading session...");
                for (WMeasurementsSessionTable* table :
                     {static_cast<WMeasurementsSessionTable*>(itsObjectsTable.get()),
                      static_cast<WMeasurementsSessionTable*>(itsTrackTable.get()),
                      static_cast<WMeasurementsSessionTable*>(itsSummaryTable.get())}) {
                    table->BindSession(itsSessionID, GetSampleID());
                    progress.Increment();
                }
            }
            // Tables scroll back to the top only when the session actually changed, so rebinding
            // the same session keeps the scroll position.
            if (itsSessionID != oldSession) {
                itsObjectsTable->ScrollToCell(0, 0);
                itsTrackTable->ScrollToCell(0, 0);
                itsSummaryTable->ScrollToCell(0, 0);
            }
            EnableTableButtons(true);
            // Remembered per sample, so SampleChanged can reselect this session when the sample is
            // next shown.
            XSamplePrefsSaver(GetSampleID()).Write32(kEmptyString, kLastSessionKey, itsSessionID);
        } catch (...) {
            EnableTableButtons(false);
            itsControls->EnableItem(kCtlDeleteSession, true);
            throw;
        }
    } else {
        itsSessionID = 0;
        itsObjectsTable->BindSession(0, GetSampleID());
        itsTrackTable->BindSession(0, GetSampleID());
        itsSummaryTable->BindSession(0, GetSampleID());
    }
    NotifyBodyChanged();
}

bool WMeasurementsView::ShowSessionTable(Table table) {
    // Goes through DoCommand so the command's enabled state applies; returns false when it is
    // disabled.
    return DoCommand(table == Table::kTrack     ? kCmdShowTrack
                     : table == Table::kSummary ? kCmdShowSummary
                                                : kCmdShowObjects);
}

void WMeasurementsView::SelectDisplayRows(const std::vector<SInt32>& rows) {
    WMeasurementsSessionTable* table = GetCurrentTable();
    if (!table) return;
    std::vector<UInt32> objects;
    for (SInt32 row : rows)
        if (row >= 0 && row < table->GetRowCount()) objects.push_back(table->GetObjectIndex(row));
    table->SelectObjects(objects);
    table->Invalidate();
}

// Picks the smallest region that contains the voxel. A region whose Timepoint is NaN matches any
// timepoint. If regions of volume 120 and 40 both contain the voxel, the 40 one is chosen.
bool WMeasurementsView::SelectObjectAt(const X3DPoint& voxel, UInt32 timepoint, bool add, SInt32& row) {
    row = -1;
    WMeasurementsSessionTable* table = GetCurrentTable();
    if (!table || table->GetSessionID() == 0) return false;
    XDBGetSample<XDataMeasurementSession> session(table->GetSessionID());
    // The smallest region under the voxel at the timepoint.
    UInt32 hit = 0;
    // hitVolume 0 marks that no region was hit.
    UInt32 hitVolume = 0;
    for (UInt32 index : table->GetRowMap()) {
        auto* region = dynamic_cast<const XRegionMeasurementObject*>(session->GetRow(index));
        if (!region || !region->GetRegion().Contains(voxel.x, voxel.y, voxel.z)) continue;
        const double at = region->GetValue("Timepoint");
        if (!std::isnan(at) && at != double(timepoint)) continue;
        if (hitVolume == 0 || region->GetRegion().GetVolume() < hitVolume)
            hit = index, hitVolume = region->GetRegion().GetVolume();
    }
    std::vector<UInt32> selected = add ? table->GetSelectedObjects() : std::vector<UInt32>{};
    // The hit is not added again if it is already selected.
    if (hitVolume != 0 && std::find(selected.begin(), selected.end(), hit) == selected.end()) selected.push_back(hit);
    // Adding with no hit leaves the selection as it was and returns false. Without add, a miss
    // clears the selection and returns true with row -1.
    if (hitVolume == 0 && add) return false;
    table->SelectObjects(selected);
    table->Invalidate();
    if (hitVolume != 0) row = table->GetDisplayRow(hit);
    return true;
}

void WMeasurementsView::SelectSessionByID(UInt32 sessionID) {
    auto found = std::find(itsSessionIDs.begin(), itsSessionIDs.end(), sessionID);
    // An ID not in the list selects index -1, that is, no session.
    SelectSession(found == itsSessionIDs.end() ? -1 : SInt32(found - itsSessionIDs.begin()));
}

void WMeasurementsView::EnableTableButtons(bool enable) {
    for (SInt32 id : {kCtlObjectsButton, kCtlTrackButton, kCtlSummaryButton}) itsControls->EnableItem(id, enable);
}

void WMeasurementsView::SampleChanged(UInt32 flags) {
    // Acts only when bit 0 of flags is set. While the view is hidden it just marks itself stale.
    if (flags & 1) {
        if (!IsVisible()) {
            itsStale = true;
        } else {
            itsStale = false;
            RefreshSessionList();
            if (!itsSessionIDs.empty()) {
                const SInt32 last = SInt32(itsSessionIDs.size()) - 1;
                // Keeps the current index, clamped to the last session, and -1 means the last
                // session. With 5 sessions and itsCurrentIndex 7, session 4 is chosen.
                SInt32 index = itsCurrentIndex < 0 ? last : std::min(itsCurrentIndex, last);
                XSamplePrefsSaver prefs(GetSampleID());
                // The remembered session is used only when the sample differs from the last one
                // shown and that session is still in the list.
                if (GetSampleID() != itsLastSeenSample && prefs.EntryExists(kEmptyString, kLastSessionKey)) {
                    const UInt32 remembered = prefs.Read32(kEmptyString, kLastSessionKey, 0);
                    auto found = std::find(itsSessionIDs.begin(), itsSessionIDs.end(), remembered);
                    if (found != itsSessionIDs.end()) index = SInt32(found - itsSessionIDs.begin());
                }
                SelectSession(index);
                for (SInt32 id : {kCtlSessionCombo, kCtlDeleteSession}) itsControls->EnableItem(id, true);
                EnableTableButtons(true);
            } else {
                SelectSession(-1);
                for (SInt32 id : {kCtlSessionCombo, kCtlDeleteSession}) itsControls->EnableItem(id, false);
                EnableTableButtons(false);
            }
            itsLastSeenSample = GetSampleID();
        }
    }
    // The base runs for every change, whatever the flags.
    WView::SampleChanged(flags);
}

void WMeasurementsView::ViewActivatedSelf() {
    // Catches up on a reload skipped while the view was hidden.
    if (itsStale) SampleChanged(kAllFlags);
}

bool WMeasurementsView::IsOurSessionMessage(const XMessage& message) const {
    if (!XSampleDB::HasDefault() || GetSampleID() == 0) return false;
    // A detached sample that still exists and is not a session is not ours. Otherwise its former
    // parent, or that parent's next two ancestors, must be this sample.
    if (auto* detached = dynamic_cast<const XMessageSampleDetached*>(&message)) {
        // The sample may be gone; where it hung decides.
        if (XSampleDB::GetDB().Exists(detached->GetSampleID()) && !IsSessionSample(detached->GetSampleID()))
            return false;
        return LeadsTo(detached->GetFormerParent(), GetSampleID());
    }
    UInt32 id = 0;
    if (auto* changed = dynamic_cast<const XMessageSampleChanged*>(&message)) id = changed->GetSampleID();
    else if (auto* attached = dynamic_cast<const XMessageSampleAttached*>(&message)) id = attached->GetSampleID();
    else return false;
    // A changed or attached sample counts only if it is a session whose image is this view's
    // sample.
    return IsSessionSample(id) && XDataMeasurementSession::GetImageOf(id) == GetSampleID();
}

void WMeasurementsView::HandleMessage(const XMessage& message) {
    if (IsOurSessionMessage(message)) SampleChanged(kAllFlags);
    else WView::HandleMessage(message);
}

XString WMeasurementsView::GetTitle() const {
    XString title = WView::GetTitle();
    // The session name is added only while that sample still exists in the database.
    if (itsSessionID != 0 && XSampleDB::HasDefault() && XSampleDB::GetDB().Exists(itsSessionID))
        title += XString(" - ") + XSampleDB::GetDB().GetSampleName(itsSessionID);
    return title;
}

XSize WMeasurementsView::GetIdealSize() const {
    const XSize table = itsObjectsTable->GetTableDimensions();
    const XDialogTemplate& strip = itsControls->GetTemplate();
    // The width is the wider of the table and the strip, and their heights are stacked.
    return XSize{std::max(table.itsWidth, strip.itsWidth), table.itsHeight + strip.itsHeight + 2};
}

std::vector<XMenu> WMeasurementsView::GetViewMenus() {
    XMenu menu{"&Measurements", {}};
    auto add = [&](UInt32 command, const char* text, bool radio = false) {
        menu.itsItems.push_back(XMenuItem{command, XString(text), LoadText(command), radio});
    };
    auto separator = [&] { menu.itsItems.push_back(XMenuItem{}); };
    add(kCmdShowObjects, "&Measured Objects", true);
    // The Track item, and the chart items below, appear only when their modules are loaded.
    if (HasModule(kTrackModuleSignature)) add(kCmdShowTrack, "&Track", true);
    add(kCmdShowSummary, "&Summary", true);
    separator();
    add(kCmdAutosizeColumns, "&Autosize Columns");
    separator();
    add(kCmdJoinObjects, "&Join Objects");
    add(kCmdChangeColours, "&Change Object Colors...");
    add(kCmdFeedbackOptions, "&Feedback Options...");
    add(kCmdColumns, "C&olumns...");
    separator();
    add(kCmdRenameSession, "&Rename Session...");
    add(kCmdDeleteSession, "&Delete Session");
    separator();
    add(kCmdSessionArithmetic, "Session Ar&ithmetic...");
    if (HasModule(kChartModuleSignature)) {
        separator();
        add(kCmdExtractChart, "Extract Chart...");
        add(kCmdChartTracks, "Chart Tracks...");
    }
    return {menu};
}

bool WMeasurementsView::IsTrackOrObjectsTable() const {
    return itsCurrentTable == itsObjectsTable.get() || itsCurrentTable == itsTrackTable.get();
}

bool WMeasurementsView::HandlerEnabled(UInt32 command) {
    // With no handler the command is disabled, and a handler without itsEnabled is always enabled.
    auto found = Handlers().find(command);
    if (found == Handlers().end()) return false;
    return !found->second.itsEnabled || found->second.itsEnabled(*this);
}

// Returns false when no handler or run function is registered, so DoCommand reports the command as
// not handled.
bool WMeasurementsView::RunHandler(UInt32 command) {
    auto found = Handlers().find(command);
    if (found == Handlers().end() || !found->second.itsRun) return false;
    CommandHandler handler = found->second;  // the handler may replace itself
    handler.itsRun(*this);
    return true;
}

XCommandStatus WMeasurementsView::GetCommandStatus(UInt32 command) {
    // Returns {enabled, checked}; the checked state is set only for the three table commands.
    WMeasurementsSessionTable* t = itsCurrentTable;
    const bool selected = t && t->HasSelectedCells();
    const bool hasRows = t && t->GetRowCount() > 0;
    switch (command) {
    case kCmdShowObjects:
        return {itsControls->IsItemEnabled(kCtlObjectsButton), t == itsObjectsTable.get()};
    case kCmdShowTrack:
        return {itsControls->IsItemEnabled(kCtlTrackButton) && itsControls->IsItemVisible(kCtlTrackButton),
                t == itsTrackTable.get()};
    case kCmdShowSummary:
        return {itsControls->IsItemEnabled(kCtlSummaryButton), t == itsSummaryTable.get()};
    case kCmdAutosizeColumns:
        return {itsSessionID != 0 && hasRows};
    case kCmdJoinObjects: {
        XView* top = XViewManager::GetManager().GetTopView();
        if (!IsTrackOrObjectsTable() || !top || itsSessionID == 0 || !selected) return {};
        try {
            // If CanJoinObjects throws an XException, the command is shown as disabled.
            return {XArithmeticHelper(top, false).CanJoinObjects(itsSessionID, t->GetSelectedObjects())};
        } catch (const XException&) {
            return {};
        }
    }
    case kCmdChangeColours:
        return {IsTrackOrObjectsTable() && selected && HandlerEnabled(command)};
    case kCmdFeedbackOptions:
        return {HandlerEnabled(command)};
    case kCmdColumns:
        return {itsSessionID != 0 && HandlerEnabled(command)};
    case kCmdRenameSession:
    case kCmdDeleteSession:
        return {itsSessionID != 0};
    case kCmdSessionArithmetic:
        // Session arithmetic needs at least two sessions.
        return {itsSessionIDs.size() >= 2 && HandlerEnabled(command)};
    case kCmdExtractChart:
    case kCmdChartTracks:
        return {HasModule(kChartModuleSignature) && HandlerEnabled(command)};
    case kCmdEditCopy:
    case kCmdUnselectAll:
    case kCmdReverseSelection:
        return {selected};
    case kCmdEditCut:
    case kCmdEditClear:
        return {t && t->CanDoClear() && selected};
    case kCmdEditSelectAll:
    case kCmdExport:
        return {hasRows};
    case kCmdFilePrint:
    case kCmdFilePrintPreview:
    case kCmdFilePrintSetup:
        return {GetSampleID() != 0};
    default:
        return {};
    }
}

void WMeasurementsView::ShowTableOfCommand(UInt32 command) {
    // Relies on each table command having the same value as its radio button's control ID, which
    // OnControl passes in. Any value other than the objects or track command shows the summary
    // table.
    WMeasurementsSessionTable* table = command == kCmdShowObjects ? static_cast<WMeasurementsSessionTable*>(itsObjectsTable.get())
                                       : command == kCmdShowTrack ? static_cast<WMeasurementsSessionTable*>(itsTrackTable.get())
                                                                  : static_cast<WMeasurementsSessionTable*>(itsSummaryTable.get());
    ShowTable(table);
    itsControls->CheckRadioButton(kCtlObjectsButton, kCtlSummaryButton, SInt32(command));
}

bool WMeasurementsView::DoCommand(UInt32 command) {
    // Every command rechecks its status, so a disabled command returns false and does nothing.
    if (!GetCommandStatus(command).itsEnabled) return false;
    WMeasurementsSessionTable* t = itsCurrentTable;
    switch (command) {
    case kCmdShowObjects:
    case kCmdShowTrack:
    case kCmdShowSummary:
        ShowTableOfCommand(command);
        return true;
    case kCmdAutosizeColumns:
        t->AutosizeColumns();
        t->Invalidate();
        return true;
    case kCmdJoinObjects: {
        XView* top = XViewManager::GetManager().GetTopView();
        if (!top) {
            CorvaneInternalError("topView", kSource, 1007);
            return true;
        }
        XArithmeticHelper(top, false).JoinObjects(itsSessionID, t->GetSelectedObjects());
        return true;
    }
    case kCmdRenameSession:
        RenameSession();
        return true;
    case kCmdDeleteSession:
        DeleteSession();
        return true;
    case kCmdEditCopy:
        CopyToClipboard();
        return true;
    case kCmdEditCut:
    case kCmdEditClear: {
        // Only a WMeasurementsTable can delete its selection.
        auto* deleting = dynamic_cast<WMeasurementsTable*>(t);
        if (!deleting || !t->CanDoClear()) {
            CorvaneInternalError("currentTable->CanDoClear()", kSource, 895);
            return true;
        }
        // Cut copies the selection before deleting it, while the selected rows are still there.
        if (command == kCmdEditCut) CopyToClipboard();
        deleting->DeleteSelectedMeasurements();
        return true;
    }
    case kCmdEditSelectAll:
        t->SelectAllCells();
        t->Invalidate();
        return true;
    case kCmdUnselectAll:
        t->UnselectAllCells();
        t->Invalidate();
        return true;
    case kCmdReverseSelection:
        t->ReverseSelection();
        t->Invalidate();
        return true;
    case kCmdExport:
        ExportCurrentTable();
        return true;
    default:
        // Commands not handled here go to the shared handler map.
        return RunHandler(command);
    }
}

void WMeasurementsView::OnControl(SInt32 controlID, XDialogEvent event, SInt32 itemIndex) {
    if (controlID == kCtlSessionCombo) {
        // Only a selection change in the session combo switches sessions.
        if (event == XDialogEvent::kSelChange) SelectSession(itsControls->GetCurSel(kCtlSessionCombo));
        return;
    }
    // The delete button does nothing when no session is selected.
    if (controlID == kCtlDeleteSession && itsSessionID != 0) {
        DeleteSession();
        return;
    }
    if (controlID == kCtlObjectsButton || controlID == kCtlTrackButton || controlID == kCtlSummaryButton)
        ShowTableOfCommand(UInt32(controlID));
}

void WMeasurementsView::GetSelectedObjects(std::vector<UInt32>& indices) const {
    if (!itsCurrentTable) {
        CorvaneInternalError("currentTable", kSource, 193);
        indices.clear();
        return;
    }
    indices = itsCurrentTable->GetSelectedObjects();
}

// Returns null when the current table is not a WMeasurementsTable.
XMeasureFeedbackHelper* WMeasurementsView::GetMeasurementSelection() const {
    auto* table = dynamic_cast<WMeasurementsTable*>(itsCurrentTable);
    return table ? &table->GetFeedbackHelper() : nullptr;
}

void WMeasurementsView::ExportCurrentTable() {
    if (!itsCurrentTable) {
        CorvaneInternalError("currentTable", kSource, 161);
        return;
    }
    const XString sessionName = itsControls->GetItemText(kCtlSessionCombo);
    const XString title = ReplaceFirst(LoadText(11804), "%1", sessionName);
    const std::vector<XFileFilter> filters = XFileDialog::ParseFilters(LoadText(11799));
    const XFileChoice choice = XFileDialog::ChooseSaveFile(title, std::filesystem::path(sessionName.ToUTF8() + ".txt"), filters);
    // The file name defaults to the session name plus ".txt".
    if (choice.itsPath.empty()) return;  // cancelled: nothing is written
    XProgress progress(1, 1, 2000, false);
    progress.SetMessage(ReplaceFirst("Exporting \"%1\"...", "%1", XString::FromUTF8(choice.itsPath.filename().string())));
    try {
        XFileStream stream(choice.itsPath, XFileStream::Mode::kWrite);
        // A CR LF is written first. Filter 1 then writes tab-separated fields with no quotes, and
        // filter 2 writes comma-separated fields in double quotes. Any other filter writes only
        // the line break.
        stream.Write8(13);
        stream.Write8(10);
        if (choice.itsFilter == 1) itsCurrentTable->Export(stream, true, kEmptyString, "\t");
        else if (choice.itsFilter == 2) itsCurrentTable->Export(stream, true, "\"", ",");
        stream.Close();
    } catch (...) {
        // On any failure the partly written file is removed, ignoring errors from the removal, and
        // the exception is rethrown.
        std::error_code ec;
        std::filesystem::remove(choice.itsPath, ec);
        throw;
    }
    progress.Increment();
}

void WMeasurementsView::CopyToClipboard() {
    XProgress progress(1, 1, 2000, false);
    progress.SetMessage(LoadText(kStrCopying));
    XClipboard::Get().SetText(itsCurrentTable->GetClipboardText());
    progress.Increment();
}

void WMeasurementsView::DeleteSession() {
    if (itsSessionID == 0) return;
    const UInt32 session = itsSessionID;
    XProgress progress(1, 0, 2000, false);
    progress.SetMessage("Deleting session...");
    XUndoSample undo("Delete Session");
    XSampleDB& db = XSampleDB::GetDB();
    // Detaches and deletes the session within one undo step.
    db.DetachSample(session);
    db.DeleteSample(session);
    undo.Commit();
    progress.Increment();
}

void WMeasurementsView::RenameSession() {
    if (itsSessionID == 0) return;
    XUndoSample undo("Rename Session");
    XDBGetMutableSample<XDataMeasurementSession> session(itsSessionID);
    WRenameSessionDialog dialog(session->GetName());
    // Cancelling throws before SetName, so neither the session nor the undo step is committed.
    if (dialog.DoModal() != kIDOK) throw XException(kErrUserCancelled);
    session->SetName(dialog.GetText());
    session.Commit();
    undo.Commit();
}
