/*
 * Implements a dialog as a model in which each template control becomes an XDialogItem holding its
 * text, checks, list rows, range, position and colour. itsOrder keeps control IDs in the same
 * order as itsItems, so an ID's position in itsOrder indexes its item. Set methods store state and
 * report it to the attached runner through Changed. Simulate methods act like user input: they
 * refuse disabled, hidden or ended controls and call OnCommand instead. Initialise attaches the
 * runner, and DoModal detaches it when Run finishes.
 */
#include "WDialog.h"

#include <algorithm>
#include <string>
#include <utility>

#include "XColourChooser.h"
#include "XDialogRunner.h"
#include "XException.h"

namespace {
// Throws kErrBadArgument when nothing is registered under the ID.
XDialogTemplate RegisteredTemplate(SInt32 templateID) {
    std::optional<XDialogTemplate> found = XDialogTemplateRegistry::Get().Find(templateID);
    if (!found)
        throw XException(kErrBadArgument, XString("no dialog template " + std::to_string(templateID)));
    return std::move(*found);
}


// Check states are kept within 0 to 2: -1 becomes 0 and 5 becomes 2.
SInt32 ClampCheck(SInt32 state) { return std::clamp<SInt32>(state, 0, 2); }
}  // namespace

WDialog::WDialog(SInt32 templateID) : WDialog(RegisteredTemplate(templateID)) {}

// itsItems and itsOrder grow in step, one entry per control. With duplicate IDs both items are
// kept, but every lookup finds only the first.
WDialog::WDialog(XDialogTemplate dialogTemplate) : itsTemplate(std::move(dialogTemplate)) {
    for (const XDialogControlSpec& spec : itsTemplate.itsControls) {
        XDialogItem item;
        item.itsSpec = spec;
        item.itsText = spec.itsText;
        itsItems.push_back(std::move(item));
        itsOrder.push_back(spec.itsID);
    }
}

WDialog::~WDialog() = default;

void WDialog::SetTitle(const XString& title) { itsTemplate.itsTitle = title; }

SInt32 WDialog::DoModal() {
    XDialogRunner* runner = XDialogRunner::Get();
    if (!runner)
        throw XException(kErrBadArgument, XString("dialogs need a user interface"));
    // The guard clears itsRunner whether Run returns or throws, so later changes notify no
    // finished runner.
    struct StRunning {
        WDialog& itsDialog;
        ~StRunning() { itsDialog.itsRunner = nullptr; }
    } running{*this};
    return runner->Run(*this);
}

// Resetting itsEnded and itsResult before OnInitDialog lets the same dialog run again after it has
// ended.
void WDialog::Initialise(XDialogRunner* runner) {
    itsRunner = runner;
    itsEnded = false;
    itsResult = 0;
    OnInitDialog();
}

// Only records the outcome. Once itsEnded is set, CanAct refuses all further simulated input.
void WDialog::EndDialog(SInt32 result) {
    itsEnded = true;
    itsResult = result;
}

void WDialog::OnInitDialog() { InitSelf(); }
void WDialog::OnOK() { EndDialog(kIDOK); }
void WDialog::OnCancel() { EndDialog(kIDCANCEL); }

bool WDialog::HasItem(SInt32 controlID) const {
    return std::find(itsOrder.begin(), itsOrder.end(), controlID) != itsOrder.end();
}

XDialogItem& WDialog::Item(SInt32 controlID) {
    return const_cast<XDialogItem&>(std::as_const(*this).Item(controlID));
}

const XDialogItem& WDialog::Item(SInt32 controlID) const {
    auto found = std::find(itsOrder.begin(), itsOrder.end(), controlID);
    if (found == itsOrder.end())
        throw XException(kErrBadArgument, XString("dialog " + std::to_string(itsTemplate.itsID) + " has no control " +
                                                  std::to_string(controlID)));
    // The position found in itsOrder is the item's index, because the constructor fills both
    // vectors together.
    return itsItems[size_t(found - itsOrder.begin())];
}

XDialogItem& WDialog::ListItem(SInt32 controlID, SInt32 index) {
    return const_cast<XDialogItem&>(std::as_const(*this).ListItem(controlID, index));
}

// Checks the row index against itsStrings and returns the whole item. Callers then index
// itsStrings, itsItemChecks or itsItemEnabled with that checked index.
const XDialogItem& WDialog::ListItem(SInt32 controlID, SInt32 index) const {
    const XDialogItem& item = Item(controlID);
    if (index < 0 || size_t(index) >= item.itsStrings.size())
        throw XException(kErrBadArgument, XString("control " + std::to_string(controlID) + " has no row " +
                                                  std::to_string(index)));
    return item;
}

const XDialogItem& WDialog::GetItem(SInt32 controlID) const { return Item(controlID); }

void WDialog::Changed(SInt32 controlID) {
    // Without a runner, changes are only stored.
    if (itsRunner)
        itsRunner->ItemChanged(*this, controlID);
}

XString WDialog::GetItemText(SInt32 controlID) const { return Item(controlID).itsText; }

void WDialog::SetItemText(SInt32 controlID, const XString& text) {
    XDialogItem& item = Item(controlID);
    item.itsText = text;
    // New text puts the caret at its end with nothing selected.
    item.itsSelStart = item.itsSelEnd = SInt32(text.size());
    Changed(controlID);
}

void WDialog::EnableItem(SInt32 controlID, bool enable) {
    Item(controlID).itsEnabled = enable;
    Changed(controlID);
}

bool WDialog::IsItemEnabled(SInt32 controlID) const { return Item(controlID).itsEnabled; }

void WDialog::ShowItem(SInt32 controlID, bool show) {
    Item(controlID).itsVisible = show;
    Changed(controlID);
}

bool WDialog::IsItemVisible(SInt32 controlID) const { return Item(controlID).itsVisible; }

void WDialog::MoveItem(SInt32 controlID, const XRect& rect) {
    Item(controlID).itsSpec.itsRect = rect;
    Changed(controlID);
}

SInt32 WDialog::GetCheck(SInt32 controlID) const { return Item(controlID).itsCheck; }

void WDialog::SetCheck(SInt32 controlID, SInt32 state) {
    Item(controlID).itsCheck = ClampCheck(state);
    Changed(controlID);
}

void WDialog::CheckRadioButton(SInt32 firstID, SInt32 lastID, SInt32 checkID) {
    auto first = std::find(itsOrder.begin(), itsOrder.end(), firstID);
    auto last = std::find(itsOrder.begin(), itsOrder.end(), lastID);
    // The range is taken by position in template order, not by ID value, and lastID must come at
    // or after firstID.
    if (first == itsOrder.end() || last == itsOrder.end() || last < first)
        throw XException(kErrBadArgument, XString("no radio button range " + std::to_string(firstID) + " to " +
                                                  std::to_string(lastID)));
    for (auto id = first; id <= last; ++id)
        SetCheck(*id, *id == checkID ? 1 : 0);
}

void WDialog::SetEditSel(SInt32 controlID, SInt32 start, SInt32 end) {
    XDialogItem& item = Item(controlID);
    const SInt32 size = SInt32(item.itsText.size());
    item.itsSelStart = std::clamp<SInt32>(start, 0, size);
    // A negative end selects to the end of the text. Otherwise end is held between start and the
    // length: text of 5 with (3, 1) gives 3..3.
    item.itsSelEnd = end < 0 ? size : std::clamp<SInt32>(end, item.itsSelStart, size);
    Changed(controlID);
}

void WDialog::SetFocusItem(SInt32 controlID) {
    // Looked up only so that an unknown ID throws before the focus changes.
    Item(controlID);
    itsFocus = controlID;
    if (itsRunner)
        itsRunner->FocusChanged(*this, controlID);
}

void WDialog::ResetContent(SInt32 controlID) {
    XDialogItem& item = Item(controlID);
    item.itsStrings.clear();
    item.itsItemChecks.clear();
    item.itsItemEnabled.clear();
    // The three row vectors are cleared together, so they always keep equal lengths.
    item.itsCurSel = -1;
    Changed(controlID);
}

SInt32 WDialog::AddString(SInt32 controlID, const XString& text) {
    XDialogItem& item = Item(controlID);
    item.itsStrings.push_back(text);
    item.itsItemChecks.push_back(0);
    item.itsItemEnabled.push_back(true);
    Changed(controlID);
    return SInt32(item.itsStrings.size()) - 1;
}

SInt32 WDialog::GetCount(SInt32 controlID) const { return SInt32(Item(controlID).itsStrings.size()); }

XString WDialog::GetListText(SInt32 controlID, SInt32 index) const {
    return ListItem(controlID, index).itsStrings[size_t(index)];
}

SInt32 WDialog::GetCurSel(SInt32 controlID) const { return Item(controlID).itsCurSel; }

void WDialog::SetCurSel(SInt32 controlID, SInt32 index) {
    XDialogItem& item = Item(controlID);
    // An index outside the rows clears the selection to -1, and a combo box's text follows the
    // selection.
    item.itsCurSel = index >= 0 && size_t(index) < item.itsStrings.size() ? index : -1;
    if (item.itsSpec.itsKind == XDialogControlKind::kComboBox)
        item.itsText = item.itsCurSel >= 0 ? item.itsStrings[size_t(item.itsCurSel)] : XString();
    Changed(controlID);
}

SInt32 WDialog::GetItemCheck(SInt32 controlID, SInt32 index) const {
    return ListItem(controlID, index).itsItemChecks[size_t(index)];
}

void WDialog::SetItemCheck(SInt32 controlID, SInt32 index, SInt32 state) {
    ListItem(controlID, index).itsItemChecks[size_t(index)] = ClampCheck(state);
    Changed(controlID);
}

void WDialog::EnableListItem(SInt32 controlID, SInt32 index, bool enable) {
    ListItem(controlID, index).itsItemEnabled[size_t(index)] = enable;
    Changed(controlID);
}

bool WDialog::IsListItemEnabled(SInt32 controlID, SInt32 index) const {
    return ListItem(controlID, index).itsItemEnabled[size_t(index)];
}

void WDialog::SetRange(SInt32 controlID, SInt32 minimum, SInt32 maximum) {
    XDialogItem& item = Item(controlID);
    // Bounds may come in either order, and the position is pulled into the new range: SetRange(10,
    // 0) with position 12 gives 0..10 at 10.
    item.itsRangeMin = std::min(minimum, maximum);
    item.itsRangeMax = std::max(minimum, maximum);
    item.itsPos = std::clamp(item.itsPos, item.itsRangeMin, item.itsRangeMax);
    Changed(controlID);
}

void WDialog::SetPos(SInt32 controlID, SInt32 position) {
    XDialogItem& item = Item(controlID);
    item.itsPos = std::clamp(position, item.itsRangeMin, item.itsRangeMax);
    Changed(controlID);
}

SInt32 WDialog::GetPos(SInt32 controlID) const { return Item(controlID).itsPos; }

void WDialog::SetColour(SInt32 controlID, const XARGB32Colour& colour) {
    Item(controlID).itsColour = colour;
    Changed(controlID);
}

XARGB32Colour WDialog::GetColour(SInt32 controlID) const { return Item(controlID).itsColour; }

bool WDialog::CanAct(SInt32 controlID) const {
    const XDialogItem& item = Item(controlID);
    return !itsEnded && item.itsEnabled && item.itsVisible;
}

void WDialog::CheckInGroup(SInt32 controlID) {
    // The group runs from the last group start at or before the control to the next group start.
    size_t index = size_t(std::find(itsOrder.begin(), itsOrder.end(), controlID) - itsOrder.begin());
    size_t first = index;
    // Walks back to the nearest group start; the first control counts as a start even without the
    // flag.
    while (first > 0 && !itsItems[first].itsSpec.itsGroupStart)
        --first;
    for (size_t i = first; i < itsItems.size(); ++i) {
        if (i > first && itsItems[i].itsSpec.itsGroupStart)
            break;
        XDialogItem& other = itsItems[i];
        // The chosen control is checked without a Changed notice. Each other checked radio button
        // in the group is cleared and reported, and other kinds of control are left alone.
        if (i == index) {
            other.itsCheck = 1;
        } else if (other.itsSpec.itsKind == XDialogControlKind::kRadioButton && other.itsCheck != 0) {
            other.itsCheck = 0;
            Changed(other.itsSpec.itsID);
        }
    }
}

bool WDialog::SimulateClick(SInt32 controlID) {
    if (!CanAct(controlID))
        return false;
    XDialogItem& item = Item(controlID);
    switch (item.itsSpec.itsKind) {
    case XDialogControlKind::kCheckBox:
        // A click toggles between 0 and 1 only, so an indeterminate 2 becomes 1.
        item.itsCheck = item.itsCheck == 1 ? 0 : 1;
        break;
    case XDialogControlKind::kRadioButton:
        CheckInGroup(controlID);
        break;
    case XDialogControlKind::kColourButton: {
        // Cancelling the chooser still counts as handled, but no command is sent.
        std::optional<XARGB32Colour> chosen = XColourChooser::Choose(item.itsColour, itsTemplate.itsTitle);
        if (!chosen)
            return true;
        Item(controlID).itsColour = *chosen;
        OnCommand(controlID, XDialogEvent::kColourChosen, -1);
        return true;
    }
    default:
        break;
    }
    // The OK and Cancel IDs go to OnOK and OnCancel rather than OnCommand, after any check change
    // made above.
    if (controlID == kIDOK)
        OnOK();
    else if (controlID == kIDCANCEL)
        OnCancel();
    else
        OnCommand(controlID, XDialogEvent::kClicked, -1);
    return true;
}

bool WDialog::SimulateCheck(SInt32 controlID, SInt32 state) {
    if (!CanAct(controlID))
        return false;
    // A radio button given any non-zero state is checked through its group, which unchecks the
    // others; given 0, it alone is cleared.
    if (Item(controlID).itsSpec.itsKind == XDialogControlKind::kRadioButton && state != 0)
        CheckInGroup(controlID);
    else
        Item(controlID).itsCheck = ClampCheck(state);
    OnCommand(controlID, XDialogEvent::kClicked, -1);
    return true;
}

bool WDialog::SimulateEdit(SInt32 controlID, const XString& text) {
    if (!CanAct(controlID))
        return false;
    XDialogItem& item = Item(controlID);
    item.itsText = text;
    item.itsSelStart = item.itsSelEnd = SInt32(text.size());
    OnCommand(controlID, XDialogEvent::kEditChange, -1);
    return true;
}

bool WDialog::SimulateSelect(SInt32 controlID, SInt32 index) {
    if (!CanAct(controlID))
        return false;
    XDialogItem& item = Item(controlID);
    // A disabled row refuses the selection. An out-of-range index is accepted instead: it clears
    // the selection, and the command carries -1.
    if (index >= 0 && size_t(index) < item.itsStrings.size() && !item.itsItemEnabled[size_t(index)])
        return false;
    item.itsCurSel = index >= 0 && size_t(index) < item.itsStrings.size() ? index : -1;
    if (item.itsSpec.itsKind == XDialogControlKind::kComboBox)
        item.itsText = item.itsCurSel >= 0 ? item.itsStrings[size_t(item.itsCurSel)] : XString();
    OnCommand(controlID, XDialogEvent::kSelChange, item.itsCurSel);
    return true;
}

bool WDialog::SimulateItemCheck(SInt32 controlID, SInt32 index, SInt32 state) {
    if (!CanAct(controlID))
        return false;
    XDialogItem& item = ListItem(controlID, index);
    // ListItem has already thrown for a missing row, so only a disabled row returns false here.
    if (!item.itsItemEnabled[size_t(index)])
        return false;
    item.itsItemChecks[size_t(index)] = ClampCheck(state);
    OnCommand(controlID, XDialogEvent::kItemCheckChange, index);
    return true;
}

bool WDialog::SimulateSlider(SInt32 controlID, SInt32 position) {
    if (!CanAct(controlID))
        return false;
    XDialogItem& item = Item(controlID);
    // The position is clamped to the range before OnCommand sees it.
    item.itsPos = std::clamp(position, item.itsRangeMin, item.itsRangeMax);
    OnCommand(controlID, XDialogEvent::kSliderMoved, -1);
    return true;
}

bool WDialog::SimulateColour(SInt32 controlID, const XARGB32Colour& colour) {
    if (!CanAct(controlID))
        return false;
    Item(controlID).itsColour = colour;
    OnCommand(controlID, XDialogEvent::kColourChosen, -1);
    return true;
}

void WDialog::SimulateClose() {
    // Closing an ended dialog does nothing; otherwise it acts as Cancel.
    if (!itsEnded)
        OnCancel();
}
