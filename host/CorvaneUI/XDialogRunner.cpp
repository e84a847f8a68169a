/*
 * Holds one process-wide dialog runner, null until installed; Install hands back the previous
 * runner so a caller can restore it.
 */
#include "XDialogRunner.h"

namespace {
std::unique_ptr<XDialogRunner>& Installed() {
    static std::unique_ptr<XDialogRunner> ourRunner;
    return ourRunner;
}
}  // namespace

XDialogRunner::~XDialogRunner() = default;

std::unique_ptr<XDialogRunner> XDialogRunner::Install(std::unique_ptr<XDialogRunner> runner) {
    std::unique_ptr<XDialogRunner> previous = std::move(Installed());
    Installed() = std::move(runner);
    return previous;
}

XDialogRunner* XDialogRunner::Get() { return Installed().get(); }
