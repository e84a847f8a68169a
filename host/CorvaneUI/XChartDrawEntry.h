#pragma once
// The entry of the chart-drawing library, which draws a chart sample as a PNG
// or SVG picture with Qt on the offscreen platform. Programs without Qt load
// that library with dlopen only when a picture is asked for.
#include <cstddef>

class XDataChart;

// Draws `chart` into the file at `path` (UTF-8) as `format` ("png" or "svg"),
// `width` by `height` pixels. Answers 0 on success; otherwise writes a
// message of at most `messageSize` bytes (NUL-terminated) and answers non-zero.
using XChartDrawFunction = int (*)(const XDataChart* chart, const char* path, const char* format, int width,
                                   int height, char* message, std::size_t messageSize);

inline constexpr const char* kChartDrawEntryName = "CorvaneDrawChart";
// The library's file, beside the host libraries.
inline constexpr const char* kChartDrawLibraryName = "libCorvaneChartDraw.so";
