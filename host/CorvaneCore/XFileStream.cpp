/*
 * Wraps a C FILE and tracks size and position itself, so GetRemaining needs no system call. A read
 * stream learns its size once by seeking to the end; a write stream's size grows with each write.
 * Every failure throws XException naming the path.
 */
#include "XFileStream.h"

#include "XException.h"

XFileStream::XFileStream(const std::filesystem::path& path, Mode mode) : itsPath(path) {
    itsFile = std::fopen(path.c_str(), mode == Mode::kRead ? "rb" : "wb");
    if (!itsFile) throw XException(kErrFile, XString::FromUTF8(path.string()));
    if (mode == Mode::kRead) {
        std::fseek(itsFile, 0, SEEK_END);
        long size = std::ftell(itsFile);
        std::fseek(itsFile, 0, SEEK_SET);
        // A failed ftell answers -1, which counts as an empty file instead of becoming a huge
        // unsigned size.
        itsSize = size > 0 ? static_cast<UInt64>(size) : 0;
    }
}

XFileStream::~XFileStream() {
    if (itsFile) std::fclose(itsFile);
}

void XFileStream::Close() {
    if (!itsFile) return;
    bool failed = std::fflush(itsFile) != 0 || std::ferror(itsFile);
    // fclose runs even after a failed flush, and itsFile is nulled before the throw, so the
    // destructor does not close the file a second time.
    failed = (std::fclose(itsFile) != 0) || failed;
    itsFile = nullptr;
    if (failed) throw XException(kErrFile, XString::FromUTF8(itsPath.string()));
}

void XFileStream::WriteBytes(const void* data, size_t size) {
    if (std::fwrite(data, 1, size, itsFile) != size) throw XException(kErrFile, XString::FromUTF8(itsPath.string()));
    itsPosition += size;
    if (itsPosition > itsSize) itsSize = itsPosition;
}

void XFileStream::ReadBytes(void* data, size_t size) {
    Require(size);
    // A short fread after Require means the file gave fewer bytes than its recorded size, so it is
    // reported as damaged data.
    if (std::fread(data, 1, size, itsFile) != size)
        throw XException(kErrStreamCorrupt, XString::FromUTF8(itsPath.string()));
    itsPosition += size;
}
