// The import, measure, find-objects, import-tracks, import-lines, sessions, strategies and
// demo commands, run as the program on files and libraries made here.
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "LibraryDump.h"
#include "ProgramRun.h"
#include "XMemoryStream.h"
#include "LabelledImageFiles.h"
#include "XDBGetSample.h"
#include "XDataMeasurementSession.h"
#include "XImageSample.h"
#include "XSampleDB.h"

namespace {

using Result = ProgramResult;

// Plain substring test used by every check on program output; an empty part always matches.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each test gets a fresh temporary folder; the program runs there, so every library and file path
// in the arguments is relative to it.
class MeasuringCommandsTest : public testing::Test {
protected:
    void SetUp() override {
        // The counter tells apart the tests of one process and the process ID tells apart
        // processes, so two tests never share a folder.
        static int counter = 0;
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-cli-measuring-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
    }
    void TearDown() override {
        // The demo test opens the default library and returns without closing it, so the close
        // here keeps it from reaching the next test.
        if (XSampleDB::HasDefault()) XSampleDB::CloseDefault();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(itsDir, ec);
    }

    // Runs the program in the test's folder on its library "cells.lmlib".
    Result Run(const std::string& arguments, const std::string& library = "--library cells.lmlib") const {
        // Global options come first, then the command; an empty library gives a command line that
        // starts with a space.
        return RunProgram(itsDir, library + " " + arguments);
    }
    // A non-zero status is recorded as a failure, with the arguments and standard error, but the
    // test goes on with the result.
    Result MustRun(const std::string& arguments) const {
        Result result = Run(arguments);
        EXPECT_EQ(result.status, 0) << arguments << "\n" << result.err;
        return result;
    }

    // The image and labels of LabelledImageFiles, imported as "Cells".
    void ImportCells() {
        // The tests then use the files image.tif and labels.tif in the folder.
        labelled_image::Write(itsDir);
        MustRun("import image.tif --name Cells");
    }

    void WriteText(const std::string& name, const std::string& text) const {
        // Binary mode writes the text without newline translation; the temporary stream closes at
        // the end of the statement, so the file is complete before the program reads it.
        std::ofstream(itsDir / name, std::ios::binary) << text;
    }

    std::filesystem::path itsDir;
};

// The measurement names of a session's columns.
std::set<XString> ColumnNames(XSampleDB& db, UInt32 session) {
    // Reads the session from the library passed in rather than the default one; the temporary
    // handle lives until the names have been copied into the set.
    return XDBGetSample<XDataMeasurementSession>(session, 0, &db)->GetMeasurementNames();
}

}  // namespace

TEST_F(MeasuringCommandsTest, ImportMeasureFindTracksAndListSessions) {
    labelled_image::Write(itsDir);
    // The calibration is X,Y,Z in µm per voxel and the interval is seconds, both echoed back in
    // the summary line.
    const Result imported = MustRun("import image.tif --name Cells --calibration 0.25,0.25,1 --interval 5");
    EXPECT_EQ(imported.out, "Imported image sample 1 \"Cells\": 12 x 10 x 4 voxels, 2 channels (DAPI, GFP), "
                            "2 timepoints, 0.25 x 0.25 x 1 \xC2\xB5m per voxel, 5 s between timepoints\n");

    // The image sample is named by its name here and by its ID 1 in find-objects, so both forms
    // are checked.
    const Result measured = MustRun("measure Cells --labels labels.tif --name Nuclei");
    EXPECT_TRUE(Contains(measured.out, "\"Nuclei\" of image sample 1 \"Cells\": 4 objects\n")) << measured.out;
    // Strategies are listed by registry ID, then the measurement names, with groups separated by
    // semicolons.
    EXPECT_TRUE(Contains(measured.out, "Measured with: 1 Timepoint; 3 Skeletal Length; 4 Mean, Min, Max, Voxel "
                                       "Count, Volume, Sum, Standard Deviation; 6 Centroid; 7 Surface Area\n"))
        << measured.out;
    // Channels are taken by name; only objects above the threshold with at least 3 voxels count, 3
    // here.
    const Result found = MustRun("find-objects 1 --channel GFP --threshold 50 --min-voxels 3");
    EXPECT_TRUE(Contains(found.out, "\"GFP objects\" of image sample 1 \"Cells\": 3 objects")) << found.out;
    // Four spots: two in track 1, one in track 2 and one with an empty track_id, so 2 objects and
    // 1 spot in no track.
    WriteText("spots.csv", "track_id,timepoint,x,y,z\n1,1,2,3,1\n1,2,5,7,1\n2,2,1,1,0\n,1,0,0,0\n");
    // With no --name, the session takes its name "spots" from the file name.
    const Result tracks = MustRun("import-tracks Cells spots.csv");
    EXPECT_TRUE(Contains(tracks.out, "\"spots\" of image sample 1 \"Cells\": 2 objects")) << tracks.out;
    EXPECT_TRUE(Contains(tracks.out, "Measured with: 2 Line Length; 9 Timepoint\n")) << tracks.out;
    EXPECT_TRUE(Contains(tracks.out, "1 spots of the file belong to no track")) << tracks.out;

    const Result listed = MustRun("sessions Cells");
    // GetSessionIDs reads the default library, so it is opened just for this call and closed
    // before the program runs again.
    XSampleDB::OpenDefault(itsDir / "cells.lmlib", XOpenMode::kOpenExisting);
    const std::vector<UInt32> ids = XDataMeasurementSession::GetSessionIDs(1);
    XSampleDB::CloseDefault();
    // ASSERT rather than EXPECT because ids is indexed below.
    ASSERT_EQ(ids.size(), 3u);
    // The listing has ID, Image and Objects right-aligned in 8-wide columns, two spaces apart,
    // sessions in the order made; nucleiOnly is also what remains after both undos.
    const std::string nucleiOnly = fmt::format("{:>8}  {:>8}  {:>8}  Name\n", "ID", "Image", "Objects") +
                                   fmt::format("{:>8}  {:>8}  {:>8}  Nuclei\n", ids[0], 1, 4);
    const std::string expected = nucleiOnly + fmt::format("{:>8}  {:>8}  {:>8}  GFP objects\n", ids[1], 1, 3) +
                                 fmt::format("{:>8}  {:>8}  {:>8}  spots\n", ids[2], 1, 2);
    EXPECT_EQ(listed.out, expected);
    // With no image sample given, the same listing comes out, as this library holds only one
    // image.
    EXPECT_EQ(MustRun("sessions").out, expected);

    {
        // A library object of its own, scoped so it is gone before undo runs the program.
        XSampleDB db(itsDir / "cells.lmlib", XOpenMode::kOpenExisting);
        XDBGetSample<XDataMeasurementSession> nuclei(ids[0], 0, &db);
        EXPECT_EQ(nuclei->GetRow(0)->GetName(), "Label 3 (t1)");
        EXPECT_EQ(nuclei->GetRow(0)->GetValue("Voxel Count"), 12);
        // 12 voxels of 0.25 x 0.25 x 1 µm give 0.75.
        EXPECT_DOUBLE_EQ(nuclei->GetRow(0)->GetValue("Volume (Cal.)"), 12 * 0.25 * 0.25 * 1);
        // Mean is per channel, chosen by the channel's name as a second argument.
        EXPECT_DOUBLE_EQ(nuclei->GetRow(0)->GetValue("Mean", "DAPI"), 100 + 1.5 + 20 + 50);
    }

    // Each command was one undo step: the tracks go, then the objects found.
    EXPECT_EQ(MustRun("undo").out, "Undid \"Import Tracks\"\n");
    // Undo goes back one command at a time, newest first; Nuclei stays.
    EXPECT_EQ(MustRun("undo").out, "Undid \"Find Objects\"\n");
    EXPECT_EQ(MustRun("sessions").out, nucleiOnly);
}

TEST_F(MeasuringCommandsTest, ImportLinesMakesPolylinesInEitherUnitAsOneUndoStep) {
    ImportCells();  // 0.5 x 0.5 x 2 µm per voxel
    // Lines are id, type, x, y, z, radius, parent; node 1 is the root (parent -1) and nodes 2 and
    // 3 hang off it. In µm at 0.5 per voxel, x 2 gives voxel 4 and y 2.5 gives voxel 5, and z 0
    // stays 0.
    WriteText("neuron.swc", "# in micrometres\n1 1 0.5 0.5 0 1 -1\n2 3 2 0.5 0 1 1\n3 3 0.5 2.5 0 1 1\n");
    // The quoted name holds a space and reaches the program as one argument.
    const Result swc = MustRun("import-lines Cells neuron.swc --name 'Traced lines'");
    EXPECT_TRUE(Contains(swc.out, "\"Traced lines\" of image sample 1 \"Cells\": 1 object\n")) << swc.out;
    EXPECT_TRUE(Contains(swc.out, "Measured with: 1 Timepoint; 2 Line Length\n")) << swc.out;
    // JSON nodes are used as given: (1, 1, 0) to (4, 1, 0) gives a length of 3; the session name
    // "graphs" comes from the file name.
    WriteText("graphs.json", R"({"lines": [{"name": "Axon", "nodes": [[1, 1, 0], [4, 1, 0]], "segments": [[0, 1]]}]})");
    const Result json = MustRun("import-lines Cells graphs.json --timepoint 2");
    EXPECT_TRUE(Contains(json.out, "\"graphs\" of image sample 1 \"Cells\": 1 object\n")) << json.out;
    // The same file read with --units voxels, under a different name so the sessions can be told
    // apart.
    const Result inVoxels = MustRun("import-lines Cells neuron.swc --units voxels --name Voxels");
    EXPECT_TRUE(Contains(inVoxels.out, "\"Voxels\"")) << inVoxels.out;

    XSampleDB::OpenDefault(itsDir / "cells.lmlib", XOpenMode::kOpenExisting);
    const std::vector<UInt32> ids = XDataMeasurementSession::GetSessionIDs(1);
    XSampleDB::CloseDefault();
    // ASSERT because the three IDs are indexed below.
    ASSERT_EQ(ids.size(), 3u);
    {
        XSampleDB db(itsDir / "cells.lmlib", XOpenMode::kOpenExisting);
        XDBGetSample<XDataMeasurementSession> traced(ids[0], 0, &db), axon(ids[1], 0, &db), voxels(ids[2], 0, &db);
        // Nodes at (1, 1, 0), (4, 1, 0) and (1, 5, 0) voxels: 3 + 4.
        EXPECT_EQ(traced->GetRow(0)->GetName(), "Line 1");
        EXPECT_DOUBLE_EQ(traced->GetRow(0)->GetValue("Total Length"), 7);
        // 7 voxels times 0.5 µm per voxel.
        EXPECT_DOUBLE_EQ(traced->GetRow(0)->GetValue("Total Calibrated Length"), 3.5);
        // Without --timepoint the lines go to timepoint 1; the JSON import set 2.
        EXPECT_EQ(traced->GetRow(0)->GetValue("Timepoint"), 1);
        EXPECT_EQ(axon->GetRow(0)->GetName(), "Axon");
        EXPECT_DOUBLE_EQ(axon->GetRow(0)->GetValue("Total Length"), 3);
        EXPECT_EQ(axon->GetRow(0)->GetValue("Timepoint"), 2);
        // The same numbers read as voxels: (1, 1, 0), (2, 1, 0) and (1, 3, 0), halves rounded away from 0.
        EXPECT_DOUBLE_EQ(voxels->GetRow(0)->GetValue("Total Length"), 1 + 2);
    }
    // table takes a session by its name.
    const Result table = MustRun("table 'Traced lines'");
    EXPECT_TRUE(Contains(table.out, "Total Length")) << table.out;
    EXPECT_TRUE(Contains(table.out, "Line 1")) << table.out;
    // One undo removes only the last import, as a single step.
    EXPECT_EQ(MustRun("undo").out, "Undid \"Import Lines\"\n");
}

TEST_F(MeasuringCommandsTest, StrategiesListsTheRegistryAndTheOptionRestrictsMeasuring) {
    const Result listed = MustRun("strategies");
    // The header cell "Supported source data" has 21 characters and is padded to the column width
    // of 34, the width of "volume, polyline, external, 2D, 3D".
    const std::string width = std::string(34 - 21, ' ');
    EXPECT_TRUE(Contains(listed.out, "  ID  Flags       Supported source data" + width + "  Requires  Name\n"))
        << listed.out;
    // Flags are printed as 0x and eight upper-case hex digits.
    EXPECT_TRUE(Contains(listed.out, "   1  0xC000000B  volume, polyline, external, 2D, 3D  none      Timepoint\n"))
        << listed.out;
    // "volume, 3D" has 10 characters, plus 24 spaces makes 34.
    EXPECT_TRUE(Contains(listed.out, "   4  0x80000001  volume, 3D" + std::string(24, ' ') +
                                         "  volume    Mean, Min, Max, Voxel Count, Volume, Sum, Standard Deviation\n"))
        << listed.out;
    // "track" has 5 characters, plus 29 spaces makes 34.
    EXPECT_TRUE(Contains(listed.out, "   9  0x00000004  track" + std::string(29, ' ') + "  none      Timepoint\n"))
        << listed.out;
    // Ten line breaks in all, the header's included.
    EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 10);
    // No escape character, so no terminal colour codes when the output is not a terminal.
    EXPECT_FALSE(Contains(listed.out, "\x1b"));

    ImportCells();
    // Names and IDs mix in one list, "surface area" matches "Surface Area" despite case, and the
    // strategies are reported in ID order whatever the order given.
    const Result chosen = MustRun("measure Cells --labels labels.tif --strategies 'surface area,6'");
    EXPECT_TRUE(Contains(chosen.out, "Measured with: 6 Centroid; 7 Surface Area\n")) << chosen.out;
    XSampleDB db(itsDir / "cells.lmlib", XOpenMode::kOpenExisting);
    // The session just made is created last, so it is taken as the last of all samples.
    const std::set<XString> names = ColumnNames(db, db.GetAllSamples().back());
    EXPECT_TRUE(names.count("Surface Area") && names.count("Centroid X"));
    // Only the chosen strategies' columns are stored; Timepoint, measured when no strategies are
    // given, is absent too.
    EXPECT_FALSE(names.count("Voxel Count") || names.count("Mean") || names.count("Timepoint"));
}

TEST_F(MeasuringCommandsTest, FailingCommandsSayWhyAndLeaveTheLibraryUnchanged) {
    ImportCells();
    MustRun("measure Cells --labels labels.tif --name Nuclei");
    WriteText("broken.csv", "track_id,frame,x,y,z\n1,0,1,1,1\n1,1,one,1,1\n");
    // Node 2 names parent 9, which no line defines.
    WriteText("broken.swc", "# id type x y z radius parent\n1 1 1 1 1 1 -1\n2 1 1 1 1 1 9\n");
    WriteText("not-an-image.tif", "plain text");
    // Labels 6 voxels wide against the image's 12, so the sizes disagree.
    labelled_image::WriteTiff(itsDir / "small-labels.tif", 2, {"L"}, [](UInt32 t, UInt32) {
        return labelled_image::MakeLabels(t, X3DRect(0, 0, 0, 6, 10, 4));
    });
    // Snapshots after the setup: samples is compared after each failing case, sessions once after
    // all of them.
    const std::string samples = MustRun("samples").out;
    const std::string sessions = MustRun("sessions").out;

    // Each case pairs the arguments with a fragment its error message must hold.
    const std::pair<std::string, std::string> cases[] = {
        {"import-tracks Cells broken.csv", "broken.csv, line 3: the x \"one\" is not a number"},
        {"import-lines Cells broken.swc", "broken.swc, line 3: the parent 9 of node 2 does not exist"},
        {"measure Cells --labels small-labels.tif", "holds 6 x 10 x 4 voxels, 2 timepoints; the image has 12 x 10"},
        {"measure Cells --labels absent.tif", "absent.tif"},
        {"measure Cells --labels labels.tif --strategies 9", "\"9\" does not measure region objects of 3D data"},
        {"measure Cells --labels labels.tif --strategies Volume", "no measurement strategy has the ID or name "
                                                                  "\"Volume\""},
        {"measure Nobody --labels labels.tif", "no image sample has the ID or name \"Nobody\""},
        {"measure Nuclei --labels labels.tif", "no image sample has the ID or name \"Nuclei\""},
        {"find-objects Cells --channel 3 --threshold 50", "the image has 2 channels; there is no channel 3"},
        {"find-objects Cells --channel RFP --threshold 50", "no channel \"RFP\"; its channels: 1 DAPI, 2 GFP"},
        {"import not-an-image.tif", "not-an-image.tif"},
        {"import image.tif --calibration 1,2", "--calibration \"1,2\" is not three numbers X,Y,Z"},
        {"import image.tif --calibration 1,0,1", "a calibration must be a positive number"},
        {"sessions Nobody", "no image sample has the ID or name \"Nobody\""},
        {"import image.tif --name 'Snow\xE2\x98\x83'", "the name \"Snow?\" holds a character that Windows-1252 "
                                                       "cannot hold (U+2603)"},
        {"measure Cells --labels labels.tif --name 'N\xE2\x9C\x93'", "(U+2713)"},
        {"find-objects Cells --channel 1 --threshold 50 --name '\xE2\x9C\x93'", "(U+2713)"},
        {"import-tracks Cells broken.csv --name 'T\xE2\x9C\x93'", "(U+2713)"},
        {"find-objects Cells --channel 1 --threshold 0,5", "--threshold \"0,5\" is not a number"},
        {"import image.tif --interval 1e", "--interval \"1e\" is not a number"},
    };
    // Every case must fail with status 1, print nothing on standard output, start its error with
    // the program name and leave the samples as they were.
    for (const auto& [arguments, fragment] : cases) {
        // Names the failing case's arguments in any failure message.
        SCOPED_TRACE(arguments);
        const Result failed = Run(arguments);
        EXPECT_EQ(failed.status, 1);
        EXPECT_TRUE(failed.err.starts_with("legacy-measurements: ")) << failed.err;
        EXPECT_TRUE(Contains(failed.err, fragment)) << failed.err;
        EXPECT_TRUE(failed.out.empty()) << failed.out;
        EXPECT_EQ(MustRun("samples").out, samples);
    }
    EXPECT_EQ(MustRun("sessions").out, sessions);
    // The undo still reaches the measure done before the failures, so no failing command left an
    // undo step.
    EXPECT_EQ(MustRun("undo").out, "Undid \"Measure Labels\"\n");

    // Two image samples of one name must be named by ID.
    MustRun("import image.tif --name Cells");
    const Result ambiguous = Run("measure Cells --labels labels.tif");
    EXPECT_EQ(ambiguous.status, 1);
    // Only the first ID is fixed here, so only the text up to it is checked.
    EXPECT_TRUE(Contains(ambiguous.err, "2 image samples are named \"Cells\" (IDs 1, ")) << ambiguous.err;
    // A name taken from a file keeps what Windows-1252 holds and says what it replaced.
    std::filesystem::copy_file(itsDir / "labels.tif", itsDir / "K\xC3\xA4rne \xE2\x98\x83.tif");
    const Result fromFile = MustRun("measure 1 --labels 'K\xC3\xA4rne \xE2\x98\x83.tif'");
    // The session name is the file name without its extension, the character Windows-1252 cannot
    // hold replaced by "_"; the note on standard error names what was replaced.
    EXPECT_TRUE(Contains(fromFile.out, "\"K\xC3\xA4rne _\"")) << fromFile.out;
    EXPECT_TRUE(Contains(fromFile.err, "note: the name \"K\xC3\xA4rne _\" stands for")) << fromFile.err;
    EXPECT_TRUE(Contains(fromFile.err, "U+2603")) << fromFile.err;
    // A missing required option is a wrong command line.
    EXPECT_EQ(Run("find-objects Cells --channel 1").status, 2);
}

TEST_F(MeasuringCommandsTest, EveryNewCommandExplainsItselfWithAnExample) {
    for (const char* command :
         {"import", "measure", "find-objects", "import-tracks", "import-lines", "sessions", "strategies", "demo"}) {
        SCOPED_TRACE(command);
        // An empty library option, so help is asked for with no library at all.
        const Result help = Run(std::string(command) + " --help", "");
        EXPECT_EQ(help.status, 0) << help.err;
        EXPECT_TRUE(Contains(help.out, "Example")) << help.out;
        // The example shows the program name followed by the command.
        EXPECT_TRUE(Contains(help.out, std::string("legacy-measurements ") + command)) << help.out;
    }
}

TEST_F(MeasuringCommandsTest, DemoGeneratesMeasuresAndExportsTheSampleData) {
    // No library option: the demo makes its own library inside the --out folder, whose name holds
    // a space.
    const Result demo = Run("demo --out 'the demo'", "");
    ASSERT_EQ(demo.status, 0) << demo.err << demo.out;
    // No escape character, so no terminal colour codes.
    EXPECT_FALSE(Contains(demo.out, "\x1b"));
    const std::filesystem::path folder = itsDir / "the demo";
    for (const char* file : {"sample.tif", "sample-labels.tif", "sample-tracks.csv", "sample-traced.swc",
                             "measurements.lmlib", "Nuclei.csv", "Spots.csv", "Spot tracks.csv"})
        EXPECT_TRUE(std::filesystem::exists(folder / file)) << file;
    // The demo echoes each command it runs after "$", with its library path under the output
    // folder.
    for (const char* text : {"$ legacy-measurements --library 'the demo/measurements.lmlib' measure Sample",
                             "Made session", "Voxel Count", "Mean DAPI", "Surface Area", "Skeletal Length",
                             "Track Velocity", "--view summary", "Variance", "import-lines Sample",
                             "Session 9 \"Traced lines\": 2 objects", "Longest Length (\xC2\xB5m)"})
        EXPECT_TRUE(Contains(demo.out, text)) << text;

    XSampleDB library(folder / "measurements.lmlib", XOpenMode::kOpenExisting);
    // CheckIntegrity reports "ok" for a sound library.
    EXPECT_EQ(library.CheckIntegrity(), "ok");
    // Left open to the end; TearDown closes it.
    XSampleDB::OpenDefault(folder / "measurements.lmlib", XOpenMode::kOpenExisting);
    XSampleDB& db = XSampleDB::GetDB();
    // One image sample at the top, its sessions below it.
    const std::vector<UInt32> images = db.GetChildren(XSampleDB::kRoot);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(db.GetSampleName(images[0]), "Sample");
    std::map<XString, size_t> counts;
    // Counts are keyed by session name, so of two sessions with one name only the later count
    // stays.
    for (UInt32 id : XDataMeasurementSession::GetSessionIDs(images[0]))
        counts[db.GetSampleName(id)] = XDBGetSample<XDataMeasurementSession>(id)->GetRowCount();
    EXPECT_GT(counts["Nuclei"], 0u);
    EXPECT_GT(counts["Spots"], 0u);
    EXPECT_GT(counts["Spot tracks"], 0u);
    EXPECT_EQ(counts["Traced lines"], 2u);
    // The export holds a header line and one line per object, after the leading line break.
    const std::string nuclei = Slurp(folder / "Nuclei.csv");
    // One header line, one line per object, and the leading line break: objects + 2.
    EXPECT_EQ(size_t(std::count(nuclei.begin(), nuclei.end(), '\n')), counts["Nuclei"] + 2);
    const std::string tracks = Slurp(folder / "Spot tracks.csv");
    EXPECT_EQ(size_t(std::count(tracks.begin(), tracks.end(), '\n')), counts["Spot tracks"] + 2);
}

namespace {
// A random time series: each timepoint's labels are random boxes and balls
// (some touching, some cut by the image's edges) over two noisy channels,
// one of them floating-point.
void WriteRandomSeries(const std::filesystem::path& folder, unsigned seed, UInt32 timepoints) {
    // The volume is 40 x 30 x 8 voxels.
    const X3DRect bounds(0, 0, 0, 40, 30, 8);
    // One label plane per timepoint, indexed (z * 30 + y) * 40 + x, x fastest.
    std::vector<std::vector<UInt16>> labels(timepoints, std::vector<UInt16>(bounds.GetVolume()));
    std::mt19937 random(seed);
    for (auto& plane : labels) {
        // 10 to 39 objects per timepoint.
        const int objects = 10 + int(random() % 30);
        for (int o = 0; o < objects; ++o) {
            const int cx = int(random() % 40), cy = int(random() % 30), cz = int(random() % 8);
            // Radius 1 to 4; a box reaches r / 2 in z, so with r = 1 it is one plane thick.
            const int r = 1 + int(random() % 4);
            const bool ball = random() % 2;
            // Labels 1 to 500, drawn independently, so two objects of one timepoint can share a
            // label.
            const UInt16 label = UInt16(1 + random() % 500);
            // Centres anywhere in the volume let an object run past its edges, where it is cut.
            for (int z = 0; z < 8; ++z)
                for (int y = 0; y < 30; ++y)
                    for (int x = 0; x < 40; ++x) {
                        const int dx = x - cx, dy = y - cy, dz = z - cz;
                        const bool inside = ball ? dx * dx + dy * dy + dz * dz <= r * r
                                                 : std::abs(dx) <= r && std::abs(dy) <= r && std::abs(dz) <= r / 2;
                        // A later object overwrites the voxels of an earlier one it overlaps.
                        if (inside) plane[size_t((z * 30 + y) * 40 + x)] = label;
                    }
        }
    }
    // The writer passes timepoints counted from 1, hence labels[t - 1]; the channel argument goes
    // unused with one channel.
    labelled_image::WriteTiff(folder / "labels.tif", timepoints, {"Labels"}, [&](UInt32 t, UInt32) {
        auto volume = XVolume::MakeOwned(bounds, XVoxelType::kUInt16);
        for (SInt32 z = 0; z < 8; ++z)
            for (SInt32 y = 0; y < 30; ++y)
                for (SInt32 x = 0; x < 40; ++x) volume->SetValue(x, y, z, labels[t - 1][size_t((z * 30 + y) * 40 + x)]);
        return volume;
    });
    // A second generator, seeded from seed, gives noise that repeats for a given seed.
    std::mt19937 noise(seed * 7 + 1);
    // The noise is drawn in the order the writer calls back, values 0 to 4095.
    labelled_image::WriteTiff(folder / "image.tif", timepoints, {"A", "B"}, [&](UInt32, UInt32) {
        auto volume = XVolume::MakeOwned(bounds, XVoxelType::kUInt16);
        for (SInt32 z = 0; z < 8; ++z)
            for (SInt32 y = 0; y < 30; ++y)
                for (SInt32 x = 0; x < 40; ++x) volume->SetValue(x, y, z, double(noise() % 4096));
        return volume;
    });
}

// The stored form of the library's only session.
std::vector<UInt8> OnlySession(const std::filesystem::path& library) {
    // This handle reads the session; the default library is opened separately below because
    // GetSessionIDs reads the default one.
    XSampleDB db(library, XOpenMode::kOpenExisting);
    const std::vector<UInt32> ids = [&] {
        XSampleDB::OpenDefault(library, XOpenMode::kOpenExisting);
        auto found = XDataMeasurementSession::GetSessionIDs(1);
        XSampleDB::CloseDefault();
        return found;
    }();
    // On no session an empty vector is returned, which fails the caller's size check.
    EXPECT_EQ(ids.size(), 1u);
    if (ids.empty()) return {};
    XMemoryStream out;
    // The session's stored form, written to memory, is what the runs compare byte for byte.
    XDBGetSample<XDataMeasurementSession>(ids[0], 0, &db)->WriteStream2(out, 0);
    return out.TakeBuffer();
}
}  // namespace

// Measuring on two threads, or one timepoint at a time under a memory limit,
// stores the same session byte for byte as measuring on one thread; a limit
// below one timepoint's volumes is refused and leaves the library as it was.
TEST_F(MeasuringCommandsTest, ThreadsAndMemoryLimitGiveTheSameSession) {
    // The most held at once: one timepoint's two channels (its labels are let
    // go once scanned), 2 x 40 x 30 x 8 x 2 bytes.
    const UInt64 timepointBytes = 2 * 40 * 30 * 8 * 2;
    // Seeds 1 to 3 with 3, 4 and 5 timepoints, each rewriting image.tif and labels.tif.
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        WriteRandomSeries(itsDir, seed, 2 + seed);
        std::vector<std::vector<UInt8>> sessions;
        // Each option set measures into its own library, s0 to s3; the one-thread s0 is the
        // reference.
        for (const std::string& options : std::vector<std::string>{
                 "--threads 1", "--threads 2", "--threads 3",
                 fmt::format("--threads 2 --memory-limit {}", timepointBytes)}) {
            // sessions.size() before the push is the index of this run's library.
            const std::string library = fmt::format("--library s{}.lmlib", sessions.size());
            ASSERT_EQ(Run("import image.tif --name Series", library).status, 0);
            const Result measured = Run("measure Series --labels labels.tif --name Objects " + options, library);
            ASSERT_EQ(measured.status, 0) << options << "\n" << measured.err;
            sessions.push_back(OnlySession(itsDir / fmt::format("s{}.lmlib", sessions.size())));
            // A stored form of over 100 bytes keeps two empty results from passing as equal.
            ASSERT_GT(sessions.back().size(), 100u);
            // In the first round this compares the reference with itself.
            EXPECT_EQ(sessions.back(), sessions.front()) << options;
        }
        const std::filesystem::path last = itsDir / "s3.lmlib";
        const std::string before = DumpLibrary(last);
        // One byte below one timepoint's 38400 bytes, so 38399 must be refused.
        const Result refused = Run(fmt::format("measure Series --labels labels.tif --memory-limit {}",
                                               timepointBytes - 1),
                                   "--library s3.lmlib");
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(Contains(refused.err, "does not fit the memory limit of " + std::to_string(timepointBytes - 1)))
            << refused.err;
        // The refused run leaves s3's dump unchanged.
        EXPECT_EQ(DumpLibrary(last), before);
        // The next seed starts from new libraries.
        for (int i = 0; i < 4; ++i) std::filesystem::remove(itsDir / fmt::format("s{}.lmlib", i));
    }
    // A size with an unknown suffix is refused with status 1, here on a library never made in this
    // test.
    const Result badSize = Run("measure 1 --labels labels.tif --memory-limit 12Q", "--library x.lmlib");
    EXPECT_EQ(badSize.status, 1);
    EXPECT_TRUE(Contains(badSize.err, "\"12Q\" is no memory size")) << badSize.err;
}
