#pragma once
// The desktop program without its command line: starts the host with a user
// interface (so the module registers its view), opens the library, installs
// the Qt services, signs in the built-in track and chart modules and makes
// the main window. Screenshot mode lays the window out and writes a PNG.
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "QtMainWindow.h"
#include "X3DPoint.h"
#include "XHostApplication.h"
#include "XSignatureModule.h"

class WHeaderTableWnd;
class XImageView;
class XMeasurementsViewProtocol;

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
    XMeasurementsViewProtocol& ShowSession(const std::string& nameOrID, Table table);
    // Opens the view of a sample, by name or ID.
    void ShowSample(const std::string& nameOrID);
    // Opens the image view of an image sample, or of the image a session
    // belongs to (name or ID), or brings its tab forward.
    XImageView& ShowImage(const std::string& nameOrID);
    XImageView* OpenImageView(UInt32 imageSampleID);
    // Selects rows (0-based) of the view's current table, as a user would.
    static void SelectRows(XMeasurementsViewProtocol& view, const std::vector<SInt32>& rows);

    // The image views follow the tables: a click on an object in a pane selects its
    // row in the measurements view of that image (Ctrl adds it); a double-click on
    // a row moves the image views to the object's centroid and timepoint.
    static void SelectObjectAt(QtMainWindow& window, XImageView& view, const X3DPoint& voxel, bool add);
    static void GoToObject(QtMainWindow& window, WHeaderTableWnd& table, SInt32 row);
    // Opens (or brings forward) the image view of an image sample in the window.
    static XImageView* OpenImageView(QtMainWindow& window, UInt32 imageSampleID);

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
