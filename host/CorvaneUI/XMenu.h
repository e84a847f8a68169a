#pragma once
// A menu as data: views describe their menus this way and the desktop builds
// the toolkit's menus from it; a command's enabling and check mark are asked
// from the view each time the menu is shown.
#include <vector>

#include "XString.h"

struct XMenuItem {
    UInt32 itsCommand = 0;  // 0: a separator
    XString itsText;        // "&" marks the mnemonic
    XString itsStatus;      // the status-bar text
    bool itsRadio = false;  // shown with a radio mark when checked

    bool IsSeparator() const { return itsCommand == 0; }
};

struct XMenu {
    XString itsTitle;
    std::vector<XMenuItem> itsItems;

    // The item of a command, or null.
    const XMenuItem* FindCommand(UInt32 command) const {
        for (const XMenuItem& item : itsItems)
            if (item.itsCommand == command)
                return &item;
        return nullptr;
    }
};

struct XCommandStatus {
    bool itsEnabled = false;
    bool itsChecked = false;
    bool operator==(const XCommandStatus&) const = default;
};
