#pragma once
// A dialog's logic, independent of any window toolkit. It keeps one state per
// control of its template; the model reads and changes controls by ID, and
// every change it makes is passed to the runner so that a window on screen
// follows. A user action (SimulateClick, SimulateCheck, ...) is applied to the
// state first, then the dialog's handler runs, as a window system would do.
#include <vector>

#include "XDialogItem.h"
#include "XDialogTemplate.h"

class XDialogRunner;

enum class XDialogEvent {
    kClicked,
    kSelChange,
    kEditChange,
    kItemCheckChange,
    kSliderMoved,
    kColourChosen,
};

class WDialog {
public:
    // Builds the controls of a registered template; throws XException when no
    // template has that ID.
    explicit WDialog(SInt32 templateID);
    explicit WDialog(XDialogTemplate dialogTemplate);
    virtual ~WDialog();
    WDialog(const WDialog&) = delete;
    WDialog& operator=(const WDialog&) = delete;

    const XDialogTemplate& GetTemplate() const { return itsTemplate; }
    SInt32 GetTemplateID() const { return itsTemplate.itsID; }
    const XString& GetTitle() const { return itsTemplate.itsTitle; }
    void SetTitle(const XString& title);

    // Runs the dialog through the installed runner; returns the EndDialog value.
    // Throws XException when no runner is installed (no user interface).
    SInt32 DoModal();
    // Called by runners before the user sees the dialog: resets the result and
    // calls OnInitDialog.
    void Initialise(XDialogRunner* runner);
    // Connects a runner that shows a dialog without a modal run (a dialog
    // embedded in a view), or disconnects it with null.
    void AttachRunner(XDialogRunner* runner) { itsRunner = runner; }
    // Ends the modal run with the given result.
    void EndDialog(SInt32 result);
    bool IsEnded() const { return itsEnded; }
    SInt32 GetResult() const { return itsResult; }

    // Controls, by ID. Every accessor throws XException for an ID the template lacks.
    bool HasItem(SInt32 controlID) const;
    const XDialogItem& GetItem(SInt32 controlID) const;
    const std::vector<SInt32>& GetItemIDs() const { return itsOrder; }

    XString GetItemText(SInt32 controlID) const;
    void SetItemText(SInt32 controlID, const XString& text);
    void EnableItem(SInt32 controlID, bool enable = true);
    bool IsItemEnabled(SInt32 controlID) const;
    void ShowItem(SInt32 controlID, bool show = true);
    bool IsItemVisible(SInt32 controlID) const;
    // Moves a control (dialog units).
    void MoveItem(SInt32 controlID, const XRect& rect);
    SInt32 GetCheck(SInt32 controlID) const;
    void SetCheck(SInt32 controlID, SInt32 state);
    // Checks `checkID` and unchecks the other radio buttons from first to last (in template order).
    void CheckRadioButton(SInt32 firstID, SInt32 lastID, SInt32 checkID);
    // Edit selection; end -1 selects to the end of the text.
    void SetEditSel(SInt32 controlID, SInt32 start, SInt32 end);
    // The control with the keyboard focus (0: none chosen).
    void SetFocusItem(SInt32 controlID);
    SInt32 GetFocusItem() const { return itsFocus; }

    // Lists, check lists and combo boxes.
    void ResetContent(SInt32 controlID);
    SInt32 AddString(SInt32 controlID, const XString& text);  // returns the new row's index
    SInt32 GetCount(SInt32 controlID) const;
    XString GetListText(SInt32 controlID, SInt32 index) const;
    SInt32 GetCurSel(SInt32 controlID) const;
    void SetCurSel(SInt32 controlID, SInt32 index);  // -1 or out of range: none
    SInt32 GetItemCheck(SInt32 controlID, SInt32 index) const;
    void SetItemCheck(SInt32 controlID, SInt32 index, SInt32 state);
    void EnableListItem(SInt32 controlID, SInt32 index, bool enable = true);
    bool IsListItemEnabled(SInt32 controlID, SInt32 index) const;

    // Sliders: the position is kept within the range.
    void SetRange(SInt32 controlID, SInt32 minimum, SInt32 maximum);
    void SetPos(SInt32 controlID, SInt32 position);
    SInt32 GetPos(SInt32 controlID) const;

    // Colour buttons.
    void SetColour(SInt32 controlID, const XARGB32Colour& colour);
    XARGB32Colour GetColour(SInt32 controlID) const;

    // User actions. Each returns false and does nothing when the control (or
    // list row) is disabled or hidden, as a window would not let the user act.
    // A click on a check box toggles it, on a radio button checks it within its
    // group, on a colour button asks the colour chooser; kIDOK and kIDCANCEL
    // call OnOK and OnCancel, every other click OnCommand(kClicked).
    bool SimulateClick(SInt32 controlID);
    bool SimulateCheck(SInt32 controlID, SInt32 state);
    bool SimulateEdit(SInt32 controlID, const XString& text);
    bool SimulateSelect(SInt32 controlID, SInt32 index);
    bool SimulateItemCheck(SInt32 controlID, SInt32 index, SInt32 state);
    bool SimulateSlider(SInt32 controlID, SInt32 position);
    bool SimulateColour(SInt32 controlID, const XARGB32Colour& colour);
    // The window was closed (Escape, close box): OnCancel.
    void SimulateClose();

protected:
    // Runs once before the dialog is shown; the default calls InitSelf.
    virtual void OnInitDialog();
    // The initialisation hook most dialogs override.
    virtual void InitSelf() {}
    virtual void OnOK();
    virtual void OnCancel();
    // A user action on a control; itemIndex is the list row for list events, else -1.
    virtual void OnCommand(SInt32 controlID, XDialogEvent event, SInt32 itemIndex) {}

private:
    XDialogItem& Item(SInt32 controlID);
    const XDialogItem& Item(SInt32 controlID) const;
    XDialogItem& ListItem(SInt32 controlID, SInt32 index);
    const XDialogItem& ListItem(SInt32 controlID, SInt32 index) const;
    bool CanAct(SInt32 controlID) const;
    void Changed(SInt32 controlID);
    void CheckInGroup(SInt32 controlID);

    XDialogTemplate itsTemplate;
    std::vector<XDialogItem> itsItems;  // template order
    std::vector<SInt32> itsOrder;       // the control IDs in template order
    XDialogRunner* itsRunner = nullptr;
    SInt32 itsResult = 0;
    SInt32 itsFocus = 0;
    bool itsEnded = false;
};
