// Finding the candidate pairs of 10,000 boxes against 20,000: every pair
// through the box pretest, against the box index that keeps the same pairs.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "XBoxCandidateIndex.h"

namespace {
// Small boxes (5 to 11 voxels wide) scattered over 2000 x 2000 x 40.
std::vector<X3DRect> ScatteredBoxes(size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<SInt32> xy(0, 1990), z(0, 30), size(5, 11);
    std::vector<X3DRect> boxes;
    for (size_t i = 0; i < count; ++i) {
        const SInt32 x = xy(random), y = xy(random), f = z(random), s = size(random);
        boxes.emplace_back(x, y, f, x + s, y + s, f + s);
    }
    return boxes;
}
const std::vector<X3DRect> kOne = ScatteredBoxes(10000, 1), kTwo = ScatteredBoxes(20000, 2);
}  // namespace

static void BM_PairsByFullScan(benchmark::State& state) {
    for (auto _ : state) {
        size_t pairs = 0;
        for (const X3DRect& a : kOne)
            for (const X3DRect& b : kTwo) pairs += XBoxCandidateIndex::BoxesMayMeet(a, b);
        benchmark::DoNotOptimize(pairs);
    }
}
BENCHMARK(BM_PairsByFullScan)->Unit(benchmark::kMillisecond);

static void BM_PairsByIndex(benchmark::State& state) {
    std::vector<UInt32> candidates;
    for (auto _ : state) {
        XBoxCandidateIndex index(kTwo);
        size_t pairs = 0;
        for (const X3DRect& a : kOne) {
            index.FindCandidates(a, candidates);
            pairs += candidates.size();
        }
        benchmark::DoNotOptimize(pairs);
    }
}
BENCHMARK(BM_PairsByIndex)->Unit(benchmark::kMillisecond);
