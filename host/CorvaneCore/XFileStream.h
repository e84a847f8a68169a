#pragma once
// A stream over a file, opened for reading or for writing (truncating).
#include <cstdio>
#include <filesystem>

#include "XStream.h"

class XFileStream : public XStream {
public:
    enum class Mode { kRead, kWrite };
    XFileStream(const std::filesystem::path& path, Mode mode);
    ~XFileStream() override;
    XFileStream(const XFileStream&) = delete;
    XFileStream& operator=(const XFileStream&) = delete;

    // Flushes and closes; throws when the data could not be written.
    void Close();

    UInt64 GetRemaining() const override { return itsSize - itsPosition; }
    UInt64 GetPosition() const override { return itsPosition; }

protected:
    void WriteBytes(const void* data, size_t size) override;
    void ReadBytes(void* data, size_t size) override;

private:
    std::FILE* itsFile = nullptr;
    std::filesystem::path itsPath;
    UInt64 itsSize = 0;
    UInt64 itsPosition = 0;
};
