// Costs of the voxel strategies over a realistic population: 300 ellipsoid
// regions with semi-axes of 3 to 12 voxels in a 256 x 256 x 64 two-channel
// dataset. Each benchmark measures the whole population per iteration and
// reports the time per object.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "TestDataset.h"
#include "TestRegions.h"
#include "XPathFinder.h"
#include "XProgress.h"
#include "XRegionLengthMemntStgy.h"
#include "XRegionMeasurementObject.h"
#include "XRegionStatsMemntStgy.h"
#include "XSurfaceAreaMemntStgy.h"

namespace {
// Population centres keep 13 voxels from the x and y walls: with semi-axes of at most 12, 13 - 12
// = 1 and 242 + 12 = 254 < 256, and in z, 50 + 12 = 62 < 64.
const X3DRect kDatasetBounds(0, 0, 0, 256, 256, 64);

// Built once from a fixed seed, so each run measures the same 300 ellipsoids; each one draws its
// three semi-axes before its centre.
const std::vector<X3DRegion>& Population() {
    static const std::vector<X3DRegion> regions = [] {
        std::mt19937 random(20240611);
        std::uniform_real_distribution<double> radius(3.0, 12.0);
        std::uniform_int_distribution<SInt32> x(13, 242), y(13, 242), z(13, 50);
        std::vector<X3DRegion> population;
        for (int i = 0; i < 300; ++i) {
            const double rx = radius(random), ry = radius(random), rz = radius(random);
            population.push_back(MakeEllipsoid(x(random), y(random), z(random), rx, ry, rz));
        }
        return population;
    }();
    return regions;
}

// Built on first use: fills the two volumes GetStoredVolume(1, c) returns from seed 7 with values
// masked to 0..4095, over all 256 x 256 x 64 = 4,194,304 voxels of each.
TestDataset& Dataset() {
    static TestDataset* dataset = [] {
        auto* d = new TestDataset(kDatasetBounds, 2);
        d->SetCalibration(0.2, 0.2, 0.5);
        std::mt19937 random(7);
        for (UInt32 c = 1; c <= 2; ++c) {
            XVolume* volume = d->GetStoredVolume(1, c);
            UInt16* voxels = reinterpret_cast<UInt16*>(volume->GetMutableBase());
            for (UInt64 i = 0; i < kDatasetBounds.GetVolume(); ++i) voxels[i] = UInt16(random() & 0xFFF);
        }
        return d;
    }();
    return *dataset;
}

// per_object is the object count as a rate over time, inverted, so it reads as seconds per object;
// voxels_per_object is the mean region size.
void ReportPerObject(benchmark::State& state, double voxels) {
    const double objects = double(Population().size());
    state.SetItemsProcessed(SInt64(state.iterations() * Population().size()));
    state.counters["per_object"] =
        benchmark::Counter(objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["voxels_per_object"] = voxels / objects;
}

double PopulationVoxels() {
    double voxels = 0;
    for (const X3DRegion& region : Population()) voxels += region.GetVolume();
    return voxels;
}

void BM_SurfaceArea(benchmark::State& state) {
    XProgressDisabler quiet;
    const auto& population = Population();
    for (auto _ : state) {
        double total = 0;
        // The calibration matches the dataset's, 0.2 x 0.2 x 0.5.
        for (const X3DRegion& region : population) total += CalculateSurfaceArea(region, 0.2, 0.2, 0.5).second;
        benchmark::DoNotOptimize(total);
    }
    ReportPerObject(state, PopulationVoxels());
}
BENCHMARK(BM_SurfaceArea)->Unit(benchmark::kMillisecond);

// The objects are made outside the loop; each iteration measures the same 300 again.
void BM_SkeletalLength(benchmark::State& state) {
    XProgressDisabler quiet;
    std::vector<XRegionMeasurementObject> objects;
    SInt32 id = 1;
    for (const X3DRegion& region : Population()) objects.emplace_back(id++, "Region", region);
    const XMeasurementContext context(&Dataset(), 1);
    XRegionLengthMemntStgy strategy;
    for (auto _ : state)
        for (XRegionMeasurementObject& object : objects) strategy.Measure(object, context);
    ReportPerObject(state, PopulationVoxels());
}
BENCHMARK(BM_SkeletalLength)->Unit(benchmark::kMillisecond);

// The skeleton pieces alone: thinning, end-point extension and the walk.
void BM_ThinAndWalk(benchmark::State& state) {
    // Each mask is the region copied into a box one voxel larger on every side, so the region has
    // an empty border.
    std::vector<XMaskVolume> grown;
    for (const X3DRegion& region : Population()) {
        X3DRect bounds = region.GetBounds();
        bounds.Grow(1, 1, 1);
        grown.emplace_back(bounds, 0);
        grown.back().CopyIn(region.MakeMask());
    }
    for (auto _ : state) {
        double total = 0;
        for (const XMaskVolume& mask : grown) {
            // The copy is what gets thinned, so mask stays whole for ExtendEndPoints and for the
            // next iteration.
            XMaskVolume skeleton = mask;
            ThinToSkeleton(skeleton);
            ExtendEndPoints(skeleton, mask);
            total += XPathFinder().FindLength(skeleton, 0.2, 0.2, 0.5).first;
        }
        benchmark::DoNotOptimize(total);
    }
    ReportPerObject(state, PopulationVoxels());
}
BENCHMARK(BM_ThinAndWalk)->Unit(benchmark::kMillisecond);

// The same setup as BM_SkeletalLength, with the region statistics strategy instead.
void BM_RegionStatistics(benchmark::State& state) {
    XProgressDisabler quiet;
    std::vector<XRegionMeasurementObject> objects;
    SInt32 id = 1;
    for (const X3DRegion& region : Population()) objects.emplace_back(id++, "Region", region);
    const XMeasurementContext context(&Dataset(), 1);
    XRegionStatsMemntStgy strategy;
    for (auto _ : state)
        for (XRegionMeasurementObject& object : objects) strategy.Measure(object, context);
    ReportPerObject(state, PopulationVoxels());
}
BENCHMARK(BM_RegionStatistics)->Unit(benchmark::kMillisecond);
}  // namespace
