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

    // A stretch of `n` voxels with `components` interleaved components, all in
    // the region, in order; `running` holds one entry per component.
    static void AddRun(XRunningVoxelStats* running, const T* voxels, SInt32 n, UInt32 components) {
        if (components == 1) {
            if constexpr (std::is_integral_v<T>) {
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
