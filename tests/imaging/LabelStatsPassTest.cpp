// The all-labels statistics pass: its answers (statistics and centroid sums)
// are the per-region walk's values bit for bit, for every voxel type, layout
// and coverage, and it answers only for its own volumes and regions while it
// exists.
#include <bit>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include "XLabelScanner.h"
#include "XLabelStatsPass.h"
#include "XRunningVoxelStats.h"
#include "XVolume.h"
#include "XVolumeStatsTool.h"

namespace {
struct Random {
    UInt32 state;
    UInt32 Next() { return state = state * 1664525u + 1013904223u; }
    double Unit() { return (Next() >> 8) / double(1 << 24); }
    SInt32 Below(SInt32 n) { return SInt32(Unit() * n); }
};

using Results = std::vector<XVolumeStatsTool::Result>;

// The results as the walk gives them when the pass answers nothing.
Results Walk(const XVolume& volume, const X3DRegion& region) {
    XVolumeStatsTool tool(0);
    tool.ApplyTool(volume, region);
    Results results;
    for (UInt32 c = 1; c <= tool.GetComponentCount(); ++c)
        results.push_back({tool.GetMin(c), tool.GetMax(c), tool.GetSum(c), tool.GetPixCount(c)});
    return results;
}

// Equal bit for bit (NaN included, and 0 against -0 told apart).
void ExpectSameBits(const Results& a, const Results& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t c = 0; c < a.size(); ++c) {
        EXPECT_EQ(std::bit_cast<UInt64>(a[c].min), std::bit_cast<UInt64>(b[c].min)) << "component " << c;
        EXPECT_EQ(std::bit_cast<UInt64>(a[c].max), std::bit_cast<UInt64>(b[c].max)) << "component " << c;
        EXPECT_EQ(std::bit_cast<UInt64>(a[c].sum), std::bit_cast<UInt64>(b[c].sum)) << "component " << c;
        EXPECT_EQ(a[c].count, b[c].count) << "component " << c;
    }
}

// A view over `box` inside a larger buffer (rows and planes padded), random values.
std::unique_ptr<XVolume> RandomChannel(const X3DRect& box, XVoxelType type, UInt32 components, Random& random) {
    const ptrdiff_t voxel = ptrdiff_t(GetVoxelTypeSize(type)) * components;
    const ptrdiff_t row = voxel * (box.GetWidth() + 2), plane = row * (box.GetHeight() + 1);
    auto memory = std::make_shared<std::vector<UInt8>>(size_t(plane) * box.GetDepth() + 32, 0xEE);
    auto volume = std::make_unique<XVolume>(box, type, components, memory, memory->data() + 8, row, plane);
    for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
        for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
            for (SInt32 x = box.itsLeft; x < box.itsRight; ++x)
                for (UInt32 c = 1; c <= components; ++c) {
                    double v;
                    switch (type) {
                    case XVoxelType::kUInt8: v = random.Below(256); break;
                    case XVoxelType::kUInt16: v = random.Below(65536); break;
                    case XVoxelType::kUInt32: v = double(random.Next()); break;
                    default:
                        // Magnitudes far apart, so that the order of adding shows in the sum;
                        // now and then a NaN or a negative zero, whose handling depends on order too.
                        v = (random.Unit() - 0.3) * std::pow(10.0, random.Below(9));
                        if (random.Below(97) == 0) v = NAN;
                        if (random.Below(89) == 0) v = -0.0;
                    }
                    volume->SetValue(x, y, z, v, c);
                }
    return volume;
}

// A label image of `components` components (labels in `component`): random
// boxes of labels drawn over each other (touching the borders, some cut into
// pieces, one left a full box), a few lone voxels, background 0.
std::unique_ptr<XVolume> RandomLabels(const X3DRect& box, XVoxelType type, UInt32 components, UInt32 component,
                                      Random& random) {
    auto labels = XVolume::MakeOwned(box, type, components);
    const UInt32 top = type == XVoxelType::kUInt8 ? 255 : type == XVoxelType::kUInt16 ? 65535 : 4000000000u;
    auto label = [&] { return double(1 + UInt32(random.Unit() * (top - 1))); };
    for (int n = 0; n < 14; ++n) {
        const SInt32 x0 = box.itsLeft + random.Below(box.GetWidth()) - 2, y0 = box.itsTop + random.Below(box.GetHeight()) - 2,
                     z0 = box.itsFront + random.Below(box.GetDepth()) - 1;
        const X3DRect b = X3DRect(x0, y0, z0, x0 + 1 + random.Below(9), y0 + 1 + random.Below(7), z0 + 1 + random.Below(4))
                              .Intersection(box);
        const double value = n == 13 ? 0.0 : label();  // the last one cuts holes
        const bool sparse = n % 3 == 0;
        for (SInt32 z = b.itsFront; z < b.itsBack; ++z)
            for (SInt32 y = b.itsTop; y < b.itsBottom; ++y)
                for (SInt32 x = b.itsLeft; x < b.itsRight; ++x)
                    if (!sparse || random.Unit() < 0.6) labels->SetValue(x, y, z, value, component);
    }
    for (int n = 0; n < 4; ++n)
        labels->SetValue(box.itsLeft + random.Below(box.GetWidth()), box.itsTop + random.Below(box.GetHeight()),
                         box.itsFront + random.Below(box.GetDepth()), label(), component);
    // A full box (a region without a mask) in a corner, drawn last.
    const double corner = label();
    for (SInt32 z = box.itsFront; z < box.itsFront + 2; ++z)
        for (SInt32 y = box.itsTop; y < box.itsTop + 2; ++y)
            for (SInt32 x = box.itsLeft; x < box.itsLeft + 3; ++x) labels->SetValue(x, y, z, corner, component);
    // The other component, when there is one, holds labels of its own.
    if (components > 1)
        for (SInt32 z = box.itsFront; z < box.itsBack; ++z)
            for (SInt32 y = box.itsTop; y < box.itsBottom; ++y)
                for (SInt32 x = box.itsLeft; x < box.itsRight; ++x)
                    labels->SetValue(x, y, z, double(1 + random.Below(3)), component == 1 ? 2 : 1);
    return labels;
}

// A fresh view of the same voxels, as a measuring context hands out for each request.
std::unique_ptr<XVolume> SameVoxels(const XVolume& v) {
    return std::make_unique<XVolume>(v.GetBounds(), v.GetType(), v.GetComponentCount(), v.GetOwnerHandle(), v.GetBase(),
                                     v.GetRowStride(), v.GetPlaneStride());
}

TEST(LabelStatsPass, AnswersEveryRegionOfEveryChannelWithTheWalksValuesBitForBit) {
    const XVoxelType labelTypes[] = {XVoxelType::kUInt8, XVoxelType::kUInt16, XVoxelType::kUInt32};
    for (UInt32 seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Random random{seed};
        const X3DRect box(-4 + random.Below(4), 2 - random.Below(4), random.Below(3), 12 + random.Below(20),
                          9 + random.Below(12), 4 + random.Below(5));
        const UInt32 labelComponents = seed % 4 == 0 ? 2 : 1, component = seed % 8 == 0 ? 2 : 1;
        const auto labels = RandomLabels(box, labelTypes[seed % 3], labelComponents, component, random);
        // Channels: the label image's box in each voxel type, several components,
        // one over a smaller box (regions reach beyond it), one off to the side.
        const X3DRect inner(box.itsLeft + 2, box.itsTop + 1, box.itsFront + 1, box.itsRight - 3, box.itsBottom,
                            box.itsBack);
        std::vector<std::unique_ptr<XVolume>> channels;
        channels.push_back(RandomChannel(box, XVoxelType::kUInt8, 1, random));
        channels.push_back(RandomChannel(box, XVoxelType::kUInt16, 1, random));
        channels.push_back(RandomChannel(box, XVoxelType::kFloat32, 1, random));
        channels.push_back(RandomChannel(box, XVoxelType::kUInt32, 3, random));
        channels.push_back(RandomChannel(inner, XVoxelType::kFloat32, 2, random));
        channels.push_back(RandomChannel(inner, XVoxelType::kUInt16, 1, random));
        channels.push_back(RandomChannel(X3DRect(box.itsRight + 5, 0, 0, box.itsRight + 9, 4, 2), XVoxelType::kUInt8, 1, random));

        // The walk's values first, over the regions the scanner alone gives.
        const std::vector<XLabelScanner::LabelRegion> scanned = XLabelScanner::ScanLabels(*labels, component);
        std::vector<std::vector<Results>> walked(scanned.size());
        for (size_t i = 0; i < scanned.size(); ++i)
            for (const auto& channel : channels) walked[i].push_back(Walk(*channel, scanned[i].itsRegion));

        std::vector<std::unique_ptr<XVolume>> given;
        for (const auto& channel : channels) given.push_back(SameVoxels(*channel));
        given.push_back(nullptr);  // a channel without a volume is left out
        const XLabelStatsPass pass(*labels, std::move(given), component);
        ASSERT_EQ(pass.GetRegions().size(), scanned.size());
        bool partial = false, full = false, masked = false;
        for (size_t i = 0; i < scanned.size(); ++i) {
            const X3DRegion copy = pass.GetRegions()[i].itsRegion;  // objects hold copies
            ASSERT_EQ(pass.GetRegions()[i].itsLabel, scanned[i].itsLabel);
            ASSERT_TRUE(copy == scanned[i].itsRegion);
            (copy.HasMask() ? masked : full) = true;
            for (size_t c = 0; c < channels.size(); ++c) {
                SCOPED_TRACE(testing::Message() << "label " << scanned[i].itsLabel << ", channel " << c);
                Results answered;
                ASSERT_TRUE(XLabelStatsPass::Answer(*SameVoxels(*channels[c]), copy, answered));
                ExpectSameBits(answered, walked[i][c]);
                // The tool itself answers from the pass.
                ExpectSameBits(Walk(*channels[c], copy), walked[i][c]);
                if (!channels[c]->GetBounds().Contains(copy.GetBounds()) && !walked[i][c].empty()) partial = true;
            }
        }
        EXPECT_TRUE(full && masked) << "both kinds of region are covered";

        // Centroids: from the pass's position sums for its regions, walked for the scanner's own.
        for (size_t i = 0; i < scanned.size(); ++i) {
            const X3DRegion& own = pass.GetRegions()[i].itsRegion;
            double sx, sy, sz;
            // A full box is the same region whoever made it; a masked one is known by its runs.
            EXPECT_TRUE(XLabelStatsPass::AnswerPositionSums(own, sx, sy, sz));
            EXPECT_EQ(XLabelStatsPass::AnswerPositionSums(scanned[i].itsRegion, sx, sy, sz), !own.HasMask());
            const X3DPointF calibration{0.3f, 0.7f, 1.9f};
            X3DPointF a, aCal, b, bCal;
            own.CalculateCentroid(calibration, a, aCal);
            scanned[i].itsRegion.CalculateCentroid(calibration, b, bCal);
            for (auto [p, q] : {std::pair{a, b}, std::pair{aCal, bCal}}) {
                EXPECT_EQ(std::bit_cast<UInt32>(p.x), std::bit_cast<UInt32>(q.x)) << "label " << scanned[i].itsLabel;
                EXPECT_EQ(std::bit_cast<UInt32>(p.y), std::bit_cast<UInt32>(q.y)) << "label " << scanned[i].itsLabel;
                EXPECT_EQ(std::bit_cast<UInt32>(p.z), std::bit_cast<UInt32>(q.z)) << "label " << scanned[i].itsLabel;
            }
        }
        if (seed == 1) {
            EXPECT_TRUE(partial) << "some region reaches beyond a channel";
        }
    }
}

TEST(RunningVoxelStats, RunsOfEveryLengthMatchAddingVoxelsOneByOne) {
    // Extremes of the unsigned range and of the signed one that the vector
    // compares work in, in runs of every length, with and without room to read on.
    Random random{11};
    const UInt16 extremes[] = {0, 1, 0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF};
    std::vector<UInt16> voxels(80);
    for (int trial = 0; trial < 200; ++trial) {
        for (UInt16& v : voxels) v = random.Below(3) ? extremes[random.Below(7)] : UInt16(random.Below(65536));
        const SInt32 n = 1 + trial % 40, start = random.Below(8);
        XRunningVoxelStats<UInt16> one, run, exact;
        for (SInt32 x = 0; x < n; ++x) one.Add(voxels[size_t(start + x)]);
        XRunningVoxelStats<UInt16>::AddRun(&run, voxels.data() + start, n, 1, SInt32(voxels.size()) - start);
        XRunningVoxelStats<UInt16>::AddRun(&exact, voxels.data() + start, n, 1, n);
        for (const auto* r : {&run, &exact}) {
            EXPECT_EQ(r->min, one.min) << "length " << n;
            EXPECT_EQ(r->max, one.max) << "length " << n;
            EXPECT_EQ(r->sum, one.sum) << "length " << n;
            EXPECT_EQ(r->count, one.count) << "length " << n;
        }
    }
}

TEST(LabelStatsPass, AnswersOnlyItsOwnVolumesAndRegionsAndOnlyWhileItExists) {
    auto labels = XVolume::MakeOwned(X3DRect(0, 0, 0, 6, 5, 3), XVoxelType::kUInt8);
    for (SInt32 x = 1; x < 5; ++x) labels->SetValue(x, 2, 1, 7);
    labels->SetValue(2, 3, 1, 7);
    labels->SetValue(0, 0, 0, 9);
    Random random{3};
    auto channel = RandomChannel(labels->GetBounds(), XVoxelType::kUInt16, 1, random);
    auto other = RandomChannel(labels->GetBounds(), XVoxelType::kUInt16, 1, random);
    Results results;
    X3DRegion seven;
    {
        std::vector<std::unique_ptr<XVolume>> given;
        given.push_back(SameVoxels(*channel));
        const XLabelStatsPass pass(*labels, std::move(given));
        ASSERT_EQ(pass.GetRegions().size(), 2u);
        seven = pass.GetRegions()[0].itsRegion;
        ASSERT_EQ(pass.GetRegions()[0].itsLabel, 7u);
        EXPECT_TRUE(XLabelStatsPass::Answer(*channel, seven, results));
        EXPECT_EQ(results.size(), 1u);
        EXPECT_TRUE(XLabelStatsPass::Answer(*channel, pass.GetRegions()[1].itsRegion, results));
        // Another volume, the same voxels made again into another region, a sub-box: walked.
        EXPECT_FALSE(XLabelStatsPass::Answer(*other, seven, results));
        const XMaskVolume mask = seven.MakeMask();
        EXPECT_FALSE(XLabelStatsPass::Answer(*channel, X3DRegion(mask), results));
        EXPECT_FALSE(XLabelStatsPass::Answer(*channel, X3DRegion(X3DRect(1, 2, 1, 5, 3, 2)), results));
        ExpectSameBits(Walk(*channel, X3DRegion(mask)), Walk(*channel, seven));
    }
    EXPECT_FALSE(XLabelStatsPass::Answer(*channel, seven, results)) << "the pass has ended";

    // Turned off, a pass only scans.
    XLabelStatsPass::SetEnabled(false);
    {
        std::vector<std::unique_ptr<XVolume>> given;
        given.push_back(SameVoxels(*channel));
        const XLabelStatsPass pass(*labels, std::move(given));
        EXPECT_EQ(pass.GetRegions().size(), 2u);
        EXPECT_FALSE(XLabelStatsPass::Answer(*channel, pass.GetRegions()[0].itsRegion, results));
    }
    XLabelStatsPass::SetEnabled(true);
}
}  // namespace
