/*
 * Writes append to the owned buffer. Reads copy from itsData, which points either into that buffer
 * or at borrowed bytes.
 */
#include "XMemoryStream.h"

#include <cstring>

void XMemoryStream::WriteBytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const UInt8*>(data);
    itsBuffer.insert(itsBuffer.end(), bytes, bytes + size);
    // Inserting may reallocate, so the read pointer and size are refreshed after every write.
    itsData = itsBuffer.data();
    itsSize = itsBuffer.size();
}

void XMemoryStream::ReadBytes(void* data, size_t size) {
    if (size > itsSize - itsPosition) Require(size);  // throws, saying how short the stream is
    if (size) std::memcpy(data, itsData + itsPosition, size);
    itsPosition += size;
}
