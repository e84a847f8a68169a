#pragma once
// The desktop program without its command line: starts the host with a user
// interface (so the module registers its view), opens the library, installs
// the Qt services, signs in the built-in track and chart modules and makes
// the main window. Screenshot mode lays the window out and writes a PNG.
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>

#include "QtMainWindow.h"
#include "XHostApplication.h"
#include "XSignatureModule.h"

class WMeasurementsView;

class XDesktopApplication {
public:
    enum class Table { kObjects, kTrack, kSummary };

    struct Options {
        bool itsTrackModule = true;
        bool itsChartModule = true;
    };

    // XException when the module or the library cannot be opened.
    XDesktopApplication(const std::filesystem::path& library, Options options);
    XDesktopApplication(const std::filesystem::path& library) : XDesktopApplication(library, Options{}) {}
    ~XDesktopApplication();

    QtMainWindow& GetWindow() { return *itsWindow; }

    // Opens the view of an image sample or of the image a session belongs to
    // (name or ID), selects the session and shows the table. XException when
    // nothing answers to the name or no view can show it.
    WMeasurementsView& ShowSession(const std::string& nameOrID, Table table);
    // Opens the view of a sample, by name or ID.
    void ShowSample(const std::string& nameOrID);

    // Lays the window out at the given size (offscreen too), optionally with a
    // menu of the menu bar open, and writes it as a PNG. False when writing failed.
    bool Screenshot(const std::filesystem::path& file, QSize size, const QString& openMenu = {});
    // The same with the dialog of a command of the active view open over the
    // window: the command is named by its menu text ("&" and a trailing "..."
    // optional), its dialog is cancelled once taken. XException when the view
    // has no such command or it opens no dialog.
    bool ScreenshotDialog(const std::filesystem::path& file, QSize size, const QString& command);

    static std::optional<Table> ParseTable(const std::string& text);

private:
    XHostApplication itsHost;
    std::unique_ptr<StSignedInModule> itsTrackModule;
    std::unique_ptr<StSignedInModule> itsChartModule;
    std::unique_ptr<QtMainWindow> itsWindow;
};
