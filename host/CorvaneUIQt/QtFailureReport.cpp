/*
 * Sends failure text to one process-wide sink, or to a warning message box when no sink is
 * installed. Exceptions become text first, and a user cancellation is dropped silently.
 */
#include "QtFailureReport.h"

#include <QMessageBox>

#include "QtText.h"
#include "XException.h"

namespace {
// A function-local static exists on first use, whatever the order of static initialisation.
QtFailureReport::Sink& Installed() {
    static QtFailureReport::Sink ourSink;
    return ourSink;
}
}  // namespace

QtFailureReport::Sink QtFailureReport::Install(Sink sink) {
    Sink previous = std::move(Installed());
    Installed() = std::move(sink);
    return previous;
}

void QtFailureReport::Report(QWidget* parent, const QString& text) {
    if (Installed()) Installed()(parent, text);
    else QMessageBox::warning(parent, QStringLiteral("Legacy Measurements"), text);
}

void QtFailureReport::Report(QWidget* parent, const std::exception& failure) {
    if (auto* x = dynamic_cast<const XException*>(&failure)) {
        // A cancel returns without a report, yet Guard still returns false for it.
        if (x->GetErrorNumber() == kErrUserCancelled) return;
        Report(parent, ToQString(x->GetText()));
        return;
    }
    Report(parent, QString::fromStdString(failure.what()));
}

bool QtFailureReport::Guard(QWidget* parent, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const std::exception& failure) {
        Report(parent, failure);
        return false;
    }
}
