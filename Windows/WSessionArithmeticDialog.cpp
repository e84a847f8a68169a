/*
 * Runs the session arithmetic dialog over an XArithmeticHelper. InitSelf fills both session lists
 * in the helper's order and the operation list, restores the last choice from preferences, then
 * pushes it into the helper. Each selection change sets the helper's current operation or one of
 * its sessions and rebuilds the description from the operation's text with the session names
 * filled in. OnOK stores the choice, and RunCommand performs the operation only when the dialog
 * ends with kIDOK.
 */
#include "WSessionArithmeticDialog.h"

#include "CorvaneInternalError.h"
#include "ViewDialogs.h"
#include "XArithmeticColocalise.h"
#include "XArithmeticHelper.h"
#include "XArithmeticInternalise.h"
#include "XArithmeticMerge.h"
#include "XArithmeticSubtract.h"
#include "XSampleDB.h"
#include "XUserPrefsSaver.h"

namespace {
// Source name given to this file's assertions and internal error reports.
constexpr const char* kSource = "WSessionArithmeticDialog";

// Each line break is one carriage return; the texts begin and end with one.
const char* const kMergeText =
    "\r"
    "Merge Sessions\r\r"
    "This operation will create one new session.\r\r"
    "\"<session one>\" merged with \"<session two>\"\r\r"
    " - This session will contain all objects contained within the session \"<session one>\", and all objects contained within the session \"<session two>\".\r";

const char* const kColocaliseText =
    "\r"
    "Colocalize Sessions\r\r"
    "This operation will create four new sessions.\r\r"
    "\"<session one>\" touching  \"<session two>\"\r\r"
    " - This session will contain objects from the session \"<session one>\" which touch any objects from the session \"<session two>\",  and objects from the session \"<session two>\" which touch any objects from the session \"<session one>\".\r\r"
    "\"<session one>\" not touching  \"<session two>\"\r\r"
    " - This session will contain objects from the session \"<session one>\" which do not touch any objects from the session \"<session two>\".  It will not contain any objects from the session \"<session two>\".\r\r"
    "\"<session two>\" not touching  \"<session one>\"\r\r"
    " - This session will contain objects from the session \"<session two>\" which do not touch any objects from the session \"<session one>\".  It will not contain any objects from the session \"<session one>\".\r\r"
    "\"<session one>\" overlapping \"<session two>\"\r\r"
    " - This session will contain objects created from the overlap of objects from the session \"<session one>\" and objects from the session \"<session two>\".\r";

const char* const kInternaliseText =
    "\r"
    "Internalize Sessions\r\r"
    "This operation will create four new sessions.\r\r"
    "\"<session one>\" containing objects from \"<session two>\"\r\r"
    " - This session will contain those objects from the session \"<session two>\" which are entirely contained within any single object from the session \"<session one>\".  It will not contain any objects from the session \"<session one>\".\r\r"
    "\"<session one>\" containing object groups from \"<session two>\"\r\r"
    " - This session will contain objects created from all objects from the session \"<session two>\" which are entirely contained within a single object from the session \"<session one>\". The objects will be grouped together to form a single object, corresponding to the sum of all objects from the session \"<session two>\" which are contained within the same object from the session \"<session one>\".\r\r"
    "\"<session one>\" not containing any regions from \"<session two>\"\r\r"
    " - This session will contain those objects from the session \"<session one>\" which do not contain any objects from the session \"<session two>\".\r\r"
    "\"<session two>\" not contained within \"<session one>\"\r\r"
    " - This session will contain those objects from the session \"<session two>\" which are not contained within any objects from the session \"<session one>\".\r";

const char* const kSubtractText =
    "\r"
    "Subtract Sessions\r\r"
    "This operation will create four new sessions.\r\r"
    "\"<session one>\" subtract \"<session two>\"\r\r"
    " - This session will contain objects from the session \"<session one>\" after all objects from the session \"<session two>\" have been subtracted.\r\r"
    "\"<session one>\" subtract touching \"<session two>\"\r\r"
    " - This session will contain those objects from the session \"<session one>\" from which objects from the session \"<session two>\" can and have been subtracted.\r\r"
    "\"<session one>\" not subtracting \"<session two>\"\r\r"
    " - This session will contain those objects from the session \"<session one>\" from which no objects from the session \"<session two>\" could be subtracted.\r\r"
    "\"<session two>\" not touching  \"<session one>\"\r\r"
    " - This session will contain objects from the session \"<session two>\" which do not touch any objects from the session \"<session one>\".  It will not contain any objects from the session \"<session one>\".\r";

// Every occurrence of `from` in `text` replaced by `to`.
XString ReplaceAll(XString text, const XString& from, const XString& to) {
    // The search resumes just after the inserted text, so a replacement that contains `from` is
    // not matched again: replacing "\r" by "\r\n" in "a\rb" finds it at 1, yields "a\r\nb" and
    // resumes at 3, past the new pair.
    for (size_t at = text.find(from); at != XString::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// An ID of 0, as SelectedSession returns when a list has no valid selection, shows the fallback
// label instead of a database name.
XString SessionName(UInt32 sessionID, const char* fallback) {
    return sessionID != 0 ? XSampleDB::GetDB().GetSampleName(sessionID) : XString(fallback);
}
}  // namespace

const XString WSessionArithmeticDialog::kPrefSection = "Session Arithmetic Dialog";
const XString WSessionArithmeticDialog::kPrefSessionOne = "LastArithmeticSessionOne";
const XString WSessionArithmeticDialog::kPrefSessionTwo = "LastArithmeticSessionTwo";
const XString WSessionArithmeticDialog::kPrefOperation = "LastArithmeticOperation";

WSessionArithmeticDialog::WSessionArithmeticDialog(XArithmeticHelper& helper)
    : WPrefSaveableDialog(kDlgSessionArithmetic, kPrefSection, {}), itsHelper(&helper) {}

// Picks the text by the operation's dynamic class, tested in this order; a subclass of one of the
// four gets its base's text, and any other class gets an empty string, which UpdateDescription
// reports.
const char* WSessionArithmeticDialog::GetDescriptionText(const XArithmeticOperation& operation) {
    if (dynamic_cast<const XArithmeticMerge*>(&operation)) return kMergeText;
    if (dynamic_cast<const XArithmeticColocalise*>(&operation)) return kColocaliseText;
    if (dynamic_cast<const XArithmeticInternalise*>(&operation)) return kInternaliseText;
    if (dynamic_cast<const XArithmeticSubtract*>(&operation)) return kSubtractText;
    return "";
}

// The helper lives in this frame for the dialog's whole life, as the constructor requires; any
// close other than kIDOK returns false with nothing performed.
bool WSessionArithmeticDialog::RunCommand(XView* topView) {
    XArithmeticHelper helper(topView, true);
    WSessionArithmeticDialog dialog(helper);
    if (dialog.DoModal() != kIDOK) return false;
    helper.PerformOperation();
    return true;
}

// Both combos are filled in the helper's session order, so list index k stands for sessions[k] in
// SelectedSession.
void WSessionArithmeticDialog::InitSelf() {
    const std::vector<UInt32>& sessions = itsHelper->GetSessionIDs();
    XAssertAt(sessions.size() > 0, kSource, __LINE__);

    XUserPrefsSaver prefs;
    const UInt32 storedOne = prefs.Read32(kPrefSection, kPrefSessionOne, 0);
    const UInt32 storedTwo = prefs.Read32(kPrefSection, kPrefSessionTwo, 0);
    // Without a stored match the first list opens on the first session and the second on the
    // second; a stored ID found in the list selects its index, and if several entries equal it the
    // last one wins.
    SInt32 one = 0, two = 1;
    for (size_t k = 0; k < sessions.size(); ++k) {
        const XString name = XSampleDB::GetDB().GetSampleName(sessions[k]);
        AddString(kCtlArithmeticSessionOne, name);
        AddString(kCtlArithmeticSessionTwo, name);
        if (sessions[k] == storedOne) one = SInt32(k);
        if (sessions[k] == storedTwo) two = SInt32(k);
    }
    SetCurSel(kCtlArithmeticSessionOne, one);
    SetCurSel(kCtlArithmeticSessionTwo, two);

    for (const auto& operation : itsHelper->GetOperations()) AddString(kCtlArithmeticOperation, operation->GetName());
    // A stored index beyond the list (preferences of another version) opens on the first operation.
    UInt32 operation = prefs.Read32(kPrefSection, kPrefOperation, 0);
    if (operation >= itsHelper->GetOperations().size()) operation = 0;
    SetCurSel(kCtlArithmeticOperation, SInt32(operation));

    // Sets the helper's current operation, hands it both listed sessions and draws the first
    // description, so the helper agrees with the restored selections before the user changes
    // anything.
    OperationChanged();
}

// Only selection changes of the three lists matter; other events and controls are ignored.
void WSessionArithmeticDialog::OnCommand(SInt32 controlID, XDialogEvent event, SInt32) {
    if (event != XDialogEvent::kSelChange) return;
    switch (controlID) {
        case kCtlArithmeticSessionOne: SessionOneChanged(); break;
        case kCtlArithmeticSessionTwo: SessionTwoChanged(); break;
        case kCtlArithmeticOperation: OperationChanged(); break;
        default: break;
    }
}

// `line` is the caller's line, so the internal error report points at the call site rather than at
// this method.
UInt32 WSessionArithmeticDialog::SelectedSession(SInt32 listID, int line) const {
    const std::vector<UInt32>& sessions = itsHelper->GetSessionIDs();
    const SInt32 i = GetCurSel(listID);
    // A negative selection (nothing chosen) or one past the helper's list is reported and yields
    // 0.
    if (!(i >= 0 && size_t(i) < sessions.size())) {
        CorvaneInternalError("i < sessions.size()", kSource, line);
        return 0;
    }
    return sessions[size_t(i)];
}

void WSessionArithmeticDialog::SessionOneChanged() {
    const UInt32 session = SelectedSession(kCtlArithmeticSessionOne, __LINE__);
    // Without a current operation the session is stored nowhere, but the description is still
    // redrawn.
    if (XArithmeticOperation* operation = itsHelper->GetCurrentOperation()) operation->SetSessionOne(session);
    UpdateDescription();
}

void WSessionArithmeticDialog::SessionTwoChanged() {
    const UInt32 session = SelectedSession(kCtlArithmeticSessionTwo, __LINE__);
    if (XArithmeticOperation* operation = itsHelper->GetCurrentOperation()) operation->SetSessionTwo(session);
    UpdateDescription();
}

void WSessionArithmeticDialog::OperationChanged() {
    const SInt32 i = GetCurSel(kCtlArithmeticOperation);
    XAssertAt(i >= 0, kSource, __LINE__);
    if (i >= 0) itsHelper->SetCurrentOperation(UInt32(i));
    // The newly current operation is given both listed sessions, each call redrawing the
    // description, so what it holds matches what the lists show.
    SessionOneChanged();
    SessionTwoChanged();
}

void WSessionArithmeticDialog::UpdateDescription() {
    const XArithmeticOperation* operation = itsHelper->GetCurrentOperation();
    const XString stringDesc = operation ? XString(GetDescriptionText(*operation)) : XString();
    // An operation of a class without a text gives an empty description, which is reported as an
    // internal error but still shown.
    if (stringDesc == kEmptyString) CorvaneInternalError("stringDesc != XString::kEmptyString", kSource, __LINE__);
    const UInt32 one = operation ? operation->GetSessionOne() : 0;
    const UInt32 two = operation ? operation->GetSessionTwo() : 0;
    // Example: with sessions "Nuclei" and "Spots", the merge text's line "<session one>" merged
    // with "<session two>" becomes "Nuclei" merged with "Spots".
    XString text = ReplaceAll(stringDesc, "<session one>", SessionName(one, "Session one"));
    text = ReplaceAll(text, "<session two>", SessionName(two, "Session two"));
    // The texts break lines with bare carriage returns; each becomes the Windows CR LF pair here,
    // so "\rMerge Sessions\r" turns into "\r\nMerge Sessions\r\n".
    SetItemText(kCtlArithmeticDescription, ReplaceAll(text, "\r", "\r\n"));
}

// Every session is scanned without stopping, so when names repeat the last matching session is
// returned.
UInt32 WSessionArithmeticDialog::FindSessionByName(const XString& name) const {
    UInt32 found = 0;
    for (UInt32 session : itsHelper->GetSessionIDs())
        if (XSampleDB::GetDB().GetSampleName(session) == name) found = session;
    return found;
}

// The sessions are found again from the shown list text rather than by index; these IDs and the
// operation's list position are stored for InitSelf to restore, then the base OK ends the dialog.
void WSessionArithmeticDialog::OnOK() {
    const std::vector<UInt32>& sessions = itsHelper->GetSessionIDs();
    XAssertAt(sessions.size() > 0, kSource, __LINE__);
    auto shownText = [this](SInt32 listID) {
        const SInt32 i = GetCurSel(listID);
        return i >= 0 ? GetListText(listID, i) : XString();
    };
    const UInt32 one = FindSessionByName(shownText(kCtlArithmeticSessionOne));
    const UInt32 two = FindSessionByName(shownText(kCtlArithmeticSessionTwo));
    XUserPrefsSaver prefs;
    prefs.Write32(kPrefSection, kPrefSessionOne, one);
    prefs.Write32(kPrefSection, kPrefSessionTwo, two);
    // Stored as a list position; InitSelf falls back to the first operation when it is past the
    // list.
    prefs.Write32(kPrefSection, kPrefOperation, UInt32(GetCurSel(kCtlArithmeticOperation)));
    WPrefSaveableDialog::OnOK();
}
