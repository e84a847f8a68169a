// The application's measuring task: sessions made from label images,
// thresholds and track files of an imported image, measured by the
// registered strategies, stored as one undo step or not at all.
#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <tuple>
#include <unistd.h>

#include "LabelledImageFiles.h"
#include "XDBGetSample.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XException.h"
#include "XImageDataset.h"
#include "XImageImporter.h"
#include "XLabelStatsPass.h"
#include "XMemoryStream.h"
#include "XTiffWriter.h"
#include "XMeasurementStrategy.h"
#include "XMeasurementStrategyManager.h"
#include "XMeasuringTask.h"
#include "XLineGraphReader.h"
#include "XNiceColours.h"
#include "XPolyLineMeasurementObject.h"
#include "XProgress.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XSourceData.h"
#include "XTrackCsvReader.h"
#include "XTrackMeasurementObject.h"

namespace li = labelled_image;

namespace {

using Snapshot = std::vector<std::tuple<UInt32, UInt32, XString, UInt32, UInt32, bool>>;

// Every sample of the default library with its class, name and place, and the undo step on top.
std::pair<Snapshot, XString> TakeSnapshot() {
    // Records each sample's ID, version word, name, parent, child type and attachment, together
    // with the name of the undo step on top. Comparing two of these shows whether a run stored,
    // moved or renamed anything.
    XSampleDB& db = XSampleDB::GetDB();
    Snapshot samples;
    for (UInt32 id : db.GetAllSamples())
        samples.emplace_back(id, db.GetSampleVersion(id).GetWord(), db.GetSampleName(id), db.GetNormalParent(id),
                             db.GetChildType(id), db.IsAttached(id));
    return {samples, db.GetUndoName()};
}

template <class F>
XException Failure(F f) {
    try {
        f();
    } catch (const XException& e) {
        return e;
    }
    ADD_FAILURE() << "no XException";
    return XException(0);
}

XARGB32Colour DefaultColour(SInt64 n) {
    // The palette repeats every 18 entries, so 20 and 2 share a colour; the alpha is always 127.
    XARGB32Colour colour = XNiceColours::kContrastingColours[n % 18];
    colour.SetAlpha(127);
    return colour;
}

double Gfp(UInt32 t, const li::Voxel& v) {
    // Expected GFP of a voxel: the value listed for it in li::Blobs(t), and 7 for any voxel not
    // listed.
    for (const auto& [blob, value] : li::Blobs(t))
        if (blob.x == v.x && blob.y == v.y && blob.z == v.z) return value;
    return 7;
}

// Each test gets its own folder of labelled image files, its own default library inside that
// folder and the imported image, all torn down afterwards.
class MeasuringTaskTest : public testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process ID keeps parallel runs apart, and the static counter keeps tests within one
        // run apart.
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-measuring-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        itsFiles = li::Write(itsDir);
        XSampleDB::OpenDefault(itsDir / "test.lmlib");
        itsImage = XImageImporter::Import(itsFiles.itsImage);
    }
    void TearDown() override {
        // Clears any interrupt a failing test left, so it cannot stop the next test.
        XProgress::ClearInterrupt();
        XSampleDB::CloseDefault();
        std::error_code ec;
        // Removal errors are caught in ec so teardown never throws.
        std::filesystem::remove_all(itsDir, ec);
    }

    std::filesystem::path WriteText(const std::string& name, const std::string& text) const {
        // Binary mode writes the text byte for byte, so \r\n and BOM cases reach the readers
        // unchanged.
        std::ofstream(itsDir / name, std::ios::binary) << text;
        return itsDir / name;
    }

    std::filesystem::path itsDir;
    li::Files itsFiles;
    UInt32 itsImage = 0;
};

}  // namespace

TEST_F(MeasuringTaskTest, LabelImageObjectsAreMeasuredIntoANewSessionOfTheImage) {
    XMeasuringTask task(itsImage);
    const XMeasuringTask::Result result = task.MeasureLabels(itsFiles.itsLabels, "Nuclei");

    XSampleDB& db = XSampleDB::GetDB();
    // The session goes in a derived "Measurement Sessions" folder under the image, and the undo
    // step is named after the action.
    const UInt32 folder = db.GetNormalParent(result.itsSessionID);
    EXPECT_EQ(db.GetSampleName(folder), "Measurement Sessions");
    EXPECT_TRUE(db.GetSampleVersion(folder).IsA(XDataFolder::kVersion));
    EXPECT_EQ(db.GetChildType(folder), XSampleDB::kChildTypeDerived);
    EXPECT_EQ(db.GetNormalParent(folder), itsImage);
    EXPECT_EQ(db.GetChildType(result.itsSessionID), XSampleDB::kChildTypeDerived);
    EXPECT_EQ(XDataMeasurementSession::GetSessionIDs(itsImage), std::vector<UInt32>{result.itsSessionID});
    EXPECT_EQ(db.GetUndoName(), "Measure Labels");

    // Region strategies of 3D data, in registry order.
    std::vector<UInt32> ids;
    for (const XMeasurementStrategyProtocol* strategy : result.itsStrategies) ids.push_back(strategy->GetID());
    // Only strategies that measure region objects of 3D data, listed in registry order.
    EXPECT_EQ(ids, (std::vector<UInt32>{1, 3, 4, 6, 7}));

    XDBGetSample<XDataMeasurementSession> session(result.itsSessionID);
    EXPECT_EQ(session->GetName(), "Nuclei");
    ASSERT_EQ(session->GetRowCount(), 4u);
    EXPECT_EQ(result.itsObjectCount, 4u);
    // The counter for the next object ID is one past the four rows.
    EXPECT_EQ(session->GetCounter(XDataMeasurementSession::kNextObjectID), 5u);

    struct Expected {
        const char* name;
        UInt32 t;
        size_t labelIndex;
        double voxels, cx, cy, cz;
    };
    // Rows follow timepoint, then label order in the file. Each name carries the label value and
    // its timepoint, and one label seen at two timepoints gives two objects.
    const Expected expected[] = {{"Label 3 (t1)", 1, 0, 12, 1.5, 2, 0.5},
                                 {"Label 7 (t1)", 1, 1, 4, 8.75, 6.5, 2.25},
                                 {"Label 1000 (t1)", 1, 2, 1, 5, 5, 3},
                                 {"Label 3 (t2)", 2, 0, 12, 2.5, 2, 1.5}};
    const auto labels = li::Labels();
    for (size_t row = 0; row < 4; ++row) {
        const Expected& e = expected[row];
        SCOPED_TRACE(e.name);
        const auto* object = dynamic_cast<const XRegionMeasurementObject*>(session->GetRow(row));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetID(), SInt32(row + 1));
        EXPECT_EQ(object->GetName(), e.name);
        EXPECT_EQ(object->GetColour(), DefaultColour(SInt64(row + 1)));
        EXPECT_EQ(object->GetRegion().GetVolume(), UInt32(e.voxels));
        EXPECT_EQ(object->GetValue("Timepoint"), e.t);
        // Times grow by 10 x 10^6 per timepoint from 0 at timepoint 1.
        EXPECT_EQ(object->GetValue("Time"), (e.t - 1) * 10.0 * 1e6);
        EXPECT_EQ(object->GetValue("Voxel Count"), e.voxels);
        // Volume and Z use the image calibration: a voxel volume of 0.5 (0.5 x 0.5 x 2) and 2 per
        // z step.
        EXPECT_DOUBLE_EQ(object->GetValue("Volume (Cal.)"), e.voxels * 0.5);
        EXPECT_NEAR(object->GetValue("Centroid X"), e.cx, 1e-5);
        EXPECT_NEAR(object->GetValue("Centroid Y"), e.cy, 1e-5);
        EXPECT_NEAR(object->GetValue("Centroid Z"), e.cz, 1e-5);
        EXPECT_NEAR(object->GetValue("Centroid Z (Cal.)"), e.cz * 2, 1e-5);
        // The expected mean uses li::Dapi(t, 0, 0, 0) plus cx + 10 cy + 100 cz. Over the voxels a
        // value linear in x, y and z averages to its value at the centroid.
        EXPECT_NEAR(object->GetValue("Mean", "DAPI"), li::Dapi(e.t, 0, 0, 0) + e.cx + 10 * e.cy + 100 * e.cz, 1e-9);

        // The label's voxel list, indexed by timepoint - 1 and the label's position within that
        // timepoint.
        const std::vector<li::Voxel>& voxels = labels[e.t - 1][e.labelIndex].second;
        double gfpSum = 0, dapiMin = 1e9, dapiMax = 0;
        for (const li::Voxel& v : voxels) {
            gfpSum += Gfp(e.t, v);
            dapiMin = std::min(dapiMin, li::Dapi(e.t, v.x, v.y, v.z));
            dapiMax = std::max(dapiMax, li::Dapi(e.t, v.x, v.y, v.z));
        }
        // Exact equality for min and max, since they are picked from voxel values and not
        // computed.
        EXPECT_DOUBLE_EQ(object->GetValue("Mean", "GFP"), gfpSum / double(voxels.size()));
        EXPECT_DOUBLE_EQ(object->GetValue("Sum", "GFP"), gfpSum);
        EXPECT_EQ(object->GetValue("Min", "DAPI"), dapiMin);
        EXPECT_EQ(object->GetValue("Max", "DAPI"), dapiMax);
        EXPECT_FALSE(std::isnan(object->GetValue("Surface Area")));
    }
    // A single voxel has no skeleton to measure; the others have.
    EXPECT_FALSE(std::isnan(session->GetRow(0)->GetValue("Skeletal Length")));
}

TEST_F(MeasuringTaskTest, LabelStatisticsTakenInOnePassGiveTheSameSessionByteForByte) {
    // Floating-point channels whose values lie far apart in magnitude (the order
    // of adding shows in every sum), labels in blobs and stripes touching the borders.
    for (UInt32 seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        UInt32 state = seed;
        // A linear congruential generator on 32-bit state, with wraparound; the same sequence
        // fills both image channels and the labels.
        auto next = [&] { return state = state * 1664525u + 1013904223u; };
        const X3DRect bounds(0, 0, 0, 23, 17, 5);
        auto image = [&](UInt32, UInt32) {
            auto volume = XVolume::MakeOwned(bounds, XVoxelType::kFloat32);
            for (SInt32 z = 0; z < 5; ++z)
                for (SInt32 y = 0; y < 17; ++y)
                    for (SInt32 x = 0; x < 23; ++x)
                        volume->SetValue(x, y, z, (double(next() % 1000000) - 3e5) / 997 * std::pow(10.0, SInt32(next() % 13) - 4));
            return volume;
        };
        auto labels = [&](UInt32, UInt32) {
            auto volume = XVolume::MakeOwned(bounds, XVoxelType::kUInt16);
            for (SInt32 z = 0; z < 5; ++z)
                for (SInt32 y = 0; y < 17; ++y)
                    for (SInt32 x = 0; x < 23; ++x) {
                        // Blocks of 6 x 5 x 3 voxels share a label, blocks with blob % 7 == 3 are
                        // written as 0, and about one voxel in five is skipped, leaving ragged
                        // labels.
                        const UInt32 blob = UInt32(x / 6 + 4 * (y / 5) + 20 * (z / 3));
                        if (next() % 5) volume->SetValue(x, y, z, blob % 7 == 3 ? 0.0 : double(1 + blob * 13 % 50));
                    }
            return volume;
        };
        const std::string name = "random" + std::to_string(seed);
        li::WriteTiff(itsDir / (name + ".tif"), 2, {"A", "B"}, image);
        li::WriteTiff(itsDir / (name + "-labels.tif"), 2, {"Labels"}, labels);
        const UInt32 sample = XImageImporter::Import(itsDir / (name + ".tif"));

        auto measure = [&](bool pass) {
            // Turned back on whatever happens.
            struct Enabled {
                explicit Enabled(bool on) { XLabelStatsPass::SetEnabled(on); }
                ~Enabled() { XLabelStatsPass::SetEnabled(true); }
            } enabled(pass);
            // The pass's answer count is global, so only the difference over this run is checked.
            const UInt64 before = XLabelStatsPass::GetAnswerCount();
            XMeasuringTask task(sample);
            const XMeasuringTask::Result result = task.MeasureLabels(itsDir / (name + "-labels.tif"), "Labels");
            XDBGetSample<XDataMeasurementSession> session(result.itsSessionID);
            XMemoryStream stream;
            session->WriteStream2(stream, 0);
            // Two channels of every object and the centroid of every masked one
            // answered from the pass, or nothing without it.
            size_t masked = 0;
            for (size_t row = 0; row < session->GetRowCount(); ++row)
                masked += dynamic_cast<const XRegionMeasurementObject&>(*session->GetRow(row)).GetRegion().HasMask();
            EXPECT_GT(masked, 0u);
            // With the pass, two channel answers per object plus one centroid answer per masked
            // region; without it, none.
            EXPECT_EQ(XLabelStatsPass::GetAnswerCount() - before, pass ? 2 * session->GetRowCount() + masked : 0);
            EXPECT_GT(session->GetRowCount(), 40u);
            return stream.TakeBuffer();
        };
        // The walked run comes first, then the one-pass run, and the two streamed sessions must
        // match byte for byte.
        const std::vector<UInt8> walked = measure(false), passed = measure(true);
        EXPECT_TRUE(walked == passed) << "the sessions differ";
    }
}

// Objects are voxels of 50 or more (the Min GFP checks) joined across faces, edges and corners.
// The minimum size drops smaller objects: at 3 the two-voxel object goes, and at 6 nothing is
// left.
TEST_F(MeasuringTaskTest, ThresholdFindsTwentySixConnectedObjectsOfTheMinimumSize) {
    XMeasuringTask task(itsImage);
    struct Case {
        UInt64 minimumVoxels;
        std::vector<std::pair<std::string, double>> objects;  // name, voxel count
    };
    const Case cases[] = {
        {3, {{"Object 1 (t1)", 5}, {"Object 2 (t1)", 3}, {"Object 1 (t2)", 5}}},
        {1, {{"Object 1 (t1)", 5}, {"Object 2 (t1)", 3}, {"Object 3 (t1)", 2}, {"Object 1 (t2)", 5}}},
        {6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimumVoxels);
        // Each call makes a new session. Object numbers restart at each timepoint while object IDs
        // run on.
        const XMeasuringTask::Result result = task.FindObjects(2, 50, c.minimumVoxels, "Blobs");
        XDBGetSample<XDataMeasurementSession> session(result.itsSessionID);
        ASSERT_EQ(session->GetRowCount(), c.objects.size());
        for (size_t row = 0; row < c.objects.size(); ++row) {
            const XMeasurementObject* object = session->GetRow(row);
            EXPECT_EQ(object->GetName(), c.objects[row].first);
            EXPECT_EQ(object->GetID(), SInt32(row + 1));
            EXPECT_EQ(object->GetValue("Voxel Count"), c.objects[row].second);
            EXPECT_GE(object->GetValue("Min", "GFP"), 50);
        }
    }
    // Blob A holds the voxel of exactly 50 but not its neighbour of 49.
    const XMeasuringTask::Result result = task.FindObjects(2, 50, 1, "Blobs");
    XDBGetSample<XDataMeasurementSession> session(result.itsSessionID);
    EXPECT_EQ(session->GetRow(0)->GetValue("Min", "GFP"), 50);
    // The five voxels of blob A average (60 + 60 + 50 + 60 + 70) / 5 = 60.
    EXPECT_DOUBLE_EQ(session->GetRow(0)->GetValue("Mean", "GFP"), (60 + 60 + 50 + 60 + 70) / 5.0);
    // Every run is a session of its own in the one folder.
    EXPECT_EQ(XDataMeasurementSession::GetSessionIDs(itsImage).size(), 4u);
}

// Names match without regard to case and numbers give strategy IDs. Each chosen strategy is used
// once, in registry order, whatever the order or repeats of the list.
TEST_F(MeasuringTaskTest, TheStrategyChoiceRestrictsWhatIsMeasured) {
    XMeasurementStrategyRegistryProtocol& registry = XMeasuringTask::GetRegistry();
    struct Case {
        std::string list;
        std::vector<UInt32> measuredBy;
        std::vector<const char*> present, absent;
    };
    const Case cases[] = {
        {"Centroid", {6}, {"Centroid X"}, {"Voxel Count", "Timepoint", "Surface Area", "Skeletal Length"}},
        {"mean,min,max,voxel count,volume,sum,standard deviation, 7", {4, 7}, {"Voxel Count", "Surface Area"},
         {"Centroid X", "Timepoint"}},
        {"TIMEPOINT", {1}, {"Timepoint"}, {"Voxel Count", "Total Length"}},
        {"3,3", {3}, {"Skeletal Length"}, {"Voxel Count"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        XMeasuringTask task(itsImage);
        // Parse checks the list against the registry's strategies.
        task.SetStrategyChoice(XStrategyChoice::Parse(c.list, registry.ListStrategies()));
        const XMeasuringTask::Result result = task.MeasureLabels(itsFiles.itsLabels, "Chosen");
        std::vector<UInt32> ids;
        for (const XMeasurementStrategyProtocol* strategy : result.itsStrategies) ids.push_back(strategy->GetID());
        EXPECT_EQ(ids, c.measuredBy);
        XDBGetSample<XDataMeasurementSession> session(result.itsSessionID);
        const std::set<XString> names = session->GetMeasurementNames();
        for (const char* name : c.present) EXPECT_TRUE(names.count(name)) << name;
        for (const char* name : c.absent) EXPECT_FALSE(names.count(name)) << name;
    }

    // Entries that choose nothing here are refused before anything is stored.
    const auto before = TakeSnapshot();
    XMeasuringTask task(itsImage);
    // Strategy 9 measures tracks (see the track import), so mixed with Centroid it fails for
    // regions. The task refuses before it stores anything.
    task.SetStrategyChoice(XStrategyChoice::Parse("Centroid,9", registry.ListStrategies()));
    const XException notForRegions = Failure([&] { task.MeasureLabels(itsFiles.itsLabels, "Tracks only"); });
    EXPECT_EQ(notForRegions.GetErrorNumber(), kErrBadArgument);
    EXPECT_NE(notForRegions.GetText().find("\"9\" does not measure region objects of 3D data"), std::string::npos)
        << notForRegions.GetText();
    EXPECT_EQ(TakeSnapshot(), before);
    // Each list is refused by Parse itself, before any task runs: an empty entry, a bare "Volume",
    // an unknown number, a name with junk, and the empty list.
    for (const char* list : {"Centroid,,7", "Volume", "12", "Surface Area, nonsense", ""}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(Failure([&] { XStrategyChoice::Parse(list, registry.ListStrategies()); }).GetErrorNumber(),
                  kErrBadArgument);
    }
}

// A one-plane image is 2D data, so strategies 5 and 8 take the place of 4 and 7 and write pixel
// and perimeter values instead of voxel and surface ones.
TEST_F(MeasuringTaskTest, OnePlaneImagesAreMeasuredByTheTwoDimensionalStrategies) {
    const auto flat = itsDir / "flat.tif", flatLabels = itsDir / "flat-labels.tif";
    const X3DRect plane(0, 0, 0, 12, 10, 1);
    li::WriteTiff(flat, 1, {"DAPI"}, [&](UInt32, UInt32) {
        auto volume = XVolume::MakeOwned(plane, XVoxelType::kUInt8);
        for (SInt32 y = 0; y < 10; ++y)
            for (SInt32 x = 0; x < 12; ++x) volume->SetValue(x, y, 0, x + y);
        return volume;
    });
    li::WriteTiff(flatLabels, 1, {"Labels"}, [&](UInt32, UInt32) { return li::MakeLabels(1, plane); });
    XMeasuringTask task(XImageImporter::Import(flat));
    EXPECT_EQ(task.GetDimension(), kSourceData2D);
    const XMeasuringTask::Result result = task.MeasureLabels(flatLabels, "Flat");
    std::vector<UInt32> ids;
    for (const XMeasurementStrategyProtocol* strategy : result.itsStrategies) ids.push_back(strategy->GetID());
    EXPECT_EQ(ids, (std::vector<UInt32>{1, 3, 5, 6, 8}));
    XDBGetSample<XDataMeasurementSession> session(result.itsSessionID);
    ASSERT_EQ(session->GetRowCount(), 1u);  // only label 3 reaches plane 0
    const XMeasurementObject* object = session->GetRow(0);
    EXPECT_EQ(object->GetValue("Pixel Count"), 6);
    // DAPI is x + y, so the mean is the mean x (1.5) plus the mean y (2) of the six pixels.
    EXPECT_DOUBLE_EQ(object->GetValue("Mean", "DAPI"), 1.5 + 2);
    EXPECT_FALSE(std::isnan(object->GetValue("Perimeter")));
    EXPECT_TRUE(std::isnan(object->GetValue("Voxel Count")));
    EXPECT_TRUE(std::isnan(object->GetValue("Surface Area")));
}

TEST_F(MeasuringTaskTest, LabelImagesThatDoNotFitAreRefusedAndTheLibraryIsUnchanged) {
    XMeasuringTask task(itsImage);
    task.MeasureLabels(itsFiles.itsLabels, "First");
    // The snapshot is taken after a good run, so each refusal must keep that session and its undo
    // step as they are.
    const auto before = TakeSnapshot();

    const auto smaller = itsDir / "smaller.tif", oneTimepoint = itsDir / "one.tif", twoChannels = itsDir / "two.tif",
               floats = itsDir / "float.tif";
    li::WriteTiff(smaller, 2, {"L"}, [](UInt32 t, UInt32) { return li::MakeLabels(t, X3DRect(0, 0, 0, 12, 10, 3)); });
    li::WriteTiff(oneTimepoint, 1, {"L"}, [](UInt32 t, UInt32) { return li::MakeLabels(t); });
    li::WriteTiff(twoChannels, 2, {"L", "M"}, [](UInt32 t, UInt32) { return li::MakeLabels(t); });
    li::WriteTiff(floats, 2, {"L"}, [](UInt32 t, UInt32) { return li::MakeLabels(t, li::Bounds(), XVoxelType::kFloat32); });
    std::ofstream(itsDir / "broken.tif") << "II*\0 not really";
    // Each case's message must name the misfit: size, timepoint count, channel count, voxel type,
    // or the path of a broken or absent file.
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {smaller, "12 x 10 x 3 voxels"},  {oneTimepoint, "1 timepoint; the image has"},
        {twoChannels, "2 channels"},      {floats, "floating-point"},
        {itsDir / "broken.tif", "broken.tif"}, {itsDir / "absent.tif", "absent.tif"}};
    for (const auto& [path, fragment] : cases) {
        SCOPED_TRACE(path.string());
        const XException e = Failure([&] { task.MeasureLabels(path, "Second"); });
        EXPECT_NE(e.GetText().find(fragment), std::string::npos) << e.GetText();
        EXPECT_EQ(TakeSnapshot(), before);
    }

    // An interrupt (Ctrl-C) during the work rolls everything back.
    XProgress::RequestInterrupt();
    EXPECT_EQ(Failure([&] { task.MeasureLabels(itsFiles.itsLabels, "Interrupted"); }).GetErrorNumber(),
              kErrInterrupted);
    XProgress::ClearInterrupt();
    EXPECT_EQ(TakeSnapshot(), before);

    // An image file that has gone is named, and nothing is stored.
    std::filesystem::remove(itsFiles.itsImage);
    // The sample still exists but its image file is gone, so finding objects, which needs the
    // pixels, fails with kErrImageFile.
    XMeasuringTask orphan(itsImage);
    const XException gone = Failure([&] { orphan.FindObjects(2, 50, 1, "Gone"); });
    EXPECT_EQ(gone.GetErrorNumber(), kErrImageFile);
    EXPECT_EQ(TakeSnapshot(), before);
}

// The cases mix separators (comma, semicolon, tab), a BOM, CRLF endings, extra header rows,
// comments, blank lines, quotes and number forms. Frame columns count from 0 and timepoint columns
// from 1.
TEST_F(MeasuringTaskTest, TracksAreReadFromCommonHeaderSpellingsAndMeasured) {
    // Track 5 moves from (2, 3, 1) at the first timepoint to (5, 7, 1) at the
    // second; track 2 is one spot at the second. Lines out of time order.
    struct Case {
        std::string text;
    };
    const Case cases[] = {
        {"track_id,frame,x,y,z\n5,1,5,7,1\n2,1,1,1,0\n5,0,2,3,1\n"},
        {"\xEF\xBB\xBFTRACK_ID,ID,FRAME,POSITION_X,POSITION_Y,POSITION_Z,POSITION_T\r\n"
         "Track ID,Spot ID,Frame,X,Y,Z,T\r\n,,,(pixel),(pixel),(pixel),(sec)\r\n"
         "5,11,1,5.0,7.0,1.0,10\r\n2,12,1,1,1,0,10\r\n5,10,0,2,3,1,0\r\n"},
        {"Track;Timepoint;X [px];Y [px];Z [px]\n# a comment\n5;2;5;7;1\n\n2;2;1;1;0\n5;1;2;3;1\n"},
        {"particle\tt\tx\ty\tz\n5\t1\t5\t7\t1\n2\t1\t1\t1\t0\n5\t0\t2\t3\t1\n"},
        {"\"Track ID\",\"time point\",\"pos_x\",\"pos_y\",\"pos_z\"\n\"5\",\"2\",\"5\",\"7\",\"1\"\n"
         "2,2,+1,1e0,0.0\n5,1,2,3,1\n,1,4,4,0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XMeasuringTask task(itsImage);
        const XMeasuringTask::Result result = task.ImportTracks(WriteText("tracks.csv", c.text), "Tracks");
        std::vector<UInt32> ids;
        for (const XMeasurementStrategyProtocol* strategy : result.itsStrategies) ids.push_back(strategy->GetID());
        // Track objects are measured by strategies 2 and 9 only.
        EXPECT_EQ(ids, (std::vector<UInt32>{2, 9}));
        EXPECT_EQ(XSampleDB::GetDB().GetUndoName(), "Import Tracks");
        XDBGetSample<XDataMeasurementSession> session(result.itsSessionID);
        ASSERT_EQ(session->GetRowCount(), 2u);

        // Rows follow ascending track ID, so track 2 is row 0 with object ID 1, whatever the line
        // order in the file.
        const auto* two = dynamic_cast<const XTrackMeasurementObject*>(session->GetRow(0));
        const auto* five = dynamic_cast<const XTrackMeasurementObject*>(session->GetRow(1));
        ASSERT_TRUE(two && five);
        EXPECT_EQ(two->GetName(), "Track 2");
        EXPECT_EQ(five->GetName(), "Track 5");
        EXPECT_EQ(two->GetID(), 1);
        EXPECT_EQ(five->GetID(), 2);
        EXPECT_EQ(two->GetValue("Tracking ID"), 2);
        EXPECT_EQ(five->GetValue("Tracking ID"), 5);
        // Coloured by the tracking ID, not the object ID.
        EXPECT_EQ(five->GetColour(), DefaultColour(5));
        EXPECT_EQ(five->GetTrack().GetColour(), DefaultColour(5));
        EXPECT_EQ(two->GetColour(), DefaultColour(2));

        EXPECT_EQ(five->GetTrack().GetTimepoints(), (std::vector<UInt32>{1, 2}));
        // Nodes take the spot's voxel as their point and keep the read position as floats.
        EXPECT_EQ(five->GetTrack().GetNode(0).GetPoint(), X3DPoint(2, 3, 1));
        EXPECT_EQ(five->GetTrack().GetPositions()[1], X3DPointF(5, 7, 1));
        EXPECT_EQ(two->GetTrack().GetTimepoints(), std::vector<UInt32>{2});
        // From (2, 3, 1) to (5, 7, 1) is a 3-4-5 step. Calibrated by 0.5 in x and y it is 2.5, and
        // over the 10 s between the timepoints the velocities are 0.5 and 0.25.
        EXPECT_DOUBLE_EQ(five->GetValue("Total Length"), 5);
        EXPECT_DOUBLE_EQ(five->GetValue("Displacement"), 5);
        EXPECT_DOUBLE_EQ(five->GetValue("CalDisplacement"), 2.5);
        EXPECT_DOUBLE_EQ(five->GetValue("TrackVelocity"), 0.5);
        EXPECT_DOUBLE_EQ(five->GetValue("CalTrackVelocity"), 0.25);
        EXPECT_EQ(five->GetValue("TimeSpan"), 2);
        EXPECT_EQ(two->GetValue("Total Length"), 0);
        EXPECT_TRUE(std::isnan(two->GetValue("TrackVelocity")));
        // Only the fifth case has a spot with an empty track ID; it is counted as untracked and
        // not imported.
        EXPECT_EQ(result.itsUntrackedSpots, &c == &cases[4] ? 1u : 0u);
    }
}

TEST_F(MeasuringTaskTest, BrokenTrackFilesNameTheLineAndLeaveTheLibraryUnchanged) {
    const auto before = TakeSnapshot();
    // Each message names the file and, where one applies, the file line and the exact problem. The
    // frame limit shows frames counting from 0 against the image's 2 timepoints, and the timepoint
    // limit shows timepoints counting from 1.
    const std::pair<std::string, std::string> cases[] = {
        {"track_id,frame,x,y,z\n1,0,1,1,1\n1,1,abc,1,1\n", "line 3: the x \"abc\" is not a number"},
        {"track_id,frame,x,y,z\n1,0,1,1,1\n\n1,1,2\n", "line 4: 3 fields where the header has at least 5"},
        {"track_id,frame,x,y,z\n1,0,1,1,1\n1,2,1,1,1\n", "line 3: frame 2 is beyond the image's 2 timepoints"},
        {"track_id,timepoint,x,y,z\n1,0,1,1,1\n", "line 2: the timepoint \"0\" is not a whole number of 1 or more"},
        {"track_id,frame,x,y,z\n1,-1,1,1,1\n", "line 2: the frame \"-1\" is not a whole number of 0 or more"},
        {"track_id,frame,x,y,z\n1.5,0,1,1,1\n", "line 2: the track ID \"1.5\" is not a whole number"},
        {"track_id,frame,x,y,z\n1,0,12,1,1\n", "line 2: the spot at (12, 1, 1) lies outside the image"},
        {"track_id,frame,x,y,z\n1,0,nan,1,1\n", "line 2: the x \"nan\" is not a number"},
        {"track_id,frame,x,y,z\n1,0,\"1,1,1\n", "line 2: a quoted field is not closed"},
        {"track_id,frame,x,y,z\n1,99999999999,1,1,1\n", "line 2: the frame \"99999999999\" is too large"},
        {"\n\nid,frame,x,y,z\n1,0,1,1,1\n", "line 3: the header names no track ID column"},
        {"track_id,POSITION_T,x,y,z\n", "POSITION_T is a time in seconds, not a frame number"},
        {"track_id,frame,timepoint,x,y\n", "both give the time"},
        {"track,track_id,frame,x,y\n", "the columns \"track\" and \"track_id\" say the same"},
        {"track_id,frame,x,z\n", "no x and y columns"},
        {"", "the file has no header line"},
    };
    for (const auto& [text, fragment] : cases) {
        SCOPED_TRACE(text);
        XMeasuringTask task(itsImage);
        const auto path = WriteText("broken.csv", text);
        const XException e = Failure([&] { task.ImportTracks(path, "Broken"); });
        // All broken or absent track files fail with kErrFile, never a partial import.
        EXPECT_EQ(e.GetErrorNumber(), kErrFile);
        EXPECT_NE(e.GetText().find(path.string()), std::string::npos) << e.GetText();
        EXPECT_NE(e.GetText().find(fragment), std::string::npos) << e.GetText();
        EXPECT_EQ(TakeSnapshot(), before);
    }
    XMeasuringTask task(itsImage);
    EXPECT_EQ(Failure([&] { task.ImportTracks(itsDir / "absent.csv", "Absent"); }).GetErrorNumber(), kErrFile);
    EXPECT_EQ(TakeSnapshot(), before);
}

TEST(TrackCsvReader, GroupsSpotsByTrackInAscendingOrderAndKeepsLineNumbers) {
    std::istringstream text("track,frame,x,y\n10,2,1.25,2\n3,0,0,0\n10,0,4,5\n");
    const XTrackCsvReader::Result read = XTrackCsvReader::Read(text, "memory");
    EXPECT_TRUE(read.itsFramesFromZero);
    EXPECT_EQ(read.itsSpotCount, 3u);
    ASSERT_EQ(read.itsTracks.size(), 2u);
    EXPECT_EQ(read.itsTracks[0].itsID, 3u);
    EXPECT_EQ(read.itsTracks[1].itsID, 10u);
    ASSERT_EQ(read.itsTracks[1].itsSpots.size(), 2u);
    const XTrackCsvReader::Spot& first = read.itsTracks[1].itsSpots[0];
    EXPECT_EQ(first.itsLine, 2u);
    EXPECT_EQ(first.itsTimepoint, 3u);
    EXPECT_EQ(first.itsPosition[0], 1.25);
    // Without a z column the z position is 0.
    EXPECT_EQ(first.itsPosition[2], 0.0);  // no z column
    EXPECT_EQ(read.itsTracks[1].itsSpots[1].itsLine, 4u);
}

namespace {

const XPolyLineMeasurementObject& LineAt(const XDataMeasurementSession& session, size_t row) {
    // Throws instead of dereferencing null, so a row of another type fails the test cleanly.
    const auto* line = dynamic_cast<const XPolyLineMeasurementObject*>(session.GetRow(row));
    if (!line) throw std::runtime_error("not a polyline object");
    return *line;
}

std::vector<X3DPoint> PointsOf(const X3DPolyLine& line) {
    std::vector<X3DPoint> points;
    for (const auto& node : line.GetNodes()) points.push_back(node.GetPoint());
    return points;
}

}  // namespace

TEST_F(MeasuringTaskTest, LineGraphsBecomePolylinesMeasuredByTheirLengthsAndTimepoint) {
    // A straight line of (3, 4, 0); a T with arms of 1, 2 and 3 at its own
    // timepoint 1; a triangle of sides 3, 4, 5 with a tail of 4.
    const auto path = WriteText("graphs.json", R"({"lines": [
        {"name": "Straight", "nodes": [[0, 0, 0], [3, 4, 0]], "segments": [[0, 1]]},
        {"nodes": [[5, 5, 1], [6, 5, 1], [5, 7, 1], [2, 5, 1]], "segments": [[0, 1], [0, 2], [3, 0]], "timepoint": 1},
        {"name": "Loop \u00b5", "nodes": [[0, 0, 0], [3, 0, 0], [0, 4, 0], [7, 0, 0]],
         "segments": [[0, 1], [1, 2], [2, 0], [1, 3]]}]})");
    XMeasuringTask task(itsImage);
    // JSON positions are read in voxels by default. The last argument is the timepoint for entries
    // that give none, so the second entry keeps its own timepoint 1.
    const XMeasuringTask::Result result =
        task.ImportLines(path, "Traced", XMeasuringTask::LineUnits::kFormatDefault, 2);
    std::vector<UInt32> ids;
    for (const XMeasurementStrategyProtocol* strategy : result.itsStrategies) ids.push_back(strategy->GetID());
    // Line objects are measured by strategies 1 and 2: timepoint and time, then lengths.
    EXPECT_EQ(ids, (std::vector<UInt32>{1, 2}));
    EXPECT_EQ(XSampleDB::GetDB().GetUndoName(), "Import Lines");
    EXPECT_EQ(XDataMeasurementSession::GetSessionIDs(itsImage), std::vector<UInt32>{result.itsSessionID});

    XDBGetSample<XDataMeasurementSession> session(result.itsSessionID);
    EXPECT_EQ(session->GetName(), "Traced");
    ASSERT_EQ(session->GetRowCount(), 3u);
    struct Expected {
        const char* name;
        double timepoint, total, calibratedTotal, longest, calibratedLongest;
        size_t lines;
    };
    // Calibration 0.5 x 0.5 x 2 µm per voxel.
    const Expected expected[] = {{"Straight", 2, 5, 2.5, NAN, NAN, 1},
                                 {"Line 2", 1, 6, 3, 5, 2.5, 3},
                                 {"Loop \xB5", 2, 16, 8, 16, 8, 4}};
    for (size_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const XPolyLineMeasurementObject& line = LineAt(*session, row);
        const Expected& e = expected[row];
        EXPECT_EQ(line.GetName(), e.name);
        EXPECT_EQ(line.GetID(), SInt32(row + 1));
        EXPECT_EQ(line.GetColour(), DefaultColour(SInt64(row + 1)));
        EXPECT_EQ(line.GetPolyLine().GetColour(), DefaultColour(SInt64(row + 1)));
        EXPECT_EQ(line.GetPolyLine().GetLineCount(), e.lines);
        EXPECT_EQ(line.GetValue("Timepoint"), e.timepoint);
        EXPECT_EQ(line.GetValue("Time"), (e.timepoint - 1) * 10.0 * 1e6);
        EXPECT_DOUBLE_EQ(line.GetValue("Total Length"), e.total);
        EXPECT_DOUBLE_EQ(line.GetValue("Total Calibrated Length"), e.calibratedTotal);
        if (std::isnan(e.longest)) {
            EXPECT_TRUE(std::isnan(line.GetValue("Longest Length")));
            EXPECT_TRUE(std::isnan(line.GetValue("Calibrated Longest Length")));
        } else {
            EXPECT_DOUBLE_EQ(line.GetValue("Longest Length"), e.longest);
            EXPECT_DOUBLE_EQ(line.GetValue("Calibrated Longest Length"), e.calibratedLongest);
        }
    }
    // Node points keep the file's order and values, since the JSON is in voxels.
    EXPECT_EQ(PointsOf(LineAt(*session, 1).GetPolyLine()),
              (std::vector<X3DPoint>{{5, 5, 1}, {6, 5, 1}, {5, 7, 1}, {2, 5, 1}}));
}

// SWC is in micrometres by default. For example node 10 at (2, 2, 2) µm becomes voxel (4, 4, 1),
// and node 11 at x = 2.1 also rounds to (4, 4, 1). Each tree is one line ordered by where its root
// appears: the root 10 comes before the root 7.
TEST_F(MeasuringTaskTest, EachSwcTreeIsOneLineInTheOrderOfItsRoot) {
    // In micrometres (0.5 x 0.5 x 2 per voxel). Node 3 comes before its
    // parent 7, the root of the second tree; node 11 rounds to the voxel of its
    // parent 10 and is kept, joined by a line of length 0.
    const std::string text = "# two trees\n"
                             "10 1 2 2 2 1 -1\n"
                             "3 3 3.5 2 2 1 7   # before its parent\n"
                             "7\t3\t0.5\t2\t2\t1\t-1\r\n"
                             "11 3 2.1 2 2 1 10\n"
                             "\n"
                             "12 3 2 4 2 1 11\n";
    XMeasuringTask task(itsImage);
    const XMeasuringTask::Result result =
        task.ImportLines(WriteText("neuron.swc", text), "Neuron", XMeasuringTask::LineUnits::kFormatDefault, 1);
    XDBGetSample<XDataMeasurementSession> session(result.itsSessionID);
    ASSERT_EQ(session->GetRowCount(), 2u);
    const XPolyLineMeasurementObject& first = LineAt(*session, 0);
    const XPolyLineMeasurementObject& second = LineAt(*session, 1);
    EXPECT_EQ(first.GetName(), "Line 1");
    EXPECT_EQ(second.GetName(), "Line 2");
    EXPECT_EQ(PointsOf(first.GetPolyLine()), (std::vector<X3DPoint>{{4, 4, 1}, {4, 4, 1}, {4, 8, 1}}));
    EXPECT_EQ(first.GetPolyLine().GetLineCount(), 2u);
    EXPECT_DOUBLE_EQ(first.GetValue("Total Length"), 4);
    EXPECT_DOUBLE_EQ(first.GetValue("Total Calibrated Length"), 2);
    // Node 3 at x = 3.5 µm is voxel x 7 and its parent 7 at x = 0.5 µm is voxel x 1, giving a
    // length of 6. The nodes keep file order.
    EXPECT_EQ(PointsOf(second.GetPolyLine()), (std::vector<X3DPoint>{{7, 4, 1}, {1, 4, 1}}));
    EXPECT_DOUBLE_EQ(second.GetValue("Total Length"), 6);

    // The reader: nodes in file order per tree, each joined to its parent (parent first).
    std::istringstream in(text);
    std::vector<XLineGraphReader::Graph> graphs;
    XLineGraphReader::Read(in, XLineGraphReader::Format::kSwc, "neuron",
                           [&](XLineGraphReader::Graph&& graph) { graphs.push_back(std::move(graph)); });
    ASSERT_EQ(graphs.size(), 2u);
    using Segments = std::vector<std::pair<UInt32, UInt32>>;
    // Node indices within each graph are in file order. Each segment is (parent, child), so node
    // 3's segment in the second graph is (1, 0).
    EXPECT_EQ(graphs[0].itsSegments, (Segments{{0, 1}, {1, 2}}));
    // The file lines of the nodes, with the comment line counted.
    EXPECT_EQ(graphs[0].itsNodeLines, (std::vector<UInt64>{2, 5, 7}));
    EXPECT_EQ(graphs[1].itsSegments, (Segments{{1, 0}}));
    EXPECT_EQ(graphs[1].DescribeNode(1), "neuron, line 4");
    // SWC gives no timepoint; the task applies the one passed to ImportLines.
    EXPECT_EQ(graphs[1].itsTimepoint, 0u);
}

TEST_F(MeasuringTaskTest, LinesInMicrometresAndInVoxelsGiveTheSameVoxelLengths) {
    // A branched tree in voxels, and the same in micrometres (0.5 x 0.5 x 2
    // per voxel) a little off the voxel centres.
    const std::vector<X3DPoint> voxels = {{1, 1, 0}, {4, 1, 0}, {4, 5, 0}, {7, 1, 1}, {4, 1, 3}};
    // Dividing by 0.5 x 0.5 x 2 and rounding gives the voxels, for example (0.6, 0.5, 0.3) becomes
    // (1.2, 1, 0.15), which rounds to (1, 1, 0).
    const std::vector<std::array<double, 3>> micrometres = {
        {0.6, 0.5, 0.3}, {2.1, 0.4, 0}, {1.9, 2.6, -0.5}, {3.5, 0.55, 2.4}, {2, 0.5, 6.9}};
    const int parents[] = {-1, 1, 2, 2, 2};
    auto swc = [&](bool inMicrometres) {
        std::string text;
        for (size_t i = 0; i < voxels.size(); ++i) {
            const auto& m = micrometres[i];
            text += inMicrometres ? fmt::format("{} 0 {} {} {} 1 {}\n", i + 1, m[0], m[1], m[2], parents[i])
                                  : fmt::format("{} 0 {} {} {} 1 {}\n", i + 1, voxels[i].x, voxels[i].y, voxels[i].z,
                                                parents[i]);
        }
        return text;
    };
    auto json = [&](bool inMicrometres) {
        std::string nodes;
        for (size_t i = 0; i < voxels.size(); ++i) {
            const auto& m = micrometres[i];
            nodes += (i ? ", " : "") + (inMicrometres ? fmt::format("[{}, {}, {}]", m[0], m[1], m[2])
                                                      : fmt::format("[{}, {}, {}]", voxels[i].x, voxels[i].y,
                                                                    voxels[i].z));
        }
        return R"({"lines": [{"nodes": [)" + nodes + R"(], "segments": [[0, 1], [1, 2], [1, 3], [1, 4]]}]})";
    };
    using Units = XMeasuringTask::LineUnits;
    // SWC defaults to micrometres and JSON to voxels; the explicit units override either.
    const std::tuple<std::string, std::string, Units> cases[] = {
        {"um.swc", swc(true), Units::kFormatDefault},
        {"voxels.swc", swc(false), Units::kVoxels},
        {"voxels.json", json(false), Units::kFormatDefault},
        {"um.json", json(true), Units::kMicrometres},
    };
    for (const auto& [name, text, units] : cases) {
        SCOPED_TRACE(name);
        XMeasuringTask task(itsImage);
        const XMeasuringTask::Result result = task.ImportLines(WriteText(name, text), "Tree", units, 1);
        XDBGetSample<XDataMeasurementSession> session(result.itsSessionID);
        ASSERT_EQ(session->GetRowCount(), 1u);
        const XPolyLineMeasurementObject& line = LineAt(*session, 0);
        EXPECT_EQ(PointsOf(line.GetPolyLine()), voxels);
        // From the hub (4, 1, 0) the arms are 3, 4, sqrt(10) and 3 voxels. Calibrated they are
        // 1.5, 2, 2.5 (from 1.5 and 2) and 6.
        EXPECT_DOUBLE_EQ(line.GetValue("Total Length"), 10 + std::sqrt(10.0));
        EXPECT_DOUBLE_EQ(line.GetValue("Total Calibrated Length"), 1.5 + 2 + 2.5 + 6);
        // The longest path in voxels and the longest in micrometres take different branches.
        EXPECT_DOUBLE_EQ(line.GetValue("Longest Length"), 4 + std::sqrt(10.0));
        EXPECT_DOUBLE_EQ(line.GetValue("Calibrated Longest Length"), 2.5 + 6);
    }
}

TEST_F(MeasuringTaskTest, BrokenLineFilesNameTheLineOrEntryAndLeaveTheLibraryUnchanged) {
    // Every broken file must fail with kErrFile, naming its path and the problem, and store
    // nothing.
    const auto before = TakeSnapshot();
    struct Case {
        const char* name;
        std::string text;
        const char* fragment;
    };
    // The image is 12 x 10 x 4 voxels, 6 x 5 x 8 µm.
    const Case cases[] = {
        {"x.swc", "1 1 1 1 1 1 -1\n2 1 x 1 1 1 1\n", "line 2: the x \"x\" is not a number"},
        {"nan.swc", "1 1 nan 1 1 1 -1\n", "line 1: the x \"nan\" is not a number"},
        {"parent.swc", "1 1 1 1 1 1 -1\n2 1 1 1 1 1 5\n", "line 2: the parent 5 of node 2 does not exist"},
        {"cycle.swc", "# a loop\n1 1 1 1 1 1 -1\n3 1 1 1 1 1 2\n2 1 1 1 1 1 3\n4 1 1 1 1 1 2\n",
         "line 3: node 3 is in a cycle of parents (3, 2) that leads to no root"},
        {"self.swc", "1 1 1 1 1 1 1\n", "line 1: node 1 is its own parent"},
        {"twice.swc", "1 1 1 1 1 1 -1\n2 1 1 1 1 1 1\n1 1 1 1 1 1 -1\n",
         "line 3: the id 1 is given again (first at line 1)"},
        {"short.swc", "1 1 1 1 1 -1\n", "line 1: 6 fields where a node has 7: id type x y z radius parent"},
        {"id.swc", "1.5 1 1 1 1 1 -1\n", "line 1: the id \"1.5\" is not a whole number of 0 or more"},
        {"root.swc", "1 1 1 1 1 1 -2\n", "line 1: the parent \"-2\" is neither -1 (a root) nor a node's id"},
        {"outside.swc", "1 1 1 1 1 1 -1\n2 1 6 1 1 1 1\n",
         "line 2: the node at (6, 1, 1) lies outside the image of 12 x 10 x 4 voxels (6 x 5 x 8 \xB5m"},
        {"empty.swc", "# nothing\n\n", "the file holds no nodes"},
        {"text.json", R"({"lines": [{"nodes": [[0, "a", 0]]}]})",
         "entry 1, node 0: a coordinate is a text, not a number"},
        {"absent.json", R"({"lines": [{"name": "A", "nodes": [[0, 0, 0], [1, 0, 0]], "segments": [[0, 2]]}]})",
         "entry 1 (\"A\"): segment 0 names node 2; the entry has 2 nodes (0 to 1)"},
        {"self.json", R"({"lines": [{"nodes": [[0, 0, 0], [1, 0, 0]], "segments": [[0, 1], [1, 1]]}]})",
         "entry 1: segment 1 joins node 1 to itself"},
        {"twice.json",
         R"({"lines": [{"nodes": [[0, 0, 0], [1, 0, 0], [2, 0, 0]], "segments": [[0, 1], [1, 2], [1, 0]]}]})",
         "entry 1: segments 0 and 2 both join nodes 1 and 0"},
        {"outside.json", R"({"lines": [{"nodes": [[0, 0, 0]]}, {"nodes": [[0, 0, 0], [11.6, 0, 0]]}]})",
         "entry 2, node 1: the node at (11.6, 0, 0) lies outside the image of 12 x 10 x 4 voxels (positions are "
         "read in voxels)"},
        {"pair.json", R"({"lines": [{"nodes": [[0, 0]]}]})", "entry 1: node 0 has 2 coordinates; a node is [x, y, z]"},
        {"key.json", R"({"lines": [{"nodes": [[0, 0, 0]], "segment": []}]})", "entry 1: unknown key \"segment\""},
        {"syntax.json", "{\"lines\": [\n{\"nodes\": [[0, 0, 0]]}\n,,]}", "not valid JSON: parse error at line 3"},
        {"none.json", R"({"lines": []})", "the file holds no lines"},
        {"object.json", R"({})", "the file has no \"lines\" list"},
        {"list.json", R"([1, 2])", "the file is not an object"},
        {"late.json", R"({"lines": [{"nodes": [[0, 0, 0]], "timepoint": 3}]})",
         "entry 1: the timepoint 3 is beyond the image's 2"},
        {"zero.json", R"({"lines": [{"nodes": [[0, 0, 0]], "timepoint": 0}]})",
         "entry 1: the timepoint 0 is not a whole number of 1 or more"},
        {"nodes.json", R"({"lines": [{"name": "x"}]})", "entry 1 (\"x\"): the entry has no nodes"},
        {"flat.json", R"({"lines": [{"nodes": [0, 0, 0]}]})", "entry 1: node 0 is the number 0, not [x, y, z]"},
        {"named.json", R"({"lines": [{"name": 7, "nodes": [[0, 0, 0]]}]})",
         "entry 1: \"name\" is the number 7, not a text"},
        {"entry.json", R"({"lines": [[0, 0, 0]]})", "entry 1 is a list, not an object"},
        {"index.json", R"({"lines": [{"nodes": [[0, 0, 0]], "segments": [[0, 0.5]]}]})",
         "entry 1, segment 0: the node index 0.5 is not a whole number of 0 or more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XMeasuringTask task(itsImage);
        const auto path = WriteText(c.name, c.text);
        const XException e =
            Failure([&] { task.ImportLines(path, "Broken", XMeasuringTask::LineUnits::kFormatDefault, 1); });
        EXPECT_EQ(e.GetErrorNumber(), kErrFile);
        EXPECT_NE(e.GetText().find(path.string()), std::string::npos) << e.GetText();
        EXPECT_NE(e.GetText().find(c.fragment), std::string::npos) << e.GetText();
        EXPECT_EQ(TakeSnapshot(), before);
    }

    XMeasuringTask task(itsImage);
    const auto units = XMeasuringTask::LineUnits::kFormatDefault;
    const auto good = WriteText("good.swc", "1 1 1 1 1 1 -1\n");
    // A default timepoint of 3 or 0, or an extension neither reader knows, is a bad argument; a
    // missing file is a file error.
    EXPECT_EQ(Failure([&] { task.ImportLines(good, "Late", units, 3); }).GetErrorNumber(), kErrBadArgument);
    EXPECT_EQ(Failure([&] { task.ImportLines(good, "Early", units, 0); }).GetErrorNumber(), kErrBadArgument);
    EXPECT_EQ(Failure([&] { task.ImportLines(WriteText("lines.txt", "1 1 1 1 1 1 -1\n"), "Text", units, 1); })
                  .GetErrorNumber(),
              kErrBadArgument);
    EXPECT_EQ(Failure([&] { task.ImportLines(itsDir / "absent.swc", "Absent", units, 1); }).GetErrorNumber(),
              kErrFile);
    EXPECT_EQ(TakeSnapshot(), before);
}
