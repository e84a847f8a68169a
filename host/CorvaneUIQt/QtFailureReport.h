#pragma once
// Where failures of user actions go. By default a message box; the main
// window adds its log panel and status bar; tests install a recorder. A
// cancel by the user (kErrUserCancelled) is not a failure and is not reported.
#include <QString>
#include <exception>
#include <functional>

class QWidget;

class QtFailureReport {
public:
    using Sink = std::function<void(QWidget* parent, const QString& text)>;
    // Installs the sink; returns the previous one (null: the message box).
    static Sink Install(Sink sink);
    static void Report(QWidget* parent, const std::exception& failure);
    static void Report(QWidget* parent, const QString& text);
    // Runs an action, reporting what it throws; false when it failed or was cancelled.
    static bool Guard(QWidget* parent, const std::function<void()>& action);
};
