// The image tools on wide rows: they pass background and walk masks many
// bytes at a time, so these cases make rows long enough for their word and
// vector paths, with runs ending on every byte position, the last voxel of a
// row and of the image set, and mask bytes of any non-zero value. Each tool
// is compared with a plain voxel-by-voxel evaluation.
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <vector>

#include "X3DConnectedComponentsTool.h"
#include "X3DRegion.h"
#include "XLabelScanner.h"
#include "XMaskRuns.h"
#include "XVolumeStatsTool.h"

namespace {
// Mask bytes count as set whatever their non-zero value.
constexpr UInt8 kSetBytes[] = {1, 2, 0x7F, 0x80, 0x81, 0xFE, 0xFF};

// A random mask over `box` of runs of random lengths (1 to `longest`), set with `density`.
std::vector<UInt8> RandomRunMask(const X3DRect& box, std::mt19937& random, int longest, double density) {
    // The mask is zero-filled and indexed with x fastest, then y, then z, as the walks below read
    // it; runs ignore row ends and so wrap from one row into the next.
    std::vector<UInt8> mask(box.GetVolume(), 0);
    std::uniform_int_distribution<int> length(1, longest);
    std::uniform_real_distribution<double> unit(0, 1);
    for (size_t i = 0; i < mask.size();) {
        // The last run is clipped to the mask's end: with 10 bytes, i at 8 and a drawn length of
        // 5, only 2 bytes are written.
        const size_t n = std::min(mask.size() - i, size_t(length(random)));
        const bool set = unit(random) < density;
        // Each set byte is drawn separately from kSetBytes, so one run mixes values such as 1,
        // 0x80 and 0xFF that a tool must all treat as set.
        for (size_t k = 0; k < n; ++k, ++i) mask[i] = set ? kSetBytes[random() % std::size(kSetBytes)] : 0;
    }
    return mask;
}

// One-row masks of 1 to 90 bytes are checked against a plain scan, both for whole runs and for the
// next set and next clear byte from every start.
TEST(MaskRuns, FindEverySetAndClearByteOfLongRows) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 200; ++trial) {
        const SInt32 width = 1 + SInt32(random() % 90);
        const X3DRect box(0, 0, 0, width, 1, 1);
        // The longest run cycles from 1 to 20 with the trial, so short and long runs both reach
        // the row's end.
        const std::vector<UInt8> row = RandomRunMask(box, random, 1 + trial % 20, 0.5);
        std::vector<std::pair<SInt32, SInt32>> runs, expected;
        // Runs are half-open pairs: a run of set bytes at 3, 4 and 5 is reported as (3, 6).
        XMaskRuns::ForEachRun(row.data(), width, [&](SInt32 start, SInt32 end) { runs.emplace_back(start, end); });
        for (SInt32 x = 0; x < width;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const SInt32 start = x;
            while (x < width && row[x]) ++x;
            expected.emplace_back(start, x);
        }
        ASSERT_EQ(runs, expected) << "trial " << trial;
        // From each start x, NextSet must give the first set byte at or after x and NextClear the
        // first clear one, or the width when none is left.
        for (SInt32 x = 0; x < width; ++x) {
            SInt32 set = x, clear = x;
            while (set < width && !row[set]) ++set;
            while (clear < width && row[clear]) ++clear;
            ASSERT_EQ(XMaskRuns::NextSet(row.data(), x, width), set);
            ASSERT_EQ(XMaskRuns::NextClear(row.data(), x, width), clear);
        }
    }
}

// The box starts at a negative left edge so coordinates are not zero-based; it is 1 to 120 voxels
// wide, 1 to 6 high and 1 to 5 deep, and the mask's longest run grows with the trial, so runs
// cross row and slice ends.
TEST(WideRegions, MaskRegionsKeepTheirVoxelsBoundsAndCentroid) {
    std::mt19937 random(5);
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        const X3DRect box(-7, 3, 2, -7 + 1 + SInt32(random() % 120), 3 + 1 + SInt32(random() % 6),
                          2 + 1 + SInt32(random() % 5));
        const std::vector<UInt8> mask = RandomRunMask(box, random, 1 + trial, 0.3);
        const X3DRegion region(box, mask.data());
        // The voxels, their count and their bounds, voxel by voxel.
        UInt64 count = 0;
        // The expected bounds start default-constructed and grow by one voxel at a time through
        // Union.
        X3DRect bounds;
        double sx = 0, sy = 0, sz = 0;
        size_t i = 0;
        for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
            for (SInt32 y = box.itsTop; y < box.itsBottom; ++y) {
                // Row sums are kept as integers and turned into doubles once per row, so the
                // floating additions follow the same order as a row-wise mask walk and the
                // centroid can be compared exactly.
                SInt64 rowCount = 0, rowX = 0;
                for (SInt32 x = box.itsLeft; x < box.itsRight; ++x, ++i) {
                    ASSERT_EQ(region.Contains(x, y, z), mask[i] != 0);
                    if (!mask[i]) continue;
                    ++count, ++rowCount, rowX += x;
                    bounds = bounds.Union(X3DRect(x, y, z, x + 1, y + 1, z + 1));
                }
                // The centroid's sums, row by row in this order, as a mask walk adds them.
                sx += double(rowX), sy += double(rowCount) * y, sz += double(rowCount) * z;
            }
        EXPECT_EQ(region.GetVolume(), count);
        EXPECT_EQ(region.GetBounds(), bounds);
        // An empty region has no centroid to compare, since the sums would be divided by a zero
        // count.
        if (count == 0) continue;
        X3DPointF centroid, calibrated;
        // Only the uncalibrated centroid is compared; the calibration only has to be accepted.
        region.CalculateCentroid({0.5f, 0.25f, 2.0f}, centroid, calibrated);
        EXPECT_EQ(centroid, X3DPointF(float(sx / count), float(sy / count), float(sz / count)));
    }
}

TEST(WideRegions, StatisticsOfLongAndShortRunsMatchVoxelByVoxel) {
    std::mt19937 random(9);
    // Rows longer than 65536 voxels take the tool's partial sums through more than one chunk.
    const std::vector<X3DRect> boxes = {X3DRect(0, 0, 0, 200, 5, 3), X3DRect(3, 1, 0, 70000, 2, 1)};
    for (const X3DRect& box : boxes) {
        for (XVoxelType type : {XVoxelType::kUInt8, XVoxelType::kUInt16, XVoxelType::kUInt32}) {
            SCOPED_TRACE(testing::Message() << "width " << box.GetWidth() << ", type " << int(type));
            auto volume = XVolume::MakeOwned(box, type);
            // Values are whole numbers below the type's top: 255 for 8 bits, 65535 for 16, and
            // 4e9, under 2^32, for 32 bits.
            const double top = type == XVoxelType::kUInt8 ? 255 : type == XVoxelType::kUInt16 ? 65535 : 4e9;
            std::uniform_real_distribution<double> value(0, top);
            for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
                for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
                    for (SInt32 x = box.itsLeft; x < box.itsRight; ++x) volume->SetValue(x, y, z, std::floor(value(random)));
            // A longest run of 100000 lets one run cover a whole row or the whole box; 3 and 40
            // give many short runs.
            for (int longest : {3, 40, 100000}) {
                const std::vector<UInt8> mask = RandomRunMask(box, random, longest, 0.6);
                const X3DRegion region(box, mask.data());
                // A mask that came out empty gives no component to measure.
                if (region.IsEmpty()) continue;
                double min = INFINITY, max = -INFINITY, sum = 0;
                UInt64 count = 0;
                for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
                    for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
                        for (SInt32 x = box.itsLeft; x < box.itsRight; ++x) {
                            if (!region.Contains(x, y, z)) continue;
                            const double v = volume->GetValue(x, y, z);
                            min = std::min(min, v), max = std::max(max, v), sum += v, ++count;
                        }
                XVolumeStatsTool tool(0);
                tool.ApplyTool(*volume, region);
                // The whole region is measured as one component, read back with index 1.
                ASSERT_EQ(tool.GetComponentCount(), 1u);
                EXPECT_EQ(tool.GetPixCount(1), count);
                EXPECT_EQ(tool.GetMin(1), min);
                EXPECT_EQ(tool.GetMax(1), max);
                // The sum is compared exactly: at most 69997 voxels of values under 4e9 add to
                // under 2.8e14, well below 2^53, so integer sums are exact in doubles in any
                // order.
                EXPECT_EQ(tool.GetSum(1), sum) << "integer sums are exact";
            }
        }
    }
}

TEST(WideRegions, ComponentsOfWideMasksMatchTheirLabelledRuns) {
    // Rows of runs separated by clear bytes: each run of a single row is its own piece.
    std::mt19937 random(3);
    const X3DRect box(0, 0, 0, 150, 1, 1);
    const std::vector<UInt8> mask = RandomRunMask(box, random, 25, 0.5);
    UInt32 runs = 0;
    // A run is counted at each set byte that starts the row or follows a clear byte.
    for (SInt32 x = 0; x < box.GetWidth(); ++x) runs += mask[x] && (x == 0 || !mask[x - 1]);
    X3DConnectedComponentsTool tool;
    // ApplyTool returns the number of pieces, which must equal the number of runs in the single
    // row.
    EXPECT_EQ(tool.ApplyTool(X3DRegion(box, mask.data())), runs);
}

// A label volume over `box` of random runs of random labels, written into whole rows.
template <class T>
std::unique_ptr<XVolume> RandomLabels(const X3DRect& box, XVoxelType type, std::mt19937& random, T largest) {
    auto volume = XVolume::MakeOwned(box, type);
    // The voxels are written directly as T through the base pointer, so T must match the voxel
    // type the volume was made with.
    auto* voxels = reinterpret_cast<T*>(volume->GetMutableBase());
    std::uniform_int_distribution<int> length(1, 40);
    std::uniform_int_distribution<UInt64> label(1, largest);
    for (size_t i = 0, n = size_t(box.GetVolume()); i < n;) {
        const size_t run = std::min(n - i, size_t(length(random)));
        // Background most of the time; now and then a label repeats right after itself.
        const T value = random() % 3 == 0 ? T(label(random) % 7 + 1) : random() % 2 ? T(0) : T(label(random));
        for (size_t k = 0; k < run; ++k) voxels[i++] = value;
    }
    // The image's last voxel labelled.
    voxels[size_t(box.GetVolume()) - 1] = largest;
    return volume;
}

template <class T>
void CheckScanAgainstVoxels(XVoxelType type, T largest) {
    std::mt19937 random(17);
    // A 133 x 7 x 4 box at an offset origin gives long rows that do not start at zero.
    const X3DRect box(-5, 10, 1, -5 + 133, 10 + 7, 1 + 4);
    auto volume = RandomLabels<T>(box, type, random, largest);
    // The map keeps labels in ascending order, and the loop below requires ScanLabels to return
    // its regions in that same order.
    std::map<UInt32, std::pair<X3DRect, UInt64>> expected;
    for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
        for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
            for (SInt32 x = box.itsLeft; x < box.itsRight; ++x)
                if (const UInt32 label = UInt32(volume->GetValue(x, y, z))) {
                    auto& [bounds, count] = expected[label];
                    bounds = bounds.Union(X3DRect(x, y, z, x + 1, y + 1, z + 1));
                    ++count;
                }
    const auto regions = XLabelScanner::ScanLabels(*volume);
    // Exactly one region is expected for each distinct non-zero label.
    ASSERT_EQ(regions.size(), expected.size());
    auto it = expected.begin();
    for (const XLabelScanner::LabelRegion& r : regions) {
        ASSERT_EQ(r.itsLabel, it->first);
        EXPECT_EQ(r.itsRegion.GetBounds(), it->second.first);
        EXPECT_EQ(r.itsRegion.GetVolume(), it->second.second);
        const X3DRect& b = r.itsRegion.GetBounds();
        // Inside the region's bounds, a voxel must be in the region exactly when it carries the
        // region's label.
        for (SInt32 z = b.itsFront; z < b.itsBack; ++z)
            for (SInt32 y = b.itsTop; y < b.itsBottom; ++y)
                for (SInt32 x = b.itsLeft; x < b.itsRight; ++x)
                    ASSERT_EQ(r.itsRegion.Contains(x, y, z), UInt32(volume->GetValue(x, y, z)) == r.itsLabel)
                        << "label " << r.itsLabel << " at " << x << "," << y << "," << z;
        // A masked region keeps its runs, and they are its mask's runs row by row.
        const XRegionRuns* runs = r.itsRegion.GetRowRuns();
        ASSERT_EQ(runs != nullptr, r.itsRegion.HasMask()) << "label " << r.itsLabel;
        if (runs) {
            // Runs are kept for each row of the bounds, one per (y, z) pair, height times depth in
            // all.
            ASSERT_EQ(runs->GetRowCount(), size_t(b.GetHeight()) * size_t(b.GetDepth()));
            const UInt8* maskRow = r.itsRegion.GetMaskVolume()->GetData();
            // Mask rows lie back to back, each as wide as the bounds, so the row pointer advances
            // by that width.
            for (size_t row = 0; row < runs->GetRowCount(); ++row, maskRow += b.GetWidth()) {
                std::vector<std::pair<SInt32, SInt32>> kept, fromMask;
                // Kept runs hold image x coordinates; subtracting the left edge makes them
                // comparable with the mask's offsets.
                for (const XRegionRuns::Run& run : runs->GetRow(row))
                    kept.emplace_back(run.itsStart - b.itsLeft, run.itsEnd - b.itsLeft);
                XMaskRuns::ForEachRun(maskRow, b.GetWidth(), [&](SInt32 s, SInt32 e) { fromMask.emplace_back(s, e); });
                ASSERT_EQ(kept, fromMask) << "label " << r.itsLabel << ", row " << row;
            }
        }
        ++it;
    }
}

TEST(WideRegions, LabelScanOfLongRowsMatchesVoxelByVoxel) {
    // Each voxel type is scanned with its largest label, from 255 up to 4000000000 for 32 bits.
    CheckScanAgainstVoxels<UInt8>(XVoxelType::kUInt8, 255);
    CheckScanAgainstVoxels<UInt16>(XVoxelType::kUInt16, 65535);
    CheckScanAgainstVoxels<UInt32>(XVoxelType::kUInt32, 4000000000u);
}

// Regions found by the scan keep their runs; statistics and centroids walk
// those instead of the mask, with the same results to the last bit as the
// same region made from its mask alone.
TEST(WideRegions, ScannedRegionsMeasureAsTheirMasks) {
    std::mt19937 random(23);
    const X3DRect box(-3, 2, 0, -3 + 140, 2 + 6, 5);
    // With labels up to 40 over a 140 x 6 x 5 box, the scan gives many regions of scattered runs.
    auto labels = RandomLabels<UInt16>(box, XVoxelType::kUInt16, random, 40);
    std::uniform_real_distribution<double> value(-1000, 1000);
    auto whole = XVolume::MakeOwned(box, XVoxelType::kUInt16), fractions = XVolume::MakeOwned(box, XVoxelType::kFloat32);
    for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
        for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
            for (SInt32 x = box.itsLeft; x < box.itsRight; ++x) {
                whole->SetValue(x, y, z, double(random() % 65536));
                // Each value is rounded to float before it is stored, so the Float32 volume holds
                // it exactly.
                fractions->SetValue(x, y, z, double(float(value(random))));
            }
    size_t withRuns = 0;
    for (const XLabelScanner::LabelRegion& r : XLabelScanner::ScanLabels(*labels)) {
        // Regions without a mask have no runs or mask volume to compare.
        if (!r.itsRegion.HasMask()) continue;
        withRuns += r.itsRegion.GetRowRuns() != nullptr;
        // A region rebuilt from the mask alone must have no kept runs, yet compare equal to the
        // scanned one.
        const X3DRegion plain(*r.itsRegion.GetMaskVolume());
        ASSERT_EQ(plain.GetRowRuns(), nullptr);
        ASSERT_TRUE(plain == r.itsRegion);
        for (const XVolume* volume : {whole.get(), fractions.get()}) {
            XVolumeStatsTool kept(0), masked(0);
            kept.ApplyTool(*volume, r.itsRegion);
            masked.ApplyTool(*volume, plain);
            ASSERT_EQ(kept.GetComponentCount(), 1u);
            EXPECT_EQ(kept.GetPixCount(1), masked.GetPixCount(1)) << "label " << r.itsLabel;
            EXPECT_EQ(kept.GetMin(1), masked.GetMin(1)) << "label " << r.itsLabel;
            EXPECT_EQ(kept.GetMax(1), masked.GetMax(1)) << "label " << r.itsLabel;
            EXPECT_EQ(kept.GetSum(1), masked.GetSum(1)) << "label " << r.itsLabel;
        }
        X3DPointF a, aCal, b, bCal;
        const X3DPointF calibration(0.3f, 0.7f, 1.9f);
        r.itsRegion.CalculateCentroid(calibration, a, aCal);
        plain.CalculateCentroid(calibration, b, bCal);
        // Centroids must agree exactly in both plain and calibrated form, which holds only if the
        // run walk adds in the mask walk's order.
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && aCal.x == bCal.x && aCal.y == bCal.y && aCal.z == bCal.z)
            << "label " << r.itsLabel;
    }
    // More than 20 masked regions must have had runs, so the comparisons above were not made on
    // almost nothing.
    EXPECT_GT(withRuns, 20u);
}
}  // namespace
