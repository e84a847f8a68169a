#pragma once
// Runs of set bytes in a row of a byte mask (a byte is set when it is not 0),
// found eight bytes at a time: walking a row costs a step per word and per
// run, not per byte. Region masks are mostly long stretches of set and clear
// bytes, so the tools that read them go run by run.
#include <bit>
#include <cstring>

#include "XTypes.h"

namespace XMaskRuns {
inline UInt64 LoadWord(const UInt8* p) {
    UInt64 word;
    std::memcpy(&word, p, sizeof(word));
    return word;
}

// The first x from `x` on whose byte is set; `width` when there is none.
template <class Index>
inline Index NextSet(const UInt8* row, Index x, Index width) {
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 8 <= width; x += 8)
            if (const UInt64 word = LoadWord(row + x)) return x + Index(std::countr_zero(word) / 8);
    }
    while (x < width && !row[x]) ++x;
    return x;
}

// The first x from `x` on whose byte is clear; `width` when there is none.
template <class Index>
inline Index NextClear(const UInt8* row, Index x, Index width) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr UInt64 kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
        for (; x + 8 <= width; x += 8) {
            // The high bit of each zero byte; the lowest one marked is the first zero byte.
            const UInt64 word = LoadWord(row + x);
            if (const UInt64 zeros = (word - kOnes) & ~word & kHighs) return x + Index(std::countr_zero(zeros) / 8);
        }
    }
    while (x < width && row[x]) ++x;
    return x;
}

// Sets n bytes to 255. Runs of a mask are mostly short: one or two word
// stores (which may overlap) instead of a call.
inline void SetBytes(UInt8* p, size_t n) {
    constexpr UInt64 kAllSet = ~UInt64(0);
    if (n >= 8 && n <= 16) {
        std::memcpy(p, &kAllSet, 8);
        std::memcpy(p + n - 8, &kAllSet, 8);
    } else if (n < 8) {
        for (size_t i = 0; i < n; ++i) p[i] = 255;
    } else {
        std::memset(p, 255, n);
    }
}

// Calls visit(start, end) for each run start <= x < end of set bytes, left to right.
template <class Visit>
inline void ForEachRun(const UInt8* row, SInt32 width, Visit&& visit) {
    for (SInt32 x = NextSet<SInt32>(row, 0, width); x < width; x = NextSet(row, x, width)) {
        const SInt32 end = NextClear(row, x, width);
        visit(x, end);
        x = end;
    }
}
}  // namespace XMaskRuns
