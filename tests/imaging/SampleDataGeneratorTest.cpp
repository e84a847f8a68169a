// The bundled sample data: deterministic, realistic enough to measure, and
// consistent between the image, the label image and the tracks.
#include <cmath>
#include <map>
#include <sstream>

#include "ImagingTestSupport.h"
#include "XImageStack.h"
#include "XLabelScanner.h"
#include "XSampleDataGenerator.h"
#include "XTiffReader.h"
#include "XVolumeStatsTool.h"

namespace {
// Bounds and plane stride are compared before the memcmp, and the && stops at the first mismatch.
// The byte count comes from a's stride and depth, and it is only read from b once both volumes
// share that shape.
bool SameBytes(const XVolume& a, const XVolume& b) {
    const X3DRect& box = a.GetBounds();
    const size_t bytes = size_t(a.GetPlaneStride()) * box.GetDepth();
    return box == b.GetBounds() && a.GetPlaneStride() == b.GetPlaneStride() &&
           std::memcmp(a.GetBase(), b.GetBase(), bytes) == 0;
}

// Rounds each coordinate to the nearest voxel, halves away from zero: (3.5, 2.49, 0.6) becomes (4,
// 2, 1).
X3DPoint VoxelOf(const std::array<double, 3>& p) {
    return {SInt32(std::lround(p[0])), SInt32(std::lround(p[1])), SInt32(std::lround(p[2]))};
}

// A small volume with few nuclei keeps the double generation quick, and the timepoint count keeps
// its default. The in-memory volumes at every timepoint must match byte for byte between the two
// generators.
TEST(SampleDataGenerator, TheSameOptionsGiveTheSameDataByteForByte) {
    XSampleDataGenerator::Options small;
    small.itsWidth = 96, small.itsHeight = 80, small.itsDepth = 12, small.itsNucleusCount = 6;
    small.itsOutsideSpotCount = 5;
    XSampleDataGenerator a(small), b(small);
    for (UInt32 t = 1; t <= small.itsTimepoints; ++t) {
        EXPECT_TRUE(SameBytes(*a.MakeNucleiVolume(t), *b.MakeNucleiVolume(t))) << t;
        EXPECT_TRUE(SameBytes(*a.MakeSpotsVolume(t), *b.MakeSpotsVolume(t))) << t;
        EXPECT_TRUE(SameBytes(*a.MakeLabelVolume(t), *b.MakeLabelVolume(t))) << t;
    }
    ScratchFolder folder;
    // The two outputs go to different folders, and the second call also passes an explicit name;
    // neither may change a single byte of any of the four files.
    const auto first = a.WriteFiles(folder / "one");
    const auto second = b.WriteFiles(folder / "two", "sample");
    EXPECT_EQ(ReadBytes(first.itsImage), ReadBytes(second.itsImage));
    EXPECT_EQ(ReadBytes(first.itsLabels), ReadBytes(second.itsLabels));
    EXPECT_EQ(ReadBytes(first.itsTracks), ReadBytes(second.itsTracks));
    EXPECT_EQ(ReadBytes(first.itsTracedLines), ReadBytes(second.itsTracedLines));

    XSampleDataGenerator::Options reseeded = small;
    reseeded.itsSeed += 1;
    // A seed one higher must already change the first nuclei volume, which shows that the seed
    // drives the generated data.
    EXPECT_FALSE(SameBytes(*a.MakeNucleiVolume(1), *XSampleDataGenerator(reseeded).MakeNucleiVolume(1)));
}

// Generates the default sample data once for the whole suite; every test of the fixture shares the
// static pointers and only reads them. SetUpTestSuite runs before the first test, and
// TearDownTestSuite deletes the generator before the scratch folder it wrote into.
class SampleDataFiles : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ourFolder = new ScratchFolder;
        ourGenerator = new XSampleDataGenerator;
        ourFiles = ourGenerator->WriteFiles(ourFolder->Path());
    }
    static void TearDownTestSuite() {
        delete ourGenerator;
        delete ourFolder;
    }
    static inline ScratchFolder* ourFolder = nullptr;
    static inline XSampleDataGenerator* ourGenerator = nullptr;
    static inline XSampleDataGenerator::Files ourFiles;
};

// Checks the default options as the written file reports them: 256 x 256 x 24 16-bit voxels, two
// named channels, three timepoints, 0.2 x 0.2 x 0.5 calibration and 30 between frames. The nucleus
// count must lie in 30 to 40 and equal the requested count.
TEST_F(SampleDataFiles, TheImageIsATwoChannelTimeSeriesCalibratedAsAsked) {
    const XImageInfo info = XTiffReader::ReadInfo(ourFiles.itsImage);
    EXPECT_EQ(info.GetBounds(), X3DRect(0, 0, 0, 256, 256, 24));
    EXPECT_EQ(info.itsVoxelType, XVoxelType::kUInt16);
    EXPECT_EQ(info.itsChannelNames, (std::vector<XString>{"DAPI", "Spots"}));
    EXPECT_EQ(info.itsTimepointCount, 3u);
    EXPECT_NEAR(info.itsCalibration[0], 0.2, 1e-6);
    EXPECT_NEAR(info.itsCalibration[1], 0.2, 1e-6);
    EXPECT_EQ(info.itsCalibration[2], 0.5);
    EXPECT_EQ(info.itsFrameInterval, 30.0);
    const auto& nuclei = ourGenerator->GetNuclei();
    EXPECT_GE(nuclei.size(), 30u);
    EXPECT_LE(nuclei.size(), 40u);
    EXPECT_EQ(nuclei.size(), ourGenerator->GetOptions().itsNucleusCount) << "every nucleus found a place";
}

TEST_F(SampleDataFiles, TheLabelImageHoldsEveryNucleusAtEveryTimepointAndTheyMove) {
    const auto& nuclei = ourGenerator->GetNuclei();
    XImageStack labels(ourFiles.itsLabels);
    XImageStack image(ourFiles.itsImage);
    ASSERT_EQ(labels.GetInfo().itsTimepointCount, 3u);
    // Indexed by timepoint 1 to 3, so slot 0 stays empty; only timepoints 1 and 2 are compared
    // below.
    std::vector<std::vector<X3DPointF>> centroids(4);
    for (UInt32 t = 1; t <= 3; ++t) {
        const auto regions = XLabelScanner::ScanLabels(*labels.GetVolume(t, 1));
        // Regions must come back one per nucleus and in the order of GetNuclei, because region i
        // is matched to nuclei[i] by label and by centre.
        ASSERT_EQ(regions.size(), nuclei.size()) << t;
        auto dapi = image.GetVolume(t, 1);
        double insideMean = 0;
        for (size_t i = 0; i < regions.size(); ++i) {
            const auto& nucleus = nuclei[i];
            EXPECT_EQ(regions[i].itsLabel, nucleus.itsLabel);
            const X3DPoint centre = VoxelOf(nucleus.itsCentres[t - 1]);
            EXPECT_TRUE(regions[i].itsRegion.Contains(centre.x, centre.y, centre.z)) << "nucleus " << i << " t " << t;
            // An ellipsoid with semi-axes of 9 to 14 and 3 to 5 voxels.
            EXPECT_GT(regions[i].itsRegion.GetVolume(), 4.0 / 3 * 3.14159 * 8 * 8 * 2.5);
            // The bounds pad the stated semi-axes. The region must hold at least 4/3 pi x 8 x 8 x
            // 2.5, about 670 voxels, and at most 4/3 pi x 15 x 15 x 5.5, about 5184.
            EXPECT_LT(regions[i].itsRegion.GetVolume(), 4.0 / 3 * 3.14159 * 15 * 15 * 5.5);
            X3DPointF c, unused;
            // A unit scale gives the centroid in voxels; the second output is not needed.
            regions[i].itsRegion.CalculateCentroid(X3DPointF(1, 1, 1), c, unused);
            centroids[t].push_back(c);
            XVolumeStatsTool stats;
            stats.ApplyTool(*dapi, regions[i].itsRegion);
            // Adds each nucleus's mean divided by the region count, so insideMean is the
            // unweighted average of the per-nucleus means, not a mean over all their voxels.
            insideMean += stats.GetMean(1) / double(regions.size());
        }
        // Nuclei stand well above the background of about 100.
        EXPECT_GT(insideMean, 600) << t;
        XVolumeStatsTool background;
        // Measures the whole z = 0 plane, 256 x 256 x 1, as background; its mean must stay below a
        // third of the nuclei's average.
        background.ApplyTool(*dapi, X3DRegion(X3DRect(0, 0, 0, 256, 256, 1)));
        EXPECT_LT(background.GetMean(1), insideMean / 3) << t;
    }
    // Movement is measured in x and y only, between timepoints 1 and 2. Each nucleus may move less
    // than 3.5 voxels, and the average step must exceed 0.3, so the nuclei neither jump nor all
    // stand still.
    double moved = 0;
    for (size_t i = 0; i < nuclei.size(); ++i) {
        const double step = std::hypot(centroids[2][i].x - centroids[1][i].x, centroids[2][i].y - centroids[1][i].y);
        EXPECT_LT(step, 3.5) << "a little, not far: nucleus " << i;
        moved += step;
    }
    EXPECT_GT(moved / double(nuclei.size()), 0.3) << "nuclei move between timepoints";
}

// For every spot at every timepoint, the rounded position must lie in the image, sit on the label
// of its own nucleus and be brighter than 250 in channel 2. A spot whose itsNucleus is zero counts
// as outside and must sit on label 0.
TEST_F(SampleDataFiles, SpotsAreBrightInsideTheirNucleiOrOutsideAllAndTracked) {
    const auto& spots = ourGenerator->GetSpots();
    XImageStack labels(ourFiles.itsLabels);
    XImageStack image(ourFiles.itsImage);
    size_t inside = 0, outside = 0;
    for (UInt32 t = 1; t <= 3; ++t) {
        auto labelVolume = labels.GetVolume(t, 1);
        auto spotVolume = image.GetVolume(t, 2);
        for (const auto& spot : spots) {
            const X3DPoint p = VoxelOf(spot.itsPositions[t - 1]);
            ASSERT_TRUE(labelVolume->GetBounds().Contains(p.x, p.y, p.z));
            EXPECT_EQ(labelVolume->GetValue(p.x, p.y, p.z), double(spot.itsNucleus)) << "spot " << spot.itsTrack;
            EXPECT_GT(spotVolume->GetValue(p.x, p.y, p.z), 250) << "spot " << spot.itsTrack << " t " << t;
            (spot.itsNucleus ? inside : outside) += t == 1;
        }
    }
    // Spots are counted at timepoint 1 only, where the bool t == 1 adds one. There must be at
    // least as many inside spots as nuclei and exactly the requested number outside.
    EXPECT_GE(inside, ourGenerator->GetNuclei().size());
    EXPECT_EQ(outside, ourGenerator->GetOptions().itsOutsideSpotCount);

    std::istringstream csv(std::string(ReadBytes(ourFiles.itsTracks).data(), ReadBytes(ourFiles.itsTracks).size()));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "track_id,timepoint,x,y,z");
    size_t rows = 0;
    while (std::getline(csv, line)) {
        UInt32 track, frame;
        double x, y, z;
        // Every row must parse to all five fields. The track id indexes spots from 1, and the
        // timepoint indexes positions from 1.
        ASSERT_EQ(std::sscanf(line.c_str(), "%u,%u,%lf,%lf,%lf", &track, &frame, &x, &y, &z), 5) << line;
        ASSERT_GE(track, 1u);
        ASSERT_LE(track, spots.size());
        ASSERT_GE(frame, 1u);
        ASSERT_LE(frame, 3u);
        const auto& p = spots[track - 1].itsPositions[frame - 1];
        // A tolerance of 0.0005 admits coordinates rounded to three decimals.
        EXPECT_NEAR(x, p[0], 0.0005);
        EXPECT_NEAR(y, p[1], 0.0005);
        EXPECT_NEAR(z, p[2], 0.0005);
        ++rows;
    }
    // One row per spot and timepoint, e.g. 10 spots give 30 rows.
    EXPECT_EQ(rows, spots.size() * 3);
}
}  // namespace

// Reads the SWC file of traced lines, skipping blank and '#' lines. Ids must run 1, 2, 3 in order,
// each parent must come before its child, and every point must lie inside the image extent in
// micrometres, e.g. 256 x 0.2 = 51.2 in x and 24 x 0.5 = 12 in z with the defaults.
TEST_F(SampleDataFiles, TheTracedLinesAreTwoTreesInsideTheImageInMicrometres) {
    const XSampleDataGenerator::Options& o = ourGenerator->GetOptions();
    const double size[3] = {o.itsWidth * o.itsCalibration[0], o.itsHeight * o.itsCalibration[1],
                            o.itsDepth * o.itsCalibration[2]};
    const std::vector<char> bytes = ReadBytes(ourFiles.itsTracedLines);
    std::istringstream swc(std::string(bytes.begin(), bytes.end()));
    std::string line;
    size_t nodes = 0, roots = 0, branchPoints = 0;
    std::map<long, int> children;
    while (std::getline(swc, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        long id, type, parent;
        double p[3], radius;
        ASSERT_TRUE(fields >> id >> type >> p[0] >> p[1] >> p[2] >> radius >> parent) << line;
        EXPECT_EQ(id, long(++nodes));
        EXPECT_LT(parent, id) << line;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(p[axis], 0) << line;
            EXPECT_LT(p[axis], size[axis]) << line;
        }
        // A parent of -1 marks a root; every other node adds one child to its parent's count.
        if (parent == -1) ++roots;
        else ++children[parent];
    }
    // A node with more than one child is a branch point, and adding the bool count > 1 counts
    // them.
    for (const auto& [id, count] : children) branchPoints += count > 1;
    EXPECT_EQ(roots, 2u);
    EXPECT_EQ(branchPoints, 2u);  // the soma and the fork
    EXPECT_GT(nodes, 20u);
}
