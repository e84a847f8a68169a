// legacy-measurements-desktop: the desktop application of Legacy Measurements.
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "XDesktopApplication.h"
#include "XException.h"
#include "XMeasurementsViewProtocol.h"
#include "XProgress.h"

namespace {
// Used when --library is not given. An empty environment variable counts as unset. The fallback is
// a relative path, so it resolves against the working directory.
std::string DefaultLibrary() {
    const char* fromEnvironment = std::getenv("LEGACY_MEASUREMENTS_LIBRARY");
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
    return "measurements.lmlib";
}

// Prints the message to stderr with the program name in front and returns 1, for main to use as
// its exit code.
int Fail(const QString& text) {
    std::fprintf(stderr, "legacy-measurements-desktop: %s\n", text.toUtf8().constData());
    return 1;
}
}  // namespace

// "1-5,8" as 0-based rows; nothing for a malformed list.
static std::optional<std::vector<SInt32>> ParseRows(const QString& text) {
    // Each comma-separated part is one row or a first-last range, for example "1-5,8" gives
    // 0,1,2,3,4,7. The order and any duplicates are kept, so "3,3" gives 2,2.
    std::vector<SInt32> rows;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QStringList ends = part.split(QLatin1Char('-'));
        bool okFirst = false, okLast = true;
        const int first = ends[0].trimmed().toInt(&okFirst);
        const int last = ends.size() == 2 ? ends[1].trimmed().toInt(&okLast) : first;
        // Refuses non-numbers and parts with two dashes such as "1-2-3". It also refuses rows
        // below 1, including "-3", whose empty text before the dash fails toInt. Reversed ranges
        // such as "5-2" and spans over 100000 rows fail as well. An empty list fails too, because
        // its single empty part is not a number.
        if (!okFirst || !okLast || ends.size() > 2 || first < 1 || last < first || last - first > 100000) return std::nullopt;
        for (int r = first; r <= last; ++r) rows.push_back(r - 1);
    }
    return rows;
}

// Scans the raw arguments before the application object exists, comparing each whole argument to
// the names.
static bool HasArgument(int argc, char** argv, std::initializer_list<std::string_view> names) {
    for (int i = 1; i < argc; ++i)
        for (std::string_view name : names)
            if (argv[i] == name) return true;
    return false;
}

// A variable that is set but empty counts as not set.
static bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

int main(int argc, char** argv) {
    // Screenshots need no display: use the offscreen platform unless one was
    // chosen. Help needs none either; a window does, and says so plainly
    // rather than letting the toolkit abort.
    if (!IsSet("QT_QPA_PLATFORM")) {
        // The platform must be settled here because QApplication reads QT_QPA_PLATFORM when it is
        // constructed. Help goes offscreen without a display so that parser.process can still
        // print it.
        const bool hasDisplay = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
        if (HasArgument(argc, argv, {"--screenshot"}) ||
            (!hasDisplay && HasArgument(argc, argv, {"-h", "--help", "-?", "--help-all"})))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        else if (!hasDisplay)
            return Fail(QStringLiteral("there is no display to open a window on (DISPLAY is not set); "
                                       "--screenshot FILE.png draws the window without one"));
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("legacy-measurements-desktop"));
    QApplication::setOrganizationName(QStringLiteral("legacy-measurements"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The desktop of Legacy Measurements: the sample library, and measurement sessions as tables.\n"
                       "The library is --library FILE, else $LEGACY_MEASUREMENTS_LIBRARY, else measurements.lmlib."));
    parser.addHelpOption();
    QCommandLineOption library(QStringLiteral("library"), QStringLiteral("The sample library file."), QStringLiteral("FILE"),
                               QString::fromStdString(DefaultLibrary()));
    QCommandLineOption show(QStringLiteral("show"), QStringLiteral("Open the view of a session (name or ID)."),
                            QStringLiteral("SESSION"));
    QCommandLineOption table(QStringLiteral("table"), QStringLiteral("The table to show: objects, track or summary."),
                             QStringLiteral("TABLE"), QStringLiteral("objects"));
    QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size for --screenshot."), QStringLiteral("WxH"),
                            QStringLiteral("1100x700"));
    QCommandLineOption menu(QStringLiteral("menu"), QStringLiteral("A menu shown open in the screenshot."),
                            QStringLiteral("TITLE"));
    QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                  QStringLiteral("Write the laid-out window as a PNG and exit (no display needed)."),
                                  QStringLiteral("FILE"));
    QCommandLineOption image(QStringLiteral("image"),
                             QStringLiteral("Also open the image view of the shown session's image (after --select)."));
    QCommandLineOption select(QStringLiteral("select"),
                              QStringLiteral("Rows of the shown table to select, counted from 1: e.g. 1-5,8."),
                              QStringLiteral("ROWS"));
    QCommandLineOption dialog(QStringLiteral("dialog"),
                              QStringLiteral("The dialog of a view command shown open in the screenshot, by its menu text."),
                              QStringLiteral("COMMAND"));
    parser.addOptions({library, show, table, size, menu, dialog, screenshot, image, select});
    parser.addPositionalArgument(QStringLiteral("SAMPLE"), QStringLiteral("A sample to open (name or ID)."), QStringLiteral("[SAMPLE]"));
    // Qt prints help or an error for unknown options and exits the process here, so the code below
    // runs only with parsed options.
    parser.process(application);

    // The table name is checked before the library is opened, so a bad --table fails without
    // touching the library.
    const auto chosenTable = XDesktopApplication::ParseTable(parser.value(table).toStdString());
    if (!chosenTable) return Fail(QStringLiteral("--table must be objects, track or summary"));
    QSize windowSize;
    {
        // "1100x700" splits into two parts. Text with no 'x' gives a single part, so okW and okH
        // stay false and the size is refused.
        const QStringList parts = parser.value(size).split(QLatin1Char('x'));
        bool okW = false, okH = false;
        if (parts.size() == 2) windowSize = QSize(parts[0].toInt(&okW), parts[1].toInt(&okH));
        if (!okW || !okH || windowSize.width() < 200 || windowSize.height() < 150 || windowSize.width() > 10000 ||
            windowSize.height() > 10000)
            return Fail(QStringLiteral("--size must be WIDTHxHEIGHT, from 200x150 to 10000x10000"));
    }
    // At most one SAMPLE is allowed. It is opened only when --show is absent.
    if (parser.positionalArguments().size() > 1) return Fail(QStringLiteral("at most one SAMPLE"));

    try {
        // The library is opened inside the try, so an XException from it or from any later step
        // ends in Fail.
        XDesktopApplication desktop(parser.value(library).toStdString());
        if (parser.isSet(show)) {
            // The view returned here is the one --select acts on. ParseRows has already turned the
            // rows into 0-based rows.
            XMeasurementsViewProtocol& view = desktop.ShowSession(parser.value(show).toStdString(), *chosenTable);
            if (parser.isSet(select)) {
                const std::optional<std::vector<SInt32>> rows = ParseRows(parser.value(select));
                if (!rows) return Fail(QStringLiteral("--select must be row numbers from 1, or ranges such as 2-5, separated by commas"));
                XDesktopApplication::SelectRows(view, *rows);
            }
            // The image is opened after the selection, with the same session text given to --show.
            if (parser.isSet(image)) desktop.ShowImage(parser.value(show).toStdString());
        } else if ((parser.isSet(select) || parser.isSet(image)))
            return Fail(QStringLiteral("--select and --image need --show"));
        else if (!parser.positionalArguments().isEmpty())
            desktop.ShowSample(parser.positionalArguments().front().toStdString());
        // A screenshot skips the event loop and returns straight away. When both --dialog and
        // --menu are given, --dialog wins and --menu is not used.
        if (parser.isSet(screenshot)) {
            const bool written =
                parser.isSet(dialog)
                    ? desktop.ScreenshotDialog(parser.value(screenshot).toStdString(), windowSize, parser.value(dialog))
                    : desktop.Screenshot(parser.value(screenshot).toStdString(), windowSize, parser.value(menu));
            if (!written)
                return Fail(QStringLiteral("cannot write the screenshot ") + parser.value(screenshot));
            return 0;
        }
        // The window is sized and shown only without --screenshot. The event loop's result becomes
        // the exit code.
        desktop.GetWindow().resize(windowSize);
        desktop.GetWindow().show();
        return application.exec();
    } catch (const XException& e) {
        // The exception text is turned from UTF-8 into a QString. The std::exception case below
        // also reads what() as UTF-8.
        return Fail(QString::fromStdString(e.GetText().ToUTF8()));
    } catch (const std::exception& e) {
        return Fail(QString::fromUtf8(e.what()));
    }
}
