#pragma once
// Runs modal dialogs. The desktop installs one that shows a window per dialog;
// tests install a scripted one. Without a runner DoModal fails with an error.
#include <memory>

#include "XTypes.h"

class WDialog;

class XDialogRunner {
public:
    virtual ~XDialogRunner();

    // Calls dialog.Initialise(), then lets the user act until the dialog ends;
    // returns the value given to EndDialog.
    virtual SInt32 Run(WDialog& dialog) = 0;
    // The model changed the state of a control (text, check, list, enabling...).
    virtual void ItemChanged(WDialog& dialog, SInt32 controlID) {}
    // The model moved the keyboard focus to a control.
    virtual void FocusChanged(WDialog& dialog, SInt32 controlID) {}

    // Installs the runner used by every later DoModal; returns the previous one.
    static std::unique_ptr<XDialogRunner> Install(std::unique_ptr<XDialogRunner> runner);
    // The installed runner, or null.
    static XDialogRunner* Get();
};
