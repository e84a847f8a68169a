#pragma once
// The module's dialog templates (resource IDs 11781 to 11807). They are added
// to the host's template registry when the library is loaded.
#include "XTypes.h"

inline constexpr SInt32 kDlgSessionControls = 11781;
inline constexpr SInt32 kDlgRenameSession = 11801;

// Controls.
inline constexpr SInt32 kCtlSessionCombo = 11756;
inline constexpr SInt32 kCtlDeleteSession = 11757;
inline constexpr SInt32 kCtlObjectsButton = 11767;
inline constexpr SInt32 kCtlSummaryButton = 11768;
inline constexpr SInt32 kCtlTrackButton = 11769;
inline constexpr SInt32 kCtlRenameEdit = 11802;

// Icons of the session controls.
inline constexpr SInt32 kIconObjects = 11786;
inline constexpr SInt32 kIconSummary = 11787;
inline constexpr SInt32 kIconTrack = 11788;
inline constexpr SInt32 kIconDelete = 5253;

void RegisterModuleDialogs();
