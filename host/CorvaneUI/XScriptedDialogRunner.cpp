/*
 * Runs dialogs without a user for tests. Each dialog takes the next queued script, the script acts
 * on it, and the runner closes whatever the script leaves open. Every run is then recorded.
 */
#include "XScriptedDialogRunner.h"

#include <string>

#include "XException.h"

XScriptedDialogRunner& XScriptedDialogRunner::Install() {
    auto runner = std::make_unique<XScriptedDialogRunner>();
    // The reference is taken before the move, since the pointer is empty afterwards and the
    // installed runner owns the object.
    XScriptedDialogRunner& result = *runner;
    XDialogRunner::Install(std::move(runner));
    return result;
}

SInt32 XScriptedDialogRunner::Run(WDialog& dialog) {
    if (itsScripts.empty())
        throw XException(kErrBadArgument,
                         XString("no script for dialog " + std::to_string(dialog.GetTemplateID())));
    Script_t script = std::move(itsScripts.front());
    // Removed before running, so a dialog opened from inside the script takes the next script.
    itsScripts.pop_front();
    dialog.Initialise(this);
    // A dialog that ended during initialisation skips its script, though the script is still used
    // up.
    if (!dialog.IsEnded())
        script(dialog);
    Run_t run{dialog.GetTemplateID(), 0, false};
    if (!dialog.IsEnded()) {
        run.itsClosedByRunner = true;
        // Closed as with Escape, so the dialog's own cancel handling runs first.
        dialog.SimulateClose();
    }
    // A dialog whose cancel handler refuses to end still ends: the window is gone.
    if (!dialog.IsEnded())
        dialog.EndDialog(kIDCANCEL);
    run.itsResult = dialog.GetResult();
    itsRuns.push_back(run);
    return run.itsResult;
}

void XScriptedDialogRunner::ThrowWrongDialog(const WDialog& dialog) {
    throw XException(kErrBadArgument,
                     XString("script written for another dialog than " + std::to_string(dialog.GetTemplateID())));
}
