#pragma once
// The state of one dialog control, kept by WDialog whatever shows it.
#include <vector>

#include "XARGB32Colour.h"
#include "XDialogTemplate.h"

struct XDialogItem {
    XDialogControlSpec itsSpec;
    XString itsText;
    bool itsEnabled = true;
    bool itsVisible = true;
    SInt32 itsCheck = 0;  // 0 unchecked, 1 checked, 2 indeterminate
    // Text selection of an edit control, in bytes; end -1 means to the end.
    SInt32 itsSelStart = 0;
    SInt32 itsSelEnd = 0;
    // Lists and combo boxes: the rows, their check states and enabled flags.
    std::vector<XString> itsStrings;
    std::vector<SInt32> itsItemChecks;
    std::vector<bool> itsItemEnabled;
    SInt32 itsCurSel = -1;  // -1: none
    SInt32 itsRangeMin = 0;
    SInt32 itsRangeMax = 100;
    SInt32 itsPos = 0;
    XARGB32Colour itsColour;
};
