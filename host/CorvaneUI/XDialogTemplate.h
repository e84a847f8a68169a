#pragma once
// A dialog's layout as data: title, size in dialog units and its controls in
// tab order. Dialog logic (WDialog) and the window that shows it are both
// built from this, so the same dialog runs on screen and in tests.
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "XRect.h"
#include "XString.h"

// Standard control IDs of the two closing buttons.
inline constexpr SInt32 kIDOK = 1;
inline constexpr SInt32 kIDCANCEL = 2;

enum class XDialogControlKind {
    kStatic,
    kEdit,
    kButton,
    kDefaultButton,
    kCheckBox,
    kRadioButton,
    kComboBox,
    kListBox,
    kCheckListBox,  // a list whose rows carry check boxes
    kSlider,
    kColourButton,
    kGroupBox,
};

struct XDialogControlSpec {
    SInt32 itsID = 0;
    XDialogControlKind itsKind = XDialogControlKind::kStatic;
    XString itsText;
    XRect itsRect;  // dialog units
    // Starts a group: radio buttons from here to the next group start exclude each other.
    bool itsGroupStart = false;
    // Buttons: drawn as a push button that stays down when checked (check boxes, radio buttons).
    bool itsPushLike = false;
    SInt32 itsIcon = 0;  // icon resource shown instead of the text (0: none)
    XString itsTooltip;
    // Edits: several lines with a vertical scroll bar; text the user cannot change.
    bool itsMultiLine = false;
    bool itsReadOnly = false;
};

struct XDialogTemplate {
    SInt32 itsID = 0;
    XString itsTitle;
    SInt32 itsWidth = 0;  // dialog units
    SInt32 itsHeight = 0;
    std::vector<XDialogControlSpec> itsControls;

    // The control with the given ID, or null.
    const XDialogControlSpec* FindControl(SInt32 controlID) const;
    // Appends a control; returns the template for chaining.
    XDialogTemplate& Add(SInt32 id, XDialogControlKind kind, XString text, XRect rect, bool groupStart = false);
};

// The dialog templates of the host and loaded modules, by resource ID.
class XDialogTemplateRegistry {
public:
    static XDialogTemplateRegistry& Get();
    // Adds or replaces the template with the same ID.
    void Add(XDialogTemplate dialogTemplate);
    std::optional<XDialogTemplate> Find(SInt32 templateID) const;

private:
    mutable std::mutex itsMutex;
    std::map<SInt32, XDialogTemplate> itsTemplates;
};
