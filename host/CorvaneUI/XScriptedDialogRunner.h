#pragma once
// A dialog runner for tests: each DoModal takes the next script from a queue,
// runs OnInitDialog, then the script, which acts as the user would
// (SimulateClick, SimulateCheck, ...). A dialog the script leaves open is
// closed as with Escape. DoModal without a script left fails with an error.
#include <deque>
#include <functional>
#include <vector>

#include "WDialog.h"
#include "XDialogRunner.h"

class XScriptedDialogRunner : public XDialogRunner {
public:
    using Script_t = std::function<void(WDialog&)>;

    struct Run_t {
        SInt32 itsTemplateID = 0;
        SInt32 itsResult = 0;
        bool itsClosedByRunner = false;  // the script left the dialog open
    };

    // Installs a new scripted runner and returns it.
    static XScriptedDialogRunner& Install();

    void Script(Script_t script) { itsScripts.push_back(std::move(script)); }
    // A script for a dialog of a known class; a dialog of another class fails the run.
    template <class Dialog, class F>
    void ScriptFor(F script) {
        Script([script](WDialog& dialog) { script(Checked<Dialog>(dialog)); });
    }

    SInt32 Run(WDialog& dialog) override;
    void ItemChanged(WDialog& dialog, SInt32 controlID) override { itsChanges.push_back(controlID); }

    const std::vector<Run_t>& GetRuns() const { return itsRuns; }
    size_t GetPendingScripts() const { return itsScripts.size(); }
    // The control IDs of every change the dialogs' logic reported, in order.
    const std::vector<SInt32>& GetChanges() const { return itsChanges; }

private:
    template <class Dialog>
    static Dialog& Checked(WDialog& dialog) {
        auto* typed = dynamic_cast<Dialog*>(&dialog);
        if (!typed)
            ThrowWrongDialog(dialog);
        return *typed;
    }
    [[noreturn]] static void ThrowWrongDialog(const WDialog& dialog);

    std::deque<Script_t> itsScripts;
    std::vector<Run_t> itsRuns;
    std::vector<SInt32> itsChanges;
};
