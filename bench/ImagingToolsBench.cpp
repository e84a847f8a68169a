// The image tools measuring leans on, over a slab of the reference dataset
// (32 x 512 x 512 voxels, about 2,500 rotated ellipsoids, a fifth of them
// rods): scanning a label image into regions, the statistics tool on both
// channels (object by object, and taken during the scan in one pass),
// centroids, connected components, and the skeleton's thinning and path
// search. Each benchmark covers every object and reports the time per object.
#include <benchmark/benchmark.h>

#include <vector>

#include "X3DConnectedComponentsTool.h"
#include "XBenchDataGenerator.h"
#include "XLabelScanner.h"
#include "XLabelStatsPass.h"
#include "XPathFinder.h"
#include "XRegionLengthMemntStgy.h"
#include "XVolumeStatsTool.h"

namespace {
const XBenchDataGenerator& Data() {
    static const XBenchDataGenerator data = [] {
        XBenchDataGenerator::Options o;
        o.itsWidth = 512, o.itsHeight = 512, o.itsDepth = 32;
        o.itsObjectCount = 2500, o.itsSpotCount = 5000;
        return XBenchDataGenerator(o);
    }();
    return data;
}

const std::vector<XLabelScanner::LabelRegion>& Objects() {
    static const std::vector<XLabelScanner::LabelRegion> objects = XLabelScanner::ScanLabels(Data().GetLabels());
    return objects;
}

void PerObject(benchmark::State& state) {
    const double objects = double(Objects().size());
    state.SetItemsProcessed(SInt64(state.iterations() * Objects().size()));
    state.counters["per_object"] =
        benchmark::Counter(objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScanLabels(benchmark::State& state) {
    Objects();  // made before the timing
    for (auto _ : state) benchmark::DoNotOptimize(XLabelScanner::ScanLabels(Data().GetLabels()).size());
    PerObject(state);
    state.SetBytesProcessed(SInt64(state.iterations() * Data().GetLabels().GetBounds().GetVolume() * 2));
}
BENCHMARK(BM_ScanLabels)->Unit(benchmark::kMillisecond);

// Both channels' statistics of every object, summed so that none is optimised away.
template <typename Regions>
double SumOfMeansTwoChannels(const Regions& objects) {
    double total = 0;
    for (const auto& object : objects)
        for (const XVolume* channel : {&Data().GetNuclei(), &Data().GetSpotsChannel()}) {
            XVolumeStatsTool tool(0);
            tool.ApplyTool(*channel, object.itsRegion);
            total += tool.GetMean(1);
        }
    return total;
}

void BM_StatisticsTwoChannels(benchmark::State& state) {
    Objects();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SumOfMeansTwoChannels(Objects()));
    }
    PerObject(state);
}
BENCHMARK(BM_StatisticsTwoChannels)->Unit(benchmark::kMillisecond);

// The scan and both channels' statistics of every label in one pass, then
// every object's statistics answered from it: the two benchmarks above, fused.
void BM_ScanWithStatisticsTwoChannels(benchmark::State& state) {
    Objects();
    auto view = [](const XVolume& v) {
        return std::make_unique<XVolume>(v.GetBounds(), v.GetType(), v.GetComponentCount(), v.GetOwnerHandle(),
                                         v.GetBase(), v.GetRowStride(), v.GetPlaneStride());
    };
    for (auto _ : state) {
        std::vector<std::unique_ptr<XVolume>> channels;
        channels.push_back(view(Data().GetNuclei()));
        channels.push_back(view(Data().GetSpotsChannel()));
        const XLabelStatsPass pass(Data().GetLabels(), std::move(channels));
        benchmark::DoNotOptimize(SumOfMeansTwoChannels(pass.GetRegions()));
    }
    PerObject(state);
}
BENCHMARK(BM_ScanWithStatisticsTwoChannels)->Unit(benchmark::kMillisecond);

void BM_Centroid(benchmark::State& state) {
    Objects();
    for (auto _ : state) {
        float total = 0;
        for (const auto& object : Objects()) {
            X3DPointF centroid, calibrated;
            object.itsRegion.CalculateCentroid({0.2f, 0.2f, 0.5f}, centroid, calibrated);
            total += centroid.x;
        }
        benchmark::DoNotOptimize(total);
    }
    PerObject(state);
}
BENCHMARK(BM_Centroid)->Unit(benchmark::kMillisecond);

void BM_ConnectedComponents(benchmark::State& state) {
    Objects();
    for (auto _ : state) {
        UInt32 total = 0;
        for (const auto& object : Objects()) total += X3DConnectedComponentsTool().ApplyTool(object.itsRegion);
        benchmark::DoNotOptimize(total);
    }
    PerObject(state);
}
BENCHMARK(BM_ConnectedComponents)->Unit(benchmark::kMillisecond);

// The objects' masks grown by a clear voxel on every side, as the skeleton takes them.
const std::vector<XMaskVolume>& GrownMasks() {
    static const std::vector<XMaskVolume> masks = [] {
        std::vector<XMaskVolume> grown;
        for (const auto& object : Objects()) {
            X3DRect box = object.itsRegion.GetBounds();
            box.Grow(1, 1, 1);
            grown.emplace_back(box, 0);
            grown.back().CopyIn(object.itsRegion.MakeMask());
        }
        return grown;
    }();
    return masks;
}

void BM_Thinning(benchmark::State& state) {
    GrownMasks();
    for (auto _ : state)
        for (const XMaskVolume& mask : GrownMasks()) {
            XMaskVolume skeleton = mask;
            ThinToSkeleton(skeleton);
            benchmark::DoNotOptimize(skeleton.GetData());
        }
    PerObject(state);
}
BENCHMARK(BM_Thinning)->Unit(benchmark::kMillisecond);

void BM_ExtendAndFindLength(benchmark::State& state) {
    std::vector<XMaskVolume> skeletons;
    for (const XMaskVolume& mask : GrownMasks()) {
        skeletons.push_back(mask);
        ThinToSkeleton(skeletons.back());
    }
    for (auto _ : state) {
        double total = 0;
        for (size_t i = 0; i < skeletons.size(); ++i) {
            XMaskVolume skeleton = skeletons[i];
            ExtendEndPoints(skeleton, GrownMasks()[i]);
            total += XPathFinder().FindLength(skeleton, 0.2, 0.2, 0.5).first;
        }
        benchmark::DoNotOptimize(total);
    }
    PerObject(state);
}
BENCHMARK(BM_ExtendAndFindLength)->Unit(benchmark::kMillisecond);
}  // namespace
