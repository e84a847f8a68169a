// The pair tests of session arithmetic on ball-shaped regions of growing size.
#include <benchmark/benchmark.h>

#include <vector>

#include "XLayoutForVolumeTool.h"
#include "XRegionVoxelTests.h"

namespace {
// A ball of the given radius centred at (cx, cy, cz).
X3DRegion Ball(SInt32 cx, SInt32 cy, SInt32 cz, SInt32 radius) {
    X3DRect box(cx - radius, cy - radius, cz - radius, cx + radius + 1, cy + radius + 1, cz + radius + 1);
    const SInt32 side = 2 * radius + 1;
    std::vector<UInt8> mask(size_t(side) * side * side);
    size_t i = 0;
    for (SInt32 z = -radius; z <= radius; ++z)
        for (SInt32 y = -radius; y <= radius; ++y)
            for (SInt32 x = -radius; x <= radius; ++x) mask[i++] = x * x + y * y + z * z <= radius * radius ? 255 : 0;
    return X3DRegion(box, mask.data());
}
}  // namespace

// Two balls whose boxes overlap by half but whose voxels meet nowhere near the
// walk's start: the test reads most of the common box.
static void BM_RegionsTouch(benchmark::State& state) {
    const SInt32 r = SInt32(state.range(0));
    const X3DRegion a = Ball(0, 0, 0, r), b = Ball(r, r, r, r);
    for (auto _ : state) benchmark::DoNotOptimize(XRegionVoxelTests::RegionsTouch(a, b));
    state.SetItemsProcessed(state.iterations() * a.GetBounds().Intersection(b.GetBounds()).GetVolume());
}
BENCHMARK(BM_RegionsTouch)->Arg(8)->Arg(32)->Arg(64);

// Balls whose boxes meet but whose voxels do not: the whole common box is read.
static void BM_RegionsTouchApart(benchmark::State& state) {
    const SInt32 r = SInt32(state.range(0));
    const X3DRegion a = Ball(0, 0, 0, r), b = Ball(2 * r - 1, 2 * r - 1, 0, r);
    for (auto _ : state) benchmark::DoNotOptimize(XRegionVoxelTests::RegionsTouch(a, b));
}
BENCHMARK(BM_RegionsTouchApart)->Arg(8)->Arg(32)->Arg(64);

static void BM_RegionsTouchCollectingOverlap(benchmark::State& state) {
    const SInt32 r = SInt32(state.range(0));
    const X3DRegion a = Ball(0, 0, 0, r), b = Ball(r, 0, 0, r);
    for (auto _ : state) {
        XRegionBufferList overlaps;
        benchmark::DoNotOptimize(XRegionVoxelTests::RegionsTouchCollectingOverlap(a, b, overlaps));
    }
}
BENCHMARK(BM_RegionsTouchCollectingOverlap)->Arg(8)->Arg(32)->Arg(64);

// A small ball inside a large one: the whole inner mask is read.
static void BM_RegionContains(benchmark::State& state) {
    const SInt32 r = SInt32(state.range(0));
    const X3DRegion container = Ball(0, 0, 0, r), inner = Ball(r / 4, 0, 0, r / 2);
    for (auto _ : state) benchmark::DoNotOptimize(XRegionVoxelTests::RegionContains(container, inner));
    state.SetItemsProcessed(state.iterations() * inner.GetBounds().GetVolume());
}
BENCHMARK(BM_RegionContains)->Arg(8)->Arg(32)->Arg(64);

static void BM_SubtractRegionFromMask(benchmark::State& state) {
    const SInt32 r = SInt32(state.range(0));
    const X3DRegion from = Ball(0, 0, 0, r), cut = Ball(r / 2, 0, 0, r);
    const XMaskVolume original = from.MakeMask();
    for (auto _ : state) {
        state.PauseTiming();
        XMaskVolume working = original;
        const auto layout = XLayoutForVolumeTool::GetLayoutForVolume(working);
        state.ResumeTiming();
        benchmark::DoNotOptimize(XRegionVoxelTests::SubtractRegionFromMask(cut, layout));
    }
}
BENCHMARK(BM_SubtractRegionFromMask)->Arg(8)->Arg(32)->Arg(64);
