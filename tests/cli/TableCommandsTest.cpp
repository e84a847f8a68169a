// The table, export, columns and delete-objects commands, run as the
// program on a library built here.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgramRun.h"
#include "XDBGetSample.h"
#include "XDataFloat.h"
#include "XDataMeasurementSession.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XTrackMeasurementObject.h"

namespace {

// The exit status and everything the program printed, output first and then errors, in one string.
struct Result {
    int status;
    std::string out;
};

// A one-voxel region, enough to carry measurement values.
XRegionMeasurementObject Region(SInt32 id, const XString& name) {
    return XRegionMeasurementObject(id, name, X3DRegion(X3DRect(0, 0, 0, 1, 1, 1)));
}

class TableCommandsTest : public testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-cli-tables-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        itsLibrary = itsDir / "test.lmlib";
        XSampleDB& db = XSampleDB::OpenDefault(itsLibrary);
        // The sessions hang off this image as derived children.
        UInt32 image = db.AddSample(std::make_unique<XDataFloat>("Image", 0.0), XSampleDB::kRoot, -1,
                                    XSampleDB::kChildTypeNormal);

        auto nuclei = std::make_unique<XDataMeasurementSession>("Nuclei");
        // A comma and quotes in the name test CSV quoting, and 0.1 + 0.2 tests that values are
        // written at full precision.
        XRegionMeasurementObject a = Region(1, "a, \"first\"");
        a.SetValue(12.5, "Mean", "DAPI");
        a.SetValue(0.1 + 0.2, "Mean", "GFP");
        a.SetValue(10, "Voxel Count");
        // b has no GFP mean, so its cell must show N/A; its name is given with the single byte
        // \xB5, which the UTF-8 outputs below expect as two bytes.
        XRegionMeasurementObject b = Region(2, "b 5 \xB5m");
        b.SetValue(3, "Mean", "DAPI");
        b.SetValue(30, "Voxel Count");
        XRegionMeasurementObject c = Region(5, "c");
        c.SetValue(7, "Mean", "DAPI");
        c.SetValue(1, "Mean", "GFP");
        c.SetValue(20, "Voxel Count");
        nuclei->AddRow(a);
        nuclei->AddRow(b);
        nuclei->AddRow(c);
        // The track row, with index 3 and ID 9, belongs to the track view and must be left out of
        // the objects view.
        X3DTrack path;
        path.AddNodeInTimeOrder(X3DPoint(0, 0, 0), 1, X3DPointF(0, 0, 0));
        XTrackMeasurementObject track(9, "t", path);
        track.SetValue(2, "TimeSpan");
        nuclei->AddRow(track);
        itsNuclei = db.AddSample(std::move(nuclei), image, -1, XSampleDB::kChildTypeDerived);
        // Two sessions share a name, to show that a name matching more than one session is
        // refused.
        itsTwin1 = db.AddSample(std::make_unique<XDataMeasurementSession>("Twin"), image, -1,
                                XSampleDB::kChildTypeDerived);
        itsTwin2 = db.AddSample(std::make_unique<XDataMeasurementSession>("Twin"), image, -1,
                                XSampleDB::kChildTypeDerived);
        XSampleDB::CloseDefault();
    }
    void TearDown() override {
        if (XSampleDB::HasDefault()) XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    Result Run(const std::string& arguments, const std::string& environment = "") {
        // Output and errors together, as a terminal shows them.
        const ProgramResult run = RunProgram(itsDir, "--library '" + itsLibrary.string() + "' " + arguments, environment);
        // Errors are appended after the output, so a test searching out sees both.
        return {run.status, run.out + run.err};
    }

    nlohmann::ordered_json Json(const std::string& arguments) {
        Result result = Run(arguments);
        EXPECT_EQ(result.status, 0) << result.out;
        // parse throws on text that is not JSON, and the exception fails the test.
        return nlohmann::ordered_json::parse(result.out);
    }

    std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        // The file is read in binary, so CRLF line ends and single-byte encodings come back
        // unchanged.
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::filesystem::path itsDir;
    std::filesystem::path itsLibrary;
    UInt32 itsNuclei = 0, itsTwin1 = 0, itsTwin2 = 0;
};

}  // namespace

TEST_F(TableCommandsTest, JsonOfTheObjectsTable) {
    auto json = Json("table Nuclei --format json");
    EXPECT_EQ(json["session"], nlohmann::ordered_json({{"id", itsNuclei}, {"name", "Nuclei"}}));
    EXPECT_EQ(json["view"], "objects");
    std::vector<std::string> keys;
    for (auto& [key, value] : json.items()) keys.push_back(key);
    // ordered_json keeps keys in the order they were parsed, so this checks the order in which the
    // program writes them.
    EXPECT_EQ(keys, (std::vector<std::string>{"session", "view", "columns", "rows"}));

    auto columns = json["columns"];
    // The columns are ID, Name, Color, Voxel Count, Mean [DAPI] and Mean [GFP], as the text
    // heading checked in TextFitsTheWidthInBlocks shows.
    ASSERT_EQ(columns.size(), 6u);
    EXPECT_EQ(columns[0], nlohmann::ordered_json({{"heading", "ID"}, {"measurement", "ID"}, {"channel", ""},
                                                  {"numeric", true}}));
    EXPECT_EQ(columns[1]["numeric"], false);
    EXPECT_EQ(columns[4], nlohmann::ordered_json({{"heading", "Mean [DAPI]"}, {"measurement", "Mean"},
                                                  {"channel", "DAPI"}, {"numeric", true}}));
    EXPECT_EQ(columns[3]["heading"], "Voxel Count");

    auto rows = json["rows"];
    ASSERT_EQ(rows.size(), 3u);  // the track goes to the track table
    EXPECT_EQ(rows[0]["index"], 0);
    EXPECT_EQ(rows[0]["id"], 1);
    EXPECT_EQ(rows[0]["cells"].size(), 6u);
    // A numeric cell carries both text and value; the name cell carries text only.
    EXPECT_EQ(rows[0]["cells"][0], nlohmann::ordered_json({{"text", "1.0"}, {"value", 1.0}}));
    EXPECT_EQ(rows[0]["cells"][1], nlohmann::ordered_json({{"text", "a, \"first\""}}));
    EXPECT_EQ(rows[1]["cells"][1]["text"], "b 5 \xC2\xB5m");  // UTF-8
    // Cell 5 is Mean [GFP]: row 0 holds 0.1 + 0.2 exactly, while row 1, which has no such value,
    // gives a null value with N/A as text.
    EXPECT_EQ(rows[0]["cells"][5]["value"].get<double>(), 0.1 + 0.2);  // full precision
    EXPECT_TRUE(rows[1]["cells"][5]["value"].is_null());
    EXPECT_EQ(rows[1]["cells"][5]["text"], "N/A");
    EXPECT_EQ(rows[2]["index"], 2);
    EXPECT_EQ(rows[2]["id"], 5);
    std::string raw = Run("table Nuclei --format json").out;
    // The raw text must hold all 17 significant digits, not a rounded 0.3.
    EXPECT_NE(raw.find("0.30000000000000004"), std::string::npos);
}

TEST_F(TableCommandsTest, SortRowsAndViews) {
    auto sorted = Json("table " + std::to_string(itsNuclei) + " --sort 'Voxel Count' --descending --format json");
    std::vector<int> order;
    for (auto& row : sorted["rows"]) order.push_back(row["index"]);
    // Voxel counts are 10, 30 and 20 for rows 0, 1 and 2, so a descending sort gives rows 1, 2, 0.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));

    auto picked = Json("table Nuclei --sort 'Mean [DAPI]' --rows 2,0 --format json");
    order.clear();
    for (auto& row : picked["rows"]) order.push_back(row["index"]);
    // --rows keeps rows 2 and 0, and the ascending sort on Mean [DAPI], 7 against 12.5, puts row 2
    // first.
    EXPECT_EQ(order, (std::vector<int>{2, 0}));

    auto tracks = Json("table Nuclei --view track --format json");
    ASSERT_EQ(tracks["rows"].size(), 1u);
    // The track keeps its row index 3 within the session.
    EXPECT_EQ(tracks["rows"][0]["index"], 3);
    EXPECT_EQ(tracks["rows"][0]["id"], 9);

    auto summary = Json("table Nuclei --view summary --format json");
    EXPECT_EQ(summary["columns"][0], nlohmann::ordered_json({{"heading", "Name"}, {"measurement", nullptr},
                                                             {"channel", ""}, {"numeric", false}}));
    // Summary rows carry a name instead of an index; row 3, Sum, totals Voxel Count as 10 + 30 +
    // 20 = 60.
    ASSERT_EQ(summary["rows"].size(), 7u);
    EXPECT_EQ(summary["rows"][3]["name"], "Sum");
    EXPECT_FALSE(summary["rows"][3].contains("index"));
    EXPECT_EQ(summary["rows"][3]["cells"][0], nlohmann::ordered_json({{"text", "Sum"}}));
    EXPECT_EQ(summary["columns"][1]["heading"], "Voxel Count");
    EXPECT_EQ(summary["rows"][3]["cells"][1]["value"], 60.0);

    // Bad values in a well-formed command exit with 1, and this includes a range running
    // backwards; an unknown view is a usage error and exits with 2.
    EXPECT_EQ(Run("table Nuclei --rows 3").status, 1);      // the track is not in the objects table
    EXPECT_EQ(Run("table Nuclei --rows 7").status, 1);      // no such object
    EXPECT_EQ(Run("table Nuclei --rows 2-1").status, 1);    // backwards
    EXPECT_EQ(Run("table Nuclei --sort Nothing").status, 1);
    EXPECT_EQ(Run("table Nuclei --view graph").status, 2);  // not a view
}

TEST_F(TableCommandsTest, SessionsByIDOrUniqueName) {
    // Its ID finds Twin2 even though the name is shared; asked for by name, the refusal counts the
    // sessions of that name.
    EXPECT_EQ(Json("table " + std::to_string(itsTwin2) + " --format json")["session"]["id"], itsTwin2);
    Result twin = Run("table Twin");
    EXPECT_EQ(twin.status, 1);
    EXPECT_NE(twin.out.find("2 sessions are named"), std::string::npos) << twin.out;
    Result none = Run("table Missing");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.out.find("no measurement session"), std::string::npos) << none.out;
}

TEST_F(TableCommandsTest, TextFitsTheWidthInBlocks) {
    // COLUMNS sets the width the text table is laid out for.
    Result wide = Run("table Nuclei", "COLUMNS=200");
    ASSERT_EQ(wide.status, 0) << wide.out;
    EXPECT_EQ(wide.out.substr(0, wide.out.find('\n')),
              "ID   Name        Color    Voxel Count  Mean [DAPI]  Mean [GFP]");
    Result narrow = Run("table Nuclei", "COLUMNS=40");
    ASSERT_EQ(narrow.status, 0);
    // blocks starts at 1 and each empty line between blocks adds one, so at 40 columns the table
    // must split at least once, no line may be wider than 40, and the last column must still
    // appear.
    size_t longest = 0, blocks = 1;
    std::string line;
    for (std::istringstream lines(narrow.out); std::getline(lines, line);) {
        longest = std::max(longest, line.size());
        if (line.empty()) ++blocks;
    }
    EXPECT_LE(longest, 40u);
    EXPECT_GE(blocks, 2u);
    EXPECT_NE(narrow.out.find("Mean [GFP]"), std::string::npos);
}

TEST_F(TableCommandsTest, ExportWritesTheViewsBytes) {
    std::filesystem::path csv = itsDir / "out.csv";
    // Every CSV cell is quoted with inner quotes doubled, lines end in CRLF after a leading empty
    // line, the Color column is left out, and with windows-1252 the name keeps its single \xB5
    // byte.
    Result result = Run("export Nuclei --format csv --output '" + csv.string() + "' --encoding windows-1252");
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(ReadFile(csv),
              "\r\n\"ID\",\"Name\",\"Voxel Count\",\"Mean [DAPI]\",\"Mean [GFP]\"\r\n"
              "\"1.0\",\"a, \"\"first\"\"\",\"10.0\",\"12.5\",\"0.30000000000000004\"\r\n"
              "\"2.0\",\"b 5 \xB5m\",\"30.0\",\"3.0\",\"N/A\"\r\n"
              "\"5.0\",\"c\",\"20.0\",\"7.0\",\"1.0\"\r\n");

    std::filesystem::path tsv = itsDir / "out.txt";
    // TSV without --encoding writes the same name as two bytes, and --rows 1 exports only the row
    // with ID 2.
    ASSERT_EQ(Run("export Nuclei --format tsv --rows 1 --output '" + tsv.string() + "'").status, 0);
    EXPECT_EQ(ReadFile(tsv),
              "\r\nID\tName\tVoxel Count\tMean [DAPI]\tMean [GFP]\r\n"
              "2.0\tb 5 \xC2\xB5m\t30.0\t3.0\tN/A\r\n");

    // A missing output folder is an error, and the export must not create it.
    EXPECT_EQ(Run("export Nuclei --format csv --output '" + (itsDir / "no" / "such" / "x.csv").string() + "'").status,
              1);
    EXPECT_FALSE(std::filesystem::exists(itsDir / "no"));

    // A path is named as given, not encoded twice.
    const std::string missing = (itsDir / "n\xC3\xA4" "chste" / "x.csv").string();
    // The path with non-ASCII bytes must appear in the message exactly as it was passed.
    result = Run("export Nuclei --format csv --output '" + missing + "'");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find(missing), std::string::npos) << result.out;
}

TEST_F(TableCommandsTest, KeyHeadingsNameEveryColumnOnce) {
    {
        XSampleDB& db = XSampleDB::OpenDefault(itsLibrary, XOpenMode::kOpenExisting);
        auto shapes = std::make_unique<XDataMeasurementSession>("Shapes");
        XRegionMeasurementObject a = Region(1, "a");
        a.SetValue(4, "Surface Area");
        a.SetValue(1.5, "Surface Area (Cal.)");
        a.SetValue(2, "Mean", "DAPI");
        shapes->AddRow(a);
        // Shapes goes under the same image as Nuclei, found as the normal parent of Nuclei.
        db.AddSample(std::move(shapes), db.GetNormalParent(itsNuclei), -1, XSampleDB::kChildTypeDerived);
        XSampleDB::CloseDefault();
    }
    auto headerOf = [](const std::string& text) { return text.substr(0, text.find("\r\n")); };
    Result shown = Run("table Shapes --format tsv");
    ASSERT_EQ(shown.status, 0) << shown.out;
    // Default headings are display names: Mean drops its channel and both area columns show as
    // Surface Area, so two headings come out alike.
    EXPECT_EQ(headerOf(shown.out), "ID\tName\tMean\tSurface Area\tSurface Area");

    Result keys = Run("table Shapes --format tsv --headings keys");
    ASSERT_EQ(keys.status, 0) << keys.out;
    // With keys, every heading is distinct and shows the channel and the full measurement name.
    EXPECT_EQ(headerOf(keys.out), "ID\tName\tMean [DAPI]\tSurface Area\tSurface Area (Cal.)");
    // Everything from the first CRLF on is identical, so only the heading line changes.
    EXPECT_EQ(keys.out.substr(keys.out.find("\r\n")), shown.out.substr(shown.out.find("\r\n")));

    const std::filesystem::path csv = itsDir / "shapes.csv";
    ASSERT_EQ(Run("export Shapes --format csv --headings keys --output '" + csv.string() + "'").status, 0);
    EXPECT_EQ(ReadFile(csv), "\r\n\"ID\",\"Name\",\"Mean [DAPI]\",\"Surface Area\",\"Surface Area (Cal.)\"\r\n"
                             "\"1.0\",\"a\",\"2.0\",\"4.0\",\"1.5\"\r\n");
    Result text = Run("table Shapes --headings keys");
    EXPECT_NE(text.out.find("Surface Area (Cal.)"), std::string::npos) << text.out;
    // units is not a choice for headings, so the command line itself is refused with 2.
    EXPECT_EQ(Run("table Shapes --headings units").status, 2);
}

TEST_F(TableCommandsTest, ColumnsHideAndShowByDisplayName) {
    // Mean hides both Mean [DAPI] and Mean [GFP], which share that display name, and Color goes
    // too, leaving three columns.
    Result hide = Run("columns Nuclei --hide Mean --hide Color");
    ASSERT_EQ(hide.status, 0) << hide.out;
    EXPECT_NE(hide.out.find("hidden  Mean"), std::string::npos) << hide.out;
    EXPECT_NE(hide.out.find("shown   Voxel Count"), std::string::npos) << hide.out;
    auto table = Json("table Nuclei --format json");
    std::vector<std::string> headings;
    for (auto& column : table["columns"]) headings.push_back(column["heading"]);
    EXPECT_EQ(headings, (std::vector<std::string>{"ID", "Name", "Voxel Count"}));

    ASSERT_EQ(Run("columns Nuclei --show Mean").status, 0);
    // Showing Mean brings back both channels, 3 + 2 = 5 columns, while Color stays hidden.
    EXPECT_EQ(Json("table Nuclei --format json")["columns"].size(), 5u);
    ASSERT_EQ(Run("undo").status, 0);  // one step per command
    EXPECT_EQ(Json("table Nuclei --format json")["columns"].size(), 3u);

    // An unknown name, and a name that is both hidden and shown, are each refused with 1.
    EXPECT_EQ(Run("columns Nuclei --hide Nothing").status, 1);
    EXPECT_EQ(Run("columns Nuclei --hide Mean --show Mean").status, 1);
}

TEST_F(TableCommandsTest, DeleteObjectsIsOneUndoStep) {
    Result deleted = Run("delete-objects Nuclei --rows 0,2");
    ASSERT_EQ(deleted.status, 0) << deleted.out;
    auto rows = Json("table Nuclei --format json")["rows"];
    ASSERT_EQ(rows.size(), 1u);
    // Rows 0 and 2, with IDs 1 and 5, are gone; the track row does not count in the objects view.
    EXPECT_EQ(rows[0]["id"], 2);
    // Only one object row is left, so a row listed twice and row 5 are both refused.
    EXPECT_EQ(Run("delete-objects Nuclei --rows 0,0").status, 1);
    EXPECT_EQ(Run("delete-objects Nuclei --rows 5").status, 1);
    ASSERT_EQ(Run("undo").status, 0);
    // One undo brings back both deleted objects together.
    EXPECT_EQ(Json("table Nuclei --format json")["rows"].size(), 3u);
}
