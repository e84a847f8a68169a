/*
 * Runs a modal choice among contrasting colours, rainbow colours and one custom colour for a fixed
 * set of a session's objects, and applies the choice through XObjectColourChange. InitSelf sets
 * the radio buttons and the colour button from the user's stored choice and the first object's
 * colour. OnOK applies the choice and then stores it, while OnCancel only stores it. Exceptions
 * inside OnOK and OnCancel are caught into itsFailure, and RunModal rethrows the kept one after
 * DoModal returns.
 */
#include "WChangeObjectColourDialog.h"

#include "CorvaneInternalError.h"
#include "ViewDialogs.h"
#include "WMeasurementsSessionTable.h"
#include "XDBGetSample.h"
#include "XDataMeasurementSession.h"
#include "XUserPrefsSaver.h"

namespace {
constexpr const char* kSource = "WChangeObjectColourDialog";
const XString kUseContrasting = "Use Contrasting Colours";
const XString kUseRainbow = "Use Rainbow Scale";
const XString kColourR = "Colour R";
const XString kColourG = "Colour G";
const XString kColourB = "Colour B";
}  // namespace

const XString WChangeObjectColourDialog::kPrefSection = "Change Measurement Object Colour Dialog";

// itsTable is held by reference, so the table must outlive the dialog; Apply reads its display
// rows.
WChangeObjectColourDialog::WChangeObjectColourDialog(UInt32 sessionID, std::vector<UInt32> objects,
                                                     const WMeasurementsSessionTable& table)
    : WDialog(kDlgChangeObjectColour), itsSessionID(sessionID), itsObjects(std::move(objects)), itsTable(table) {
    const std::vector<UInt32>& rows = itsObjects;
    XAssertAt(!rows.empty(), kSource, __LINE__);
    if (sessionID == 0) CorvaneInternalError("sessionID", kSource, __LINE__);
}

bool WChangeObjectColourDialog::RunCommand(const WMeasurementsSessionTable& table) {
    // No session or an empty selection answers false without opening the dialog, so the
    // constructor's assertion and internal error are not reached from here.
    if (table.GetSessionID() == 0 || table.GetSelectedObjects().empty()) return false;
    WChangeObjectColourDialog dialog(table.GetSessionID(), table.GetSelectedObjects(), table);
    return dialog.RunModal() == kIDOK;
}

SInt32 WChangeObjectColourDialog::RunModal() {
    // Cleared so that each run starts with no kept failure.
    itsFailure = nullptr;
    const SInt32 result = DoModal();
    if (itsFailure) std::rethrow_exception(itsFailure);
    return result;
}

void WChangeObjectColourDialog::InitSelf() {
    XUserPrefsSaver prefs;
    SInt32 choice = kCtlCustomColour;
    // Both flags default to 1, so with nothing stored the choice is contrasting. Stored 0 and then
    // 1, or 0 with no rainbow key, gives rainbow. Only 0 and 0, which SavePreferences writes for a
    // custom choice, gives custom.
    if (prefs.Read8Defaulted(kPrefSection, kUseContrasting, 1) == 1)
        choice = kCtlContrastingColours;
    else if (prefs.Read8Defaulted(kPrefSection, kUseRainbow, 1) == 1)
        choice = kCtlRainbowColours;
    SetCheck(kCtlContrastingColours, choice == kCtlContrastingColours);
    SetCheck(kCtlCustomColour, choice == kCtlCustomColour);
    SetCheck(kCtlRainbowColours, choice == kCtlRainbowColours);
    EnableItem(kCtlColourButton, choice == kCtlCustomColour);

    // The custom colour starts from the first object's (XException 2210 when the sample is no session).
    XDBGetSample<XDataMeasurementSession> session(itsSessionID);
    XARGB32Colour colour;
    // An out-of-range first index is skipped, and the colour then keeps its default-constructed
    // value.
    if (!itsObjects.empty() && itsObjects.front() < session->GetRowCount())
        colour = session->GetRow(itsObjects.front())->GetColour();
    // Each stored channel overrides the object's; a channel never stored keeps the object's value.
    colour.SetRed(prefs.Read8Defaulted(kPrefSection, kColourR, colour.GetRed()));
    colour.SetGreen(prefs.Read8Defaulted(kPrefSection, kColourG, colour.GetGreen()));
    colour.SetBlue(prefs.Read8Defaulted(kPrefSection, kColourB, colour.GetBlue()));
    colour.SetAlpha(255);
    SetColour(kCtlColourButton, colour);
}

void WChangeObjectColourDialog::OnCommand(SInt32 controlID, XDialogEvent event, SInt32) {
    if (event != XDialogEvent::kClicked) return;
    // Any of the three radio buttons can change which one is checked, so each click re-derives
    // whether the colour button is usable.
    if (controlID == kCtlContrastingColours || controlID == kCtlCustomColour || controlID == kCtlRainbowColours)
        EnableItem(kCtlColourButton, GetCheck(kCtlCustomColour) == 1);
}

XObjectColourChange::Choice WChangeObjectColourDialog::GetChoice() const {
    // Checked in this order; with no button checked the answer is custom.
    if (GetCheck(kCtlContrastingColours) == 1) return XObjectColourChange::Choice::kContrasting;
    if (GetCheck(kCtlRainbowColours) == 1) return XObjectColourChange::Choice::kRainbow;
    return XObjectColourChange::Choice::kCustom;
}

XARGB32Colour WChangeObjectColourDialog::GetCustomColour() const {
    XARGB32Colour colour = GetColour(kCtlColourButton);
    colour.SetAlpha(255);
    return colour;
}

void WChangeObjectColourDialog::SavePreferences() {
    XUserPrefsSaver prefs;
    const XARGB32Colour colour = GetCustomColour();
    prefs.Write8(kPrefSection, kUseContrasting, GetCheck(kCtlContrastingColours) == 1 ? 1 : 0);
    prefs.Write8(kPrefSection, kUseRainbow, GetCheck(kCtlRainbowColours) == 1 ? 1 : 0);
    prefs.Write8(kPrefSection, kColourR, colour.GetRed());
    prefs.Write8(kPrefSection, kColourG, colour.GetGreen());
    prefs.Write8(kPrefSection, kColourB, colour.GetBlue());
}

void WChangeObjectColourDialog::Apply() {
    const XObjectColourChange::Choice choice = GetChoice();
    // The rainbow runs down the table as it is shown, so for rainbow the objects are reordered by
    // their display rows; other choices keep the selection order.
    std::vector<UInt32> objects = itsObjects;
    if (choice == XObjectColourChange::Choice::kRainbow)
        objects = XObjectColourChange::OrderByDisplayRows(
            objects, [this](UInt32 object) { return itsTable.GetDisplayRow(object); });
    XObjectColourChange::Apply(itsSessionID, objects, choice, GetCustomColour());
}

void WChangeObjectColourDialog::OnOK() {
    try {
        Apply();
    } catch (...) {
        // Nothing was committed; the caller learns why.
        itsFailure = std::current_exception();
    }
    // Taken before saving, so a failure to store preferences alone still ends with OK. An Apply
    // failure keeps precedence over a later save failure.
    const bool applied = !itsFailure;
    try {
        SavePreferences();
    } catch (...) {
        if (!itsFailure) itsFailure = std::current_exception();
    }
    EndDialog(applied ? kIDOK : kIDCANCEL);
}

void WChangeObjectColourDialog::OnCancel() {
    try {
        // Cancel stores the choice too; a failure is kept and the dialog still ends with Cancel.
        SavePreferences();
    } catch (...) {
        itsFailure = std::current_exception();
    }
    EndDialog(kIDCANCEL);
}
