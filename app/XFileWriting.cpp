/*
 * Writes an output file all at once or not at all. The bytes go into a ".partial" file beside the
 * target, and only a fully written file is renamed over the target.
 */
#include "XFileWriting.h"

#include <fstream>
#include <system_error>

#include "XException.h"
#include "XString.h"

void WriteFileAtomically(const std::filesystem::path& path, std::string_view head, std::string_view bytes) {
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        // trunc replaces any partial file left by an earlier failed run.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file.write(head.data(), static_cast<std::streamsize>(head.size()));
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing before the check makes buffered write errors show up in the stream state.
        file.flush();
        if (!file) {
            // The stream is closed before the file is removed.
            file.close();
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            throw XException(kErrFile, XString::FromUTF8(path.string()));
        }
    }
    std::error_code error;
    // rename replaces an existing target in one step, so readers see either the old file or the
    // new one.
    std::filesystem::rename(partial, path, error);
    if (error) {
        // Cleanup reuses `error`. A failure to remove is ignored, and the rename failure is what
        // gets reported.
        std::filesystem::remove(partial, error);
        throw XException(kErrFile, XString::FromUTF8(path.string()));
    }
}
