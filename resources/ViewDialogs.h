#pragma once
// Dialog templates of the measurements view's dialogs (session arithmetic,
// hide/show columns, object colours) and their control IDs. Registered with
// the host's dialog templates when the library is loaded.
#include "XTypes.h"

// "Measurement Session Arithmetic".
inline constexpr SInt32 kDlgSessionArithmetic = 11782;
inline constexpr SInt32 kCtlArithmeticDescription = 11789;
inline constexpr SInt32 kCtlArithmeticSessionOne = 11790;
inline constexpr SInt32 kCtlArithmeticSessionTwo = 11791;
inline constexpr SInt32 kCtlArithmeticOperation = 11792;

// "Hide / Show Columns".
inline constexpr SInt32 kDlgHideShowColumns = 11783;
inline constexpr SInt32 kCtlColumnList = 11807;
inline constexpr SInt32 kCtlShowAllColumns = 11808;
inline constexpr SInt32 kCtlHideAllColumns = 11809;

// "Change color of selected objects".
inline constexpr SInt32 kDlgChangeObjectColour = 11805;
inline constexpr SInt32 kCtlContrastingColours = 11810;
inline constexpr SInt32 kCtlCustomColour = 11811;
inline constexpr SInt32 kCtlColourButton = 11812;
inline constexpr SInt32 kCtlRainbowColours = 11813;

// Labels and frames: addressed by nobody, but each control has its own ID.
inline constexpr SInt32 kCtlLabelSessionOne = 1101;
inline constexpr SInt32 kCtlLabelSessionTwo = 1102;
inline constexpr SInt32 kCtlLabelOperation = 1103;
inline constexpr SInt32 kCtlDescriptionFrame = 1104;

void RegisterViewDialogs();
