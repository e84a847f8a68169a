/*
 * Prepares libtiff once per process: the global handlers are cleared, and a tag extender is
 * installed that merges ImageJ's two metadata tags and then calls whatever extender was registered
 * before it. Each handle opens its file with per-file options that send errors to CollectError,
 * drop warnings and cap libtiff's single allocations. Errors gather in itsErrors and are appended
 * to the exception text by Fail, which also reports failures of the constructor.
 */
#include "XTiffHandle.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "XException.h"

namespace {
// libtiff's single largest allocation for one file (tag arrays, strip buffers).
constexpr tmsize_t kMaxLibTiffAllocation = tmsize_t(1) << 31;

// Both tags have a variable count with a 32-bit count (TIFF_VARIABLE2): byte counts as LONG, and
// the metadata itself as BYTE.
const TIFFFieldInfo kImageJFields[] = {
    {XTiffHandle::kImageJMetadataByteCounts, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_LONG, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("IJMetadataByteCounts")},
    {XTiffHandle::kImageJMetadata, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_BYTE, FIELD_CUSTOM, 1, 1,
     const_cast<char*>("IJMetadata")},
};

// The extender that was installed before this one, kept so it still runs for every file.
TIFFExtendProc ourParentExtender = nullptr;

void ExtendTags(TIFF* tiff) {
    TIFFMergeFieldInfo(tiff, kImageJFields, sizeof kImageJFields / sizeof kImageJFields[0]);
    if (ourParentExtender) ourParentExtender(tiff);
}

// Once per process: libtiff's own handlers stay silent (messages reach the
// handle's collector instead) and the ImageJ tags are known to every file.
void SetUpLibTiff() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        ourParentExtender = TIFFSetTagExtender(ExtendTags);
    });
}
}  // namespace

XTiffHandle::XTiffHandle(const std::filesystem::path& path, const char* mode) : itsPath(path) {
    SetUpLibTiff();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, &XTiffHandle::CollectError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &XTiffHandle::IgnoreWarning, this);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibTiffAllocation);
    itsTiff = TIFFOpenExt(path.c_str(), mode, options);
    TIFFOpenOptionsFree(options);
    if (!itsTiff) {
        std::error_code ec;
        // Fail never returns, so the first matching case decides. A missing file in read mode
        // comes first, then any failed write mode (kErrFile), and otherwise the file is not a
        // TIFF.
        if (mode[0] == 'r' && !std::filesystem::exists(path, ec)) Fail("the file does not exist");
        if (mode[0] != 'r') Fail("the file cannot be created", kErrFile);
        Fail("not a readable TIFF file");
    }
}

XTiffHandle::~XTiffHandle() {
    if (itsTiff) TIFFClose(itsTiff);
}

bool XTiffHandle::Close() {
    // A second Close does nothing and reports the same error state as the first.
    if (!itsTiff) return !HasErrors();
    TIFFClose(itsTiff);
    itsTiff = nullptr;
    return !HasErrors();
}

void XTiffHandle::Fail(const XString& why, SInt32 number) const {
    XString detail = XString::FromUTF8(itsPath.string()) + ": " + why;
    if (!itsErrors.empty()) detail += " (" + XString::FromUTF8(itsErrors) + ")";
    throw XException(number, detail);
}

int XTiffHandle::CollectError(TIFF*, void* self, const char* module, const char* format, va_list args) {
    auto* handle = static_cast<XTiffHandle*>(self);
    char message[512];
    // Each message is cut to 511 characters.
    std::vsnprintf(message, sizeof message, format, args);
    // Keep the first messages; a damaged file can produce thousands.
    if (handle->itsErrors.size() < 600) {
        if (!handle->itsErrors.empty()) handle->itsErrors += "; ";
        if (module && *module) handle->itsErrors += std::string(module) + ": ";
        handle->itsErrors += message;
    }
    return 1;
}
