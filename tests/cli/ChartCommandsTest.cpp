// The chart, chart-tracks, charts and chart-export commands, run as the
// program on a library built here.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "ProgramRun.h"
#include "X3DTrack.h"
#include "XDataFloat.h"
#include "XDataMeasurementSession.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XTrackMeasurementObject.h"

namespace {

class ChartCommandsTest : public testing::Test {
protected:
    // Builds the library directly through XSampleDB: a sample Image under the root, with two
    // derived sessions, Nuclei of four regions and Tracks of one track.
    void SetUp() override {
        // The counter is atomic, so fixtures set up at the same time in one process still get
        // distinct folders; the process ID separates processes.
        static std::atomic<int> counter{0};
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-cli-charts-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        itsLibrary = itsDir / "test.lmlib";
        XSampleDB& db = XSampleDB::OpenDefault(itsLibrary);
        const UInt32 image =
            db.AddSample(std::make_unique<XDataFloat>("Image", 0.0), XSampleDB::kRoot, -1, XSampleDB::kChildTypeNormal);
        auto nuclei = std::make_unique<XDataMeasurementSession>("Nuclei");
        // Region id gets Voxel Count 10 * id, Timepoint 1 + id % 2 and DAPI Mean 0.5 * id, so n1
        // is (10, 2, 0.5), n2 (20, 1, 1.0), n3 (30, 2, 1.5) and n4 (40, 1, 2.0).
        for (SInt32 id = 1; id <= 4; ++id) {
            XRegionMeasurementObject region(id, XString("n" + std::to_string(id)), X3DRegion(X3DRect(0, 0, 0, 1, 1, 1)));
            region.SetValue(10.0 * id, "Voxel Count");
            region.SetValue(1 + id % 2, "Timepoint");
            region.SetValue(0.5 * id, "Mean", "DAPI");
            nuclei->AddRow(region);
        }
        db.AddSample(std::move(nuclei), image, -1, XSampleDB::kChildTypeDerived);
        auto tracks = std::make_unique<XDataMeasurementSession>("Tracks");
        // One track of two nodes, at timepoints 1 and 2, one step apart in X.
        X3DTrack path;
        path.AddNodeInTimeOrder(X3DPoint(1, 1, 1), 1, X3DPointF(1, 1, 1));
        path.AddNodeInTimeOrder(X3DPoint(2, 1, 1), 2, X3DPointF(2, 1, 1));
        tracks->AddRow(XTrackMeasurementObject(7, "t", path));
        db.AddSample(std::move(tracks), image, -1, XSampleDB::kChildTypeDerived);
        // Closes the default library before any test starts the program on the same file.
        XSampleDB::CloseDefault();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    // The library path is put in single quotes, the same quoting that keeps the measurement list
    // in ChartListExportAndUndo as one argument.
    ProgramResult Run(const std::string& arguments, const std::string& environment = "") {
        return RunProgram(itsDir, "--library '" + itsLibrary.string() + "' " + arguments, environment);
    }

    std::filesystem::path itsDir, itsLibrary;
};

}  // namespace

TEST_F(ChartCommandsTest, ChartListExportAndUndo) {
    const ProgramResult list = Run("chart Nuclei --list");
    ASSERT_EQ(list.status, 0) << list.err;
    // The list prints tab-separated lines, each ending in the name of a measurement that can be
    // charted.
    EXPECT_NE(list.out.find("\tVoxel Count\n"), std::string::npos) << list.out;

    // Rows 0-2 are n1, n2 and n3. Grouped by timepoint they form series 1 (n2) and series 2 (n1,
    // n3), giving 2 series and 3 items, plus one dimension for each of the two measurements.
    const ProgramResult made = Run("chart Nuclei --measurements 'Voxel Count, Mean' --organise timepoint --rows 0-2");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("\"Nuclei\" under sample 1: 2 series, 3 items, 2 dimensions"), std::string::npos) << made.out;
    const ProgramResult charts = Run("charts");
    EXPECT_NE(charts.out.find("Nuclei"), std::string::npos) << charts.out;

    ASSERT_EQ(Run("chart-export Nuclei -o nuclei.json").status, 0);
    const nlohmann::json json = nlohmann::json::parse(Slurp(itsDir / "nuclei.json"));
    ASSERT_EQ(json["series"].size(), 2u);
    // Timepoint 1.0 comes first; its only item is n2, whose values are its Voxel Count 20 and its
    // DAPI Mean 1.0.
    EXPECT_EQ(json["series"][0]["name"], "Timepoint 1.0");
    EXPECT_EQ(json["series"][0]["items"][0]["name"], "n2");
    EXPECT_EQ(json["series"][0]["items"][0]["values"], nlohmann::json({20.0, 1.0}));
    EXPECT_EQ(json["dimensions"][1]["name"], "DAPI Mean");
    EXPECT_EQ(json["source_name"], "Regions");
    EXPECT_EQ(json["axes"][0]["shows"], "item number");

    ASSERT_EQ(Run("chart-export Nuclei --format csv -o nuclei.txt").status, 0);
    // Only the first 60 characters are compared: the quoted header row, a CRLF line end and the
    // start of the first series' name.
    EXPECT_EQ(Slurp(itsDir / "nuclei.txt").substr(0, 60),
              std::string("\"Series\",\"Item\",\"Colour\",\"Voxel Count\",\"DAPI Mean\"\r\n\"Timepoint 1.0\"").substr(0, 60));

    // Undo takes back the chart, which was the last change, so no charts remain.
    ASSERT_EQ(Run("undo").status, 0);
    EXPECT_EQ(Run("charts").out, "No charts.\n");
}

TEST_F(ChartCommandsTest, TrackChartsAndPictures) {
    const ProgramResult made = Run("chart-tracks Tracks --as heading");
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("1 series, 1 items, 3 dimensions"), std::string::npos) << made.out;
    ASSERT_EQ(Run("chart-export Tracks -o tracks.png --size 300x200").status, 0);
    // Bytes 1 to 3 of a PNG file's signature spell PNG.
    EXPECT_EQ(Slurp(itsDir / "tracks.png").substr(1, 3), "PNG");
    ASSERT_EQ(Run("chart-export Tracks -o tracks.svg").status, 0);
    EXPECT_NE(Slurp(itsDir / "tracks.svg").find("<svg"), std::string::npos);

    // Pointing the drawing library at a file that does not exist makes picture export fail; the
    // refusal must leave behind neither the picture nor a half-written .partial file.
    const ProgramResult missing =
        Run("chart-export Tracks -o other.png", "LEGACY_MEASUREMENTS_CHART_DRAWING=" + (itsDir / "none.so").string());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("chart-drawing library"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("CSV and JSON export need nothing more"), std::string::npos) << missing.err;
    EXPECT_FALSE(std::filesystem::exists(itsDir / "other.png"));
    EXPECT_FALSE(std::filesystem::exists(itsDir / "other.png.partial"));
}

TEST_F(ChartCommandsTest, BadRequestsAreRefusedAndAddNoChart) {
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"chart Nuclei --measurements Nothing", "no chartable measurement is named \"Nothing\""},
        {"chart Nuclei --measurements 99", "there is no chartable measurement 99"},
        {"chart Nuclei", "--measurements is required"},
        {"chart Nuclei -m 0 --organise tracking-id", "no \"Tracking ID\" measurement"},
        {"chart Nuclei -m 0 --rows 9", "row 9 is beyond"},
        {"chart-tracks Nuclei", "the session has no tracks to chart"},
        {"chart-tracks Nuclei --rows 0", "only tracks can be charted"},
        {"chart-export 1 -o x.png", "no chart has the ID or name \"1\""},
        {"chart-export Nuclei -o x.gif", "give --format png, svg, csv or json"},
    };
    for (const auto& c : cases) {
        const ProgramResult run = Run(c.arguments);
        EXPECT_NE(run.status, 0) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    }
    // None of the refused requests may have added a chart.
    EXPECT_EQ(Run("charts").out, "No charts.\n");
    // A valid chart is made first, so the refusal of --size 10x10 below can only be about the
    // size.
    ASSERT_EQ(Run("chart Nuclei -m 0").status, 0);
    const ProgramResult size = Run("chart-export Nuclei -o x.png --size 10x10");
    EXPECT_NE(size.err.find("--size takes WIDTHxHEIGHT"), std::string::npos) << size.err;
}
