#pragma once
// Running minimum, maximum, sum and count of voxel values, added run by run.
// Both the per-region statistics tool and the all-labels pass add through
// these functions, so a region's values are the same bit for bit whichever
// of the two computed them: integer sums are exact, and floating-point
// voxels are added one by one in the order they are given.
#include <algorithm>
#include <limits>
#include <type_traits>
#include <vector>

#include "XTypes.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

template <class T>
struct XRunningVoxelStats {
    // Sums are exact for integer voxels.
    using Accumulator = std::conditional_t<std::is_floating_point_v<T>, double, UInt64>;

    T min = std::numeric_limits<T>::max();
    T max = std::numeric_limits<T>::lowest();
    Accumulator sum = 0;
    UInt64 count = 0;

    void Add(T v) {
        min = std::min(min, v), max = std::max(max, v);
        sum += v;
        ++count;
    }

    // A stretch of single-component integer voxels, all in the region. Narrow
    // partial sums let the compiler turn it into vector code; integer sums are
    // exact, so the result is that of adding the voxels one by one.
    void AddIntegerRun(const T* __restrict voxels, SInt32 n) {
        static_assert(std::is_integral_v<T>);
        // Sums of up to 65536 voxels of 8 or 16 bits fit 32 bits.
        using Partial = std::conditional_t<(sizeof(T) <= 2), UInt32, UInt64>;
        constexpr SInt32 kChunk = sizeof(T) <= 2 ? 65536 : 1 << 30;
        T lo = min, hi = max;
        if (n < 32) {
            // Most runs of an object's row are short: a plain loop, without vector set-up.
            UInt64 partial = 0;
            for (SInt32 x = 0; x < n; ++x) {
                const T v = voxels[x];
                partial += v;
                lo = v < lo ? v : lo;
                hi = v > hi ? v : hi;
            }
            sum += partial, count += UInt64(n);
            min = lo, max = hi;
            return;
        }
        for (SInt32 start = 0; start < n;) {
            const SInt32 end = n - start > kChunk ? start + kChunk : n;
            Partial partial = 0;
            for (SInt32 x = start; x < end; ++x) {
                const T v = voxels[x];
                partial += v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            sum += partial;
            start = end;
        }
        count += UInt64(n);
        min = lo, max = hi;
    }

#ifdef __SSE2__
    // A short stretch of 16-bit voxels, eight at a time, the last eight
    // reaching past the stretch (their extra lanes count for nothing): a
    // step or four per run instead of a loop of unknown length, whose end
    // the processor keeps mispredicting. 8 * ceil(n / 8) voxels must be readable.
    void AddShortRun16(const UInt16* voxels, SInt32 n) {
        static_assert(sizeof(T) == 2 && std::is_integral_v<T>);
        // Unsigned order through signed compares: the top bit flipped.
        const __m128i flip = _mm_set1_epi16(short(0x8000)), zero = _mm_setzero_si128();
        __m128i lo = _mm_set1_epi16(0x7FFF), hi = flip, sum = zero;
        for (SInt32 i = 0; i < n; i += 8) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(voxels + i));
            __m128i forMin = v;
            if (n - i < 8) {
                // Lanes past the end: 0 for the sum and the maximum, 0xFFFF for the minimum.
                const __m128i lanes = _mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0);
                const __m128i past = _mm_cmpgt_epi16(lanes, _mm_set1_epi16(short(n - i - 1)));
                v = _mm_andnot_si128(past, v);
                forMin = _mm_or_si128(v, past);
            }
            lo = _mm_min_epi16(lo, _mm_xor_si128(forMin, flip));
            hi = _mm_max_epi16(hi, _mm_xor_si128(v, flip));
            sum = _mm_add_epi32(sum, _mm_add_epi32(_mm_unpacklo_epi16(v, zero), _mm_unpackhi_epi16(v, zero)));
        }
        lo = _mm_min_epi16(lo, _mm_srli_si128(lo, 8)), hi = _mm_max_epi16(hi, _mm_srli_si128(hi, 8));
        lo = _mm_min_epi16(lo, _mm_srli_si128(lo, 4)), hi = _mm_max_epi16(hi, _mm_srli_si128(hi, 4));
        lo = _mm_min_epi16(lo, _mm_srli_si128(lo, 2)), hi = _mm_max_epi16(hi, _mm_srli_si128(hi, 2));
        sum = _mm_add_epi32(sum, _mm_srli_si128(sum, 8));
        sum = _mm_add_epi32(sum, _mm_srli_si128(sum, 4));
        const T runMin = T(UInt16(_mm_cvtsi128_si32(lo)) ^ 0x8000), runMax = T(UInt16(_mm_cvtsi128_si32(hi)) ^ 0x8000);
        min = std::min(min, runMin), max = std::max(max, runMax);
        this->sum += UInt32(_mm_cvtsi128_si32(sum));
        count += UInt64(n);
    }
#endif

    // A stretch of `n` voxels with `components` interleaved components, all in
    // the region, in order; `running` holds one entry per component.
    // `readable` voxels (at least n) may be read from `voxels`.
    static void AddRun(XRunningVoxelStats* running, const T* voxels, SInt32 n, UInt32 components, SInt32 readable = 0) {
        if (components == 1) {
            if constexpr (std::is_integral_v<T>) {
#ifdef __SSE2__
                if constexpr (sizeof(T) == 2) {
                    if (n < 32 && readable >= ((n + 7) & ~7)) {
                        running[0].AddShortRun16(voxels, n);
                        return;
                    }
                }
#endif
                running[0].AddIntegerRun(voxels, n);
            } else {
                for (SInt32 x = 0; x < n; ++x) running[0].Add(voxels[x]);
            }
            return;
        }
        for (SInt32 x = 0; x < n; ++x, voxels += components)
            for (UInt32 c = 0; c < components; ++c) running[c].Add(voxels[c]);
    }
};
