#pragma once
// Writing an output file whole or not at all.
#include <filesystem>
#include <string_view>

// Writes `head` then `bytes` beside the target and renames them over it, so
// that a failure leaves no partial file and an earlier file as it was.
// XException(kErrFile) naming the path when it cannot.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view head, std::string_view bytes);
