#pragma once
// A chart sample written out: its data as CSV or JSON, or a picture (PNG,
// SVG) drawn by the chart-drawing library, loaded only for pictures.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

class XDataChart;

// One row per item: series, item, colour (#RRGGBB) and one column per
// dimension, raw values (time in microseconds); a missing value is empty.
std::string ChartToCsv(const XDataChart& chart);
// The whole data source with the chart's axes and properties.
nlohmann::json ChartToJson(const XDataChart& chart, unsigned id);
// The chart-drawing library: $LEGACY_MEASUREMENTS_CHART_DRAWING when set,
// else the one beside the host libraries.
std::filesystem::path FindChartDrawingLibrary();
// Draws the chart into `path`. XException kErrFile when the drawing library
// is not installed or cannot draw; no partial file is left.
void DrawChartPicture(const XDataChart& chart, const std::filesystem::path& path, const std::string& format,
                      int width, int height);
