#pragma once
// Runs WDialogs as modal Qt dialogs built from their templates: the window's
// title and size come from the template, its widgets from QtDialogBinding.
// Escape and the close box ask the dialog (OnCancel); the window closes when
// the dialog ends.
#include <QWidget>

#include "XDialogRunner.h"

class QtDialogRunner : public XDialogRunner {
public:
    SInt32 Run(WDialog& dialog) override;
};
