#pragma once
// A stream over bytes in memory: written into its own buffer, or read from
// its own buffer or from bytes owned elsewhere that outlive it.
#include <vector>

#include "XStream.h"

class XMemoryStream : public XStream {
public:
    XMemoryStream() = default;
    explicit XMemoryStream(std::vector<UInt8> bytes) : itsBuffer(std::move(bytes)) {
        itsData = itsBuffer.data();
        itsSize = itsBuffer.size();
    }
    // Reads `size` bytes at `data` without copying them.
    XMemoryStream(const void* data, size_t size)
        : itsData(static_cast<const UInt8*>(data)), itsSize(size) {}

    const std::vector<UInt8>& GetBuffer() const { return itsBuffer; }
    std::vector<UInt8> TakeBuffer() { return std::move(itsBuffer); }
    void Rewind() { itsPosition = 0; }

    UInt64 GetRemaining() const override { return itsSize - itsPosition; }
    UInt64 GetPosition() const override { return itsPosition; }

protected:
    void WriteBytes(const void* data, size_t size) override;
    void ReadBytes(void* data, size_t size) override;

private:
    std::vector<UInt8> itsBuffer;
    const UInt8* itsData = nullptr;
    size_t itsSize = 0;
    size_t itsPosition = 0;
};
