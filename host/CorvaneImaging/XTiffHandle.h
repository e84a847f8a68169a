#pragma once
// An open libtiff file (inside CorvaneImaging only). libtiff's messages are
// collected here instead of going to stderr, so that a failure can name them
// in its exception. The handle closes the file when it goes.
#include <filesystem>
#include <string>
#include <tiffio.h>

#include "XException.h"

class XTiffHandle {
public:
    // Opens with a libtiff mode ("r", "w", "w8" ...); XException(kErrImageFile) naming the path when it fails.
    XTiffHandle(const std::filesystem::path& path, const char* mode);
    ~XTiffHandle();
    XTiffHandle(const XTiffHandle&) = delete;
    XTiffHandle& operator=(const XTiffHandle&) = delete;

    TIFF* Get() const { return itsTiff; }
    const std::filesystem::path& GetPath() const { return itsPath; }

    // libtiff's error messages since the last ClearErrors.
    bool HasErrors() const { return !itsErrors.empty(); }
    void ClearErrors() { itsErrors.clear(); }
    // XException(number): "<path>: <why>", with libtiff's messages when it gave any.
    // Reading fails with kErrImageFile, writing with kErrFile.
    [[noreturn]] void Fail(const XString& why, SInt32 number = kErrImageFile) const;
    // Closes the file (writers: flushes it); false when libtiff reported an error.
    bool Close();

    // The tags this program reads and writes beyond libtiff's own (ImageJ's metadata).
    static constexpr ttag_t kImageJMetadataByteCounts = 50838;
    static constexpr ttag_t kImageJMetadata = 50839;

private:
    static int CollectError(TIFF*, void* self, const char* module, const char* format, va_list args);
    static int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

    TIFF* itsTiff = nullptr;
    std::filesystem::path itsPath;
    std::string itsErrors;
};
