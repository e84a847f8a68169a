/*
 * Writes a chart's data source out as CSV text or a JSON document, and draws pictures through a
 * chart-drawing library loaded at run time. Both text forms walk series, then items, then
 * dimensions in index order. A non-finite value becomes an empty CSV cell or a JSON null. A
 * picture is drawn into a ".partial" file beside the target and renamed over it only when drawing
 * succeeds. The library comes from an environment variable or from the "lib" folder beside the
 * program's folder.
 */
#include "XChartExport.h"

#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <fmt/format.h>
#include <fstream>

#include "XChartDrawEntry.h"
#include "XDataChart.h"
#include "XException.h"

namespace {

// Always quotes, and doubles each inner quote. For example, He said "hi" becomes "He said ""hi""",
// so commas and line breaks in names stay inside one cell.
std::string CsvText(const std::string& utf8) {
    std::string quoted = "\"";
    for (char c : utf8) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// NaN and infinities give an empty cell. Finite values use fmt's shortest form that reads back
// exactly.
std::string CsvNumber(double value) { return std::isfinite(value) ? fmt::format("{}", value) : std::string(); }

// Alpha is dropped: only red, green and blue appear.
std::string Hex(XARGB32Colour colour) {
    return fmt::format("#{:02X}{:02X}{:02X}", colour.GetRed(), colour.GetGreen(), colour.GetBlue());
}

// JSON has no NaN or infinity, so a non-finite value becomes null.
nlohmann::json JsonNumber(double value) { return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(); }

// Property indices 0–3 map to the four names. A property the chart does not report is left out, so
// the object may be empty.
nlohmann::json AxisProperties(const XDataChart& chart, SInt32 dimension) {
    nlohmann::json axis = nlohmann::json::object();
    const char* names[] = {"minimum", "maximum", "major_interval", "minor_interval"};
    for (UInt32 p = 0; p < 4; ++p)
        if (auto value = chart.GetDimensionProperty(dimension, p)) axis[names[p]] = JsonNumber(*value);
    return axis;
}

// Where this program's own libraries are: the folder of the module beside the program.
std::filesystem::path LibraryFolder() {
    std::error_code ec;
    // The link names the program's own file. Two parent_path steps go from the file to the folder
    // above its own, where "lib" sits beside it.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return program.parent_path().parent_path() / "lib";
}

}  // namespace

std::string ChartToCsv(const XDataChart& chart) {
    const XContainedChartDataSource& source = chart.GetDataSource();
    // Three fixed columns are followed by one quoted column per dimension name.
    std::string csv = "\"Series\",\"Item\",\"Colour\"";
    for (UInt32 d = 0; d < source.GetDimensionCount(); ++d) csv += "," + CsvText(source.GetDimensionName(d).ToUTF8());
    // Every row, the header included, ends with CR LF.
    csv += "\r\n";
    for (UInt32 s = 0; s < source.GetSeriesCount(); ++s)
        for (UInt32 i = 0; i < source.GetItemCount(s); ++i) {
            // Names are quoted, and the colour is written bare as #RRGGBB.
            csv += CsvText(source.GetSeriesName(s).ToUTF8()) + "," + CsvText(source.GetItemName(s, i).ToUTF8()) + "," +
                   Hex(source.GetItemColour(s, i));
            for (UInt32 d = 0; d < source.GetDimensionCount(); ++d) csv += "," + CsvNumber(source.GetValue(s, i, d));
            csv += "\r\n";
        }
    return csv;
}

nlohmann::json ChartToJson(const XDataChart& chart, unsigned id) {
    const XContainedChartDataSource& source = chart.GetDataSource();
    nlohmann::json json;
    json["id"] = id;
    json["name"] = chart.GetName().ToUTF8();
    json["source_name"] = source.GetName().ToUTF8();
    nlohmann::json dimensions = nlohmann::json::array();
    for (UInt32 d = 0; d < source.GetDimensionCount(); ++d)
        dimensions.push_back({{"index", d},
                              {"name", source.GetDimensionName(d).ToUTF8()},
                              {"type", source.GetDimensionType(d) == XContainedChartDataSource::kTypeTime ? "time" : "value"},
                              {"divider", chart.GetDimensionDivider(SInt32(d))},
                              {"axis", AxisProperties(chart, SInt32(d))}});
    json["dimensions"] = dimensions;
    // The item-number pseudo-dimension has axis properties of its own, stored under
    // kDimensionItemNumber.
    json["item_number_axis"] = AxisProperties(chart, XDataChart::kDimensionItemNumber);
    nlohmann::json axes = nlohmann::json::array();
    const char* axisNames[] = {"x", "y", "z"};
    for (UInt32 a = 0; a < XDataChart::kAxisCount; ++a) {
        // A dimension of 0 or more is a data dimension. kDimensionItemNumber shows item numbers,
        // and any other negative value shows nothing, with the dimension written as null.
        const SInt32 dimension = chart.GetAxisDimension(a);
        axes.push_back({{"axis", axisNames[a]},
                        {"shows", dimension >= 0 ? "dimension" : dimension == XDataChart::kDimensionItemNumber ? "item number" : "nothing"},
                        {"dimension", dimension >= 0 ? nlohmann::json(dimension) : nlohmann::json()}});
    }
    json["axes"] = axes;
    nlohmann::json display = nlohmann::json::object();
    // JSON object keys are strings, so numeric property IDs are converted, for example 3 to "3".
    for (const auto& [property, value] : chart.GetDisplayProperties()) display[std::to_string(property)] = JsonNumber(value);
    json["display_properties"] = display;
    // An absent property counts as 0.0, which is false. Any nonzero value is true.
    json["shared_scale"] = chart.GetDisplayProperty(XDataChart::kDisplaySharedScale).value_or(0.0) != 0.0;
    nlohmann::json series = nlohmann::json::array();
    for (UInt32 s = 0; s < source.GetSeriesCount(); ++s) {
        nlohmann::json items = nlohmann::json::array();
        for (UInt32 i = 0; i < source.GetItemCount(s); ++i) {
            nlohmann::json values = nlohmann::json::array();
            for (UInt32 d = 0; d < source.GetDimensionCount(); ++d) values.push_back(JsonNumber(source.GetValue(s, i, d)));
            items.push_back({{"name", source.GetItemName(s, i).ToUTF8()},
                             {"colour", Hex(source.GetItemColour(s, i))},
                             {"values", values}});
        }
        series.push_back({{"name", source.GetSeriesName(s).ToUTF8()}, {"items", items}});
    }
    json["series"] = series;
    return json;
}

std::filesystem::path FindChartDrawingLibrary() {
    // An unset or empty variable is ignored, falling back to the library folder.
    if (const char* chosen = std::getenv("LEGACY_MEASUREMENTS_CHART_DRAWING"); chosen && *chosen) return chosen;
    return LibraryFolder() / kChartDrawLibraryName;
}

void DrawChartPicture(const XDataChart& chart, const std::filesystem::path& path, const std::string& format, int width,
                      int height) {
    const std::filesystem::path library = FindChartDrawingLibrary();
    // RTLD_NOW resolves every symbol at load, so a broken library fails here rather than while
    // drawing. RTLD_LOCAL keeps its symbols out of later lookups.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw XException(kErrFile, XString::FromUTF8(fmt::format(
                                       "{} pictures need the chart-drawing library {}, which is not installed or "
                                       "cannot be loaded ({}); CSV and JSON export need nothing more",
                                       format, library.string(), dlerror())));
    // The library stays loaded: Qt's state must not be unloaded while the program runs.
    auto draw = reinterpret_cast<XChartDrawFunction>(dlsym(handle, kChartDrawEntryName));
    // The file loaded, but it has no drawing entry point.
    if (!draw) throw XException(kErrFile, XString::FromUTF8(library.string() + " is not a chart-drawing library"));
    std::filesystem::path partial = path;
    partial += ".partial";
    // Zeroed so the message is empty when the library reports nothing. Its size bounds what the
    // library may write.
    char message[512] = {};
    // A nonzero return means failure. The partial file is removed before the library's message is
    // thrown.
    if (draw(&chart, partial.c_str(), format.c_str(), width, height, message, sizeof message) != 0) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw XException(kErrFile, XString::FromUTF8(fmt::format("cannot draw the chart: {}", message)));
    }
    std::error_code error;
    // rename replaces an existing target, so an earlier picture stays until the new one is
    // complete.
    std::filesystem::rename(partial, path, error);
    if (error) {
        // Cleanup reuses the error code, and its own failure is ignored.
        std::filesystem::remove(partial, error);
        throw XException(kErrFile, XString::FromUTF8("cannot write " + path.string()));
    }
}
