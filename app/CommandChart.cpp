// chart, chart-tracks, charts, chart-export: charts of a session's
// measurements and tracks as chart samples in the library, listed and
// written out as data or pictures.
#include <charconv>
#include <fmt/format.h>
#include <iostream>
#include <set>

#include "XChartExport.h"
#include "XFileWriting.h"
#include "XChartingModule.h"
#include "XCommand.h"
#include "XDBGetSample.h"
#include "XDataChart.h"
#include "XException.h"
#include "XLibraryView.h"
#include "XMeasurementChartingProtocol.h"
#include "XMeasurementSessionsProtocol.h"
#include "XMemntSelectionProtocol.h"
#include "XModuleServices.h"
#include "XRowList.h"
#include "XScopedImageView.h"
#include "XSessionResolver.h"
#include "XView.h"
#include "XViewManager.h"

namespace {

using Helper = XMeasurementChartingProtocol;
using ObjectInfo = XMeasurementSessionsProtocol::ObjectInfo;

// Fetched from the module services on each call; RunChart and RunChartTracks call it only after
// their XScopedChartingModule has been constructed.
const Helper& Charting() { return XModuleServices::Get<Helper>("the charts"); }

// The rows a chart command works on, as a measurements view would select them.
class CommandSelection : public XMemntSelectionProtocol {
public:
    // Rows are positions in the session's object list, as SelectRows returns them; the vector is
    // moved in and never changed afterwards.
    CommandSelection(UInt32 session, std::vector<UInt32> rows) : itsSession(session), itsRows(std::move(rows)) {}
    // Assigns the whole row list, so anything the caller's vector held before is replaced, not
    // appended to.
    void GetSelectedObjects(std::vector<UInt32>& indices) const override { indices = itsRows; }
    UInt32 GetSessionID() const override { return itsSession; }
    // The command line offers no measurement feedback, so callers always get null here.
    XMeasureFeedbackHelper* GetMeasurementSelection() const override { return nullptr; }

private:
    UInt32 itsSession;
    std::vector<UInt32> itsRows;
};

// A view on the session's image sample on top while a chart is made, so that
// the chart is added under that image (or under the session's parent when
// the session lies in no image's folder).
class ScopedSampleView {
public:
    // FindImageSample returning 0 counts as "no image", and the session's normal parent is used
    // instead. The view is added on construction and closed by the destructor, so it exists
    // exactly while the object is in scope, including when the scope is left by a throw.
    ScopedSampleView(XSampleDB& db, UInt32 session) {
        UInt32 sample = XScopedImageView::FindImageSample(db, session);
        if (!sample) sample = db.GetNormalParent(session);
        // The new XView is handed to the manager as a unique_ptr; only the returned pointer is
        // kept, so that the destructor can close that view.
        itsView = XViewManager::GetManager().AddView(std::make_unique<XView>(), sample);
    }
    ~ScopedSampleView() { XViewManager::GetManager().CloseView(itsView); }
    // Copying is deleted because each copy's destructor would close the same view again.
    ScopedSampleView(const ScopedSampleView&) = delete;
    ScopedSampleView& operator=(const ScopedSampleView&) = delete;

private:
    XView* itsView;
};

// The rows named by --rows, each an object of the session, none twice; all
// rows that `wanted` accepts when no list is given.
std::vector<UInt32> SelectRows(UInt32 session, const std::string& text,
                               const std::function<bool(const ObjectInfo&)>& wanted) {
    // With no --rows text, every object whose info `wanted` accepts is taken, in ascending order.
    // An explicit list is not filtered by `wanted`; it is only checked for range and repeats, so
    // callers must check the kinds themselves (chart-tracks does this with CanChartTracks). For
    // example, with 3 objects, "0,5" throws "row 5 is beyond the session's 3 objects", and a list
    // that yields 2 twice throws "row 2 is listed twice".
    const std::vector<ObjectInfo> objects =
        XModuleServices::Get<XMeasurementSessionsProtocol>("the measurement sessions").GetObjects(session);
    const size_t count = objects.size();
    std::vector<UInt32> rows;
    if (text.empty()) {
        for (UInt32 row = 0; row < count; ++row)
            if (wanted(objects[row])) rows.push_back(row);
        return rows;
    }
    // ParseRowList's order is kept as given, and the range of each row is checked again below
    // against the same count.
    rows = ParseRowList(text, UInt32(count));
    // The set exists only to detect repeats; the returned rows keep the list's order.
    std::set<UInt32> seen;
    for (UInt32 row : rows) {
        if (row >= count)
            throw XException(kErrBadArgument,
                             XString(fmt::format("row {} is beyond the session's {} objects", row, count)));
        if (!seen.insert(row).second) throw XException(kErrBadArgument, XString(fmt::format("row {} is listed twice", row)));
    }
    return rows;
}

// Splits at every comma, trimming spaces (but not tabs) from each part, and keeps empty parts so
// that callers can reject them. Traced: "a, b," gives "a", "b", "" and "" gives a single "".
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Using <= rather than < makes sure the part after the last comma is still emitted, even when
    // that part is empty.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const size_t end = comma == std::string::npos ? text.size() : comma;
        std::string part = text.substr(start, end - start);
        // If a part consists only of spaces, find_first_not_of returns npos and the whole part is
        // erased.
        part.erase(0, part.find_first_not_of(' '));
        // For a part that is already empty, find_last_not_of returns npos; npos + 1 wraps to 0, so
        // this erase is harmless.
        part.erase(part.find_last_not_of(' ') + 1);
        parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// The positions of the measurements the list names, by display name
// (UTF-8, as `chart --list` shows them) or by position.
std::vector<UInt32> ChooseMeasurements(const std::vector<XString>& names, const std::string& list) {
    // Each entry is read as a position when it parses wholly as an unsigned number, and as an
    // exact display name otherwise. So a measurement whose name is all digits can only be chosen
    // by its position. Entries such as "-1", "+1", "2x" or out-of-range numbers fail from_chars
    // and are looked up as names. Repeated entries are kept. Example: with names {"Volume",
    // "Area"}, "1, Volume" gives {1, 0}.
    std::vector<UInt32> positions;
    for (const std::string& part : SplitList(list)) {
        if (part.empty()) throw XException(kErrBadArgument, "an empty entry in --measurements");
        UInt32 position = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), position);
        // A partial parse (end short of the part's end) is not a position; "12abc" falls through
        // to the name lookup.
        if (error == std::errc() && end == part.data() + part.size()) {
            if (position >= names.size())
                throw XException(kErrBadArgument, XString(fmt::format("there is no chartable measurement {} (there are {})",
                                                                      position, names.size())));
        } else {
            const XString wanted = XString::FromUTF8(part);
            const auto found = std::find(names.begin(), names.end(), wanted);
            if (found == names.end())
                throw XException(kErrBadArgument,
                                 XString::FromUTF8(fmt::format("no chartable measurement is named \"{}\"; "
                                                               "`chart SESSION --list` shows them",
                                                               part)));
            // When two measurements share a display name, the first one wins.
            position = UInt32(found - names.begin());
        }
        positions.push_back(position);
    }
    return positions;
}

// Reads the new chart back from the library by ID. The item count is the sum of GetItemCount over
// all series, and the printed parent is the chart's normal parent in the library.
void PrintMadeChart(UInt32 id) {
    XDBGetSample<XDataChart> chart(id);
    const XContainedChartDataSource& source = chart->GetDataSource();
    UInt32 items = 0;
    for (UInt32 s = 0; s < source.GetSeriesCount(); ++s) items += source.GetItemCount(s);
    fmt::print("Added chart {} \"{}\" under sample {}: {} series, {} items, {} dimensions\n", id,
               chart->GetName().ToUTF8(), XSampleDB::GetDB().GetNormalParent(id), source.GetSeriesCount(), items,
               source.GetDimensionCount());
}

// --- chart ---

struct ChartOptions {
    std::string session;
    std::string measurements;
    // The CLI check limits this to the three values that RunChart maps below.
    std::string organise = "single";
    // Empty means every object of the session.
    std::string rows;
    bool list = false;
};

// Arguments are checked in this order: the session, the rows, the --list shortcut, --measurements,
// the kind check, the names and the organisation's measurement. The view and the chart are made
// only after all of these pass. Because --list returns before --measurements is required, it works
// without that option and makes no chart.
int RunChart(const ChartOptions& options, XCommandContext& context) {
    // The command line is the host's charting module while it charts.
    const XScopedChartingModule charting;
    XSampleDB& db = context.OpenLibrary();
    const UInt32 session = ResolveSession(db, options.session);
    // The default selection is every object; the kind check below rejects mixed selections.
    const std::vector<UInt32> rows = SelectRows(session, options.rows, [](const ObjectInfo&) { return true; });
    CommandSelection selection(session, rows);
    const Helper& helper = Charting();
    // The positions that ChooseMeasurements returns index into this list, and --list prints the
    // same indices.
    const std::vector<XString> names = helper.GetChartableNames(selection);
    if (options.list) {
        for (size_t i = 0; i < names.size(); ++i) fmt::print("{}\t{}\n", i, names[i].ToUTF8());
        return 0;
    }
    if (options.measurements.empty())
        throw XException(kErrBadArgument, "--measurements is required (`chart SESSION --list` shows the choices)");
    if (!helper.CanExtractMeasurementsChart(selection))
        throw XException(kErrBadArgument, "nothing to chart: the rows must name objects of one kind");
    const std::vector<UInt32> positions = ChooseMeasurements(names, options.measurements);
    // Any value other than the two named ones maps to a single plot; "single" is the only other
    // value the CLI check lets through.
    const UInt32 organisation = options.organise == "timepoint"     ? Helper::kPlotPerTimepoint
                                : options.organise == "tracking-id" ? Helper::kPlotPerTrackingID
                                                                    : Helper::kSinglePlot;
    // A negative index means the selection has no such measurement; checking here gives a clear
    // error before any view is opened.
    if (organisation == Helper::kPlotPerTimepoint && helper.IndexOfTimepoint(selection) < 0)
        throw XException(kErrBadArgument, "the session has no \"Timepoint\" measurement to organise by");
    if (organisation == Helper::kPlotPerTrackingID && helper.IndexOfTrackingID(selection) < 0)
        throw XException(kErrBadArgument, "the session has no \"Tracking ID\" measurement to organise by");
    // The view must stay alive across ExtractMeasurementsChart so the chart is placed under its
    // sample; it closes when RunChart returns or throws.
    ScopedSampleView view(db, session);
    const UInt32 id = helper.ExtractMeasurementsChart(selection, positions, organisation);
    // A zero ID from the helper means nothing was made.
    if (!id) throw XException(kErrBadArgument, "no chart was made");
    PrintMadeChart(id);
    return 0;
}

// The setup lambda binds the options to the parser, and the returned closure runs later, after
// parsing has filled them in.
const XCommand gChart(
    "chart", "chart measurements of a session's objects as a new chart sample (one undo step)",
    [](CLI::App& command) -> XCommandRun {
        // The options are shared so that they outlive the setup lambda; CLI keeps references to
        // these fields, and the run closure reads them.
        auto options = std::make_shared<ChartOptions>();
        command.add_option("session", options->session, "the session's ID or unique name")->required()->type_name("SESSION");
        command.add_option("--measurements,-m", options->measurements,
                           "the measurements to chart, by name as --list shows them or by position, comma-separated")
            ->type_name("LIST");
        command.add_option("--organise", options->organise, "one plot, one per timepoint, or one per tracking ID")
            ->check(CLI::IsMember({"single", "timepoint", "tracking-id"}))
            ->capture_default_str();
        command.add_option("--rows", options->rows, "the objects' indices in the session, e.g. 0,2,5-7 (default: all)")
            ->type_name("LIST");
        command.add_flag("--list", options->list, "list the chartable measurements of the rows and make no chart");
        command.footer("\nExamples:\n  legacy-measurements chart Nuclei --list\n"
                       "  legacy-measurements chart Nuclei --measurements Volume --organise timepoint");
        return [options](XCommandContext& context) { return RunChart(*options, context); };
    });

// --- chart-tracks ---

struct TrackOptions {
    std::string session;
    // Mapped in RunChartTracks; values other than "absolute" and "heading" fall back to relative
    // positions.
    std::string as = "relative";
    std::string rows;
};

// By default only objects whose itsIsTrack is set are selected. An explicit --rows list may name
// other objects, which CanChartTracks then rejects. The error text depends on whether the row list
// is empty, which is what the default gives for a session with no tracks.
int RunChartTracks(const TrackOptions& options, XCommandContext& context) {
    const XScopedChartingModule charting;
    XSampleDB& db = context.OpenLibrary();
    const UInt32 session = ResolveSession(db, options.session);
    const std::vector<UInt32> rows =
        SelectRows(session, options.rows, [](const ObjectInfo& object) { return object.itsIsTrack; });
    CommandSelection selection(session, rows);
    const Helper& helper = Charting();
    if (!helper.CanChartTracks(selection))
        throw XException(kErrBadArgument, rows.empty() ? "the session has no tracks to chart"
                                                       : "only tracks can be charted: the rows must all be tracks");
    // The CLI check admits only relative, absolute and heading, so the fallback branch is reached
    // only for "relative".
    const UInt32 option = options.as == "absolute" ? Helper::kAbsolutePositions
                          : options.as == "heading" ? Helper::kHeadingAndDistance
                                                    : Helper::kRelativePositions;
    // The view is opened only after the checks, for the same placement reason as in RunChart.
    ScopedSampleView view(db, session);
    const UInt32 id = helper.ChartTracks(selection, option);
    if (!id) throw XException(kErrBadArgument, "no chart was made");
    PrintMadeChart(id);
    return 0;
}

const XCommand gChartTracks(
    "chart-tracks", "chart the points of a session's tracks as a new chart sample (one undo step)",
    [](CLI::App& command) -> XCommandRun {
        auto options = std::make_shared<TrackOptions>();
        command.add_option("session", options->session, "the session's ID or unique name")->required()->type_name("SESSION");
        command.add_option("--as", options->as,
                           "positions relative to each track's start or absolute (both in micrometres), or the "
                           "heading (compass bearing clockwise from up, and climb) and distance of each step")
            ->check(CLI::IsMember({"relative", "absolute", "heading"}))
            ->capture_default_str();
        command.add_option("--rows", options->rows, "the tracks' indices in the session (default: every track)")
            ->type_name("LIST");
        command.footer("\nExample:\n  legacy-measurements chart-tracks 'Spot tracks' --as heading");
        return [options](XCommandContext& context) { return RunChartTracks(*options, context); };
    });

// --- charts ---

struct ListOptions {
    // Optional: without it, the command lists every chart in the library.
    std::string image;
};

// Lists every chart sample found by GetAllSamples for the chart version. When an image is named,
// only charts whose normal parent is exactly that image sample are kept, not deeper descendants.
int RunCharts(const ListOptions& options, XCommandContext& context) {
    XSampleDB& db = context.OpenLibrary();
    std::vector<UInt32> charts = db.GetAllSamples(XDataChart::kVersion, 0);
    if (!options.image.empty()) {
        const UInt32 image = ResolveImageSample(db, options.image);
        std::erase_if(charts, [&](UInt32 id) { return db.GetNormalParent(id) != image; });
    }
    if (charts.empty()) {
        fmt::print("No charts.\n");
        return 0;
    }
    // The header's widths match the row format below. Widths are minimums in fmt, so longer names
    // push the row's later columns to the right rather than being cut.
    fmt::print("{:>6}  {:<24}  {:>6}  {:>6}  {:>5}  {}\n", "ID", "Name", "Parent", "Series", "Items", "Dimensions");
    for (UInt32 id : charts) {
        XDBGetSample<XDataChart> chart(id);
        const XContainedChartDataSource& source = chart->GetDataSource();
        UInt32 items = 0;
        for (UInt32 s = 0; s < source.GetSeriesCount(); ++s) items += source.GetItemCount(s);
        std::string dimensions;
        for (UInt32 d = 0; d < source.GetDimensionCount(); ++d)
            dimensions += (d ? ", " : "") + source.GetDimensionName(d).ToUTF8();
        fmt::print("{:>6}  {:<24}  {:>6}  {:>6}  {:>5}  {}\n", id, chart->GetName().ToUTF8(), db.GetNormalParent(id),
                   source.GetSeriesCount(), items, dimensions);
    }
    return 0;
}

const XCommand gCharts("charts", "list the chart samples of the library, or of one image sample",
                       [](CLI::App& command) -> XCommandRun {
                           auto options = std::make_shared<ListOptions>();
                           command.add_option("image", options->image, "an image sample's ID or unique name")
                               ->type_name("IMAGE_SAMPLE");
                           return [options](XCommandContext& context) { return RunCharts(*options, context); };
                       });

// --- chart-export ---

struct ExportOptions {
    std::string chart;
    // Empty means the format is taken from the output file's extension.
    std::string format;
    std::string output;
    // Parsed by ParseSize even when the format is CSV or JSON, which do not use it.
    std::string size = "800x600";
};

// Splits at the first 'x' (lowercase only), and both sides must parse wholly as int. "1024x768"
// gives {1024, 768}. "800X600", "800x600x2" and "50x600" all throw, the last because each side
// must be from 100 to 10000.
std::pair<int, int> ParseSize(const std::string& text) {
    int width = 0, height = 0;
    const size_t x = text.find('x');
    // Requiring end to reach the part's end rejects trailing text such as "600px".
    const auto number = [](std::string_view part, int& value) {
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        return error == std::errc() && end == part.data() + part.size();
    };
    if (x == std::string::npos || !number(std::string_view(text).substr(0, x), width) ||
        !number(std::string_view(text).substr(x + 1), height) || width < 100 || height < 100 || width > 10000 ||
        height > 10000)
        throw XException(kErrBadArgument, XString::FromUTF8("--size takes WIDTHxHEIGHT in pixels, each 100 to 10000, "
                                                            "not \"" + text + "\""));
    return {width, height};
}

// All argument checks (the format, then the size) run before the library is opened or the chart is
// resolved, so bad options fail without touching the library. An inferred format comes from the
// output's extension, with the dot removed and the text lowercased: "out.PNG" gives "png", while
// an output with no extension gives "" and is rejected.
int RunChartExport(const ExportOptions& options, XCommandContext& context) {
    std::string format = options.format;
    if (format.empty()) {
        format = std::filesystem::path(options.output).extension().string();
        // extension() includes the leading dot, which is stripped here.
        if (!format.empty()) format.erase(0, 1);
        // std::tolower needs values representable as unsigned char, hence the cast for bytes above
        // 127.
        std::transform(format.begin(), format.end(), format.begin(), [](unsigned char c) { return std::tolower(c); });
    }
    // This check is needed because an inferred format never went through the CLI's IsMember check
    // on --format.
    if (format != "png" && format != "svg" && format != "csv" && format != "json")
        throw XException(kErrBadArgument, "give --format png, svg, csv or json (or an output file with one of those endings)");
    const auto [width, height] = ParseSize(options.size);
    XSampleDB& db = context.OpenLibrary();
    const UInt32 id = ResolveChart(db, options.chart);
    XDBGetSample<XDataChart> chart(id);
    // CSV and JSON are written through WriteFileAtomically; the JSON text gets a trailing newline.
    if (format == "csv")
        WriteFileAtomically(options.output, {}, ChartToCsv(*chart));
    else if (format == "json")
        WriteFileAtomically(options.output, {}, ChartToJson(*chart, id).dump(2) + "\n");
    else
        DrawChartPicture(*chart, options.output, format, width, height);
    fmt::print("Exported chart {} \"{}\" as {} to {}\n", id, chart->GetName().ToUTF8(), format, options.output);
    return 0;
}

const XCommand gChartExport(
    "chart-export", "write a chart as a picture (PNG, SVG) or as data (CSV, JSON)",
    [](CLI::App& command) -> XCommandRun {
        auto options = std::make_shared<ExportOptions>();
        command.add_option("chart", options->chart, "the chart's ID or unique name")->required()->type_name("CHART");
        // The check applies only when --format is given; an empty value skips it and leads to
        // inference.
        command.add_option("--format", options->format, "png, svg, csv or json (default: from the output's ending)")
            ->check(CLI::IsMember({"png", "svg", "csv", "json"}));
        command.add_option("--output,-o", options->output, "the file to write")->required()->type_name("FILE");
        command.add_option("--size", options->size, "the picture's size in pixels")
            ->type_name("WxH")
            ->capture_default_str();
        command.footer("\nPictures are drawn by the chart-drawing library (Qt, no display needed); CSV and JSON need "
                       "nothing more.\nExample:\n  legacy-measurements chart-export Nuclei -o nuclei.png --size 1024x768");
        return [options](XCommandContext& context) { return RunChartExport(*options, context); };
    });

}  // namespace
