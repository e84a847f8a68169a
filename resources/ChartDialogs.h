#pragma once
// The chart dialogs' templates: "Extract Chart" (11784) and "Chart Tracks" (11807).
#include "XDialogTemplate.h"

inline constexpr SInt32 kDlgExtractChart = 11784;
inline constexpr SInt32 kDlgChartTracks = 11807;

// "Extract Chart".
inline constexpr SInt32 kCtlSinglePlot = 11802;
inline constexpr SInt32 kCtlPlotPerTimepoint = 11803;
inline constexpr SInt32 kCtlPlotPerTrackingID = 11804;
// Where the measurement check-box table lies; its rows report as command 11806.
inline constexpr SInt32 kCtlTablePlaceholder = 11805;
inline constexpr SInt32 kCmdCheckboxRow = 11806;
inline constexpr SInt32 kCtlSelectAll = 11759;
inline constexpr SInt32 kCtlSelectNone = 11779;

// "Chart Tracks".
inline constexpr SInt32 kCtlRelativePositions = 11808;
inline constexpr SInt32 kCtlAbsolutePositions = 11809;
inline constexpr SInt32 kCtlHeadingAndDistance = 11810;

XDialogTemplate ExtractChartTemplate();
XDialogTemplate ChartTracksTemplate();
// Adds both to the host's template registry.
void RegisterChartDialogs();
