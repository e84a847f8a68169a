#pragma once
// Command numbers the host itself defines: the standard edit, file and print
// commands and the host's own selection and export commands.
#include "XTypes.h"

inline constexpr UInt32 kCmdEditClear = 57632;
inline constexpr UInt32 kCmdEditCopy = 57634;
inline constexpr UInt32 kCmdEditCut = 57635;
inline constexpr UInt32 kCmdEditSelectAll = 57642;
inline constexpr UInt32 kCmdEditUndo = 57643;
inline constexpr UInt32 kCmdFilePrintSetup = 57606;
inline constexpr UInt32 kCmdFilePrint = 57607;
inline constexpr UInt32 kCmdFilePrintPreview = 57609;
inline constexpr UInt32 kCmdExport = 5138;
inline constexpr UInt32 kCmdUnselectAll = 5151;
inline constexpr UInt32 kCmdReverseSelection = 6101;
// Host string: the message of the copy progress.
inline constexpr UInt32 kStrCopying = 6090;
