// merge-libraries, and measure / find-objects --timepoints whose parts it
// joins, run as the program on the demo's image and libraries made from it.
#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "LibraryDump.h"
#include "ProgramRun.h"
#include "XDBGetMutableSample.h"
#include "XDataMeasurementSession.h"
#include "LibraryTree.h"
#include "XSampleDB.h"

namespace {

// Plain substring test used by every check on program output; an empty part always matches.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Edits a library's tables directly, around the program; sqlite3_open creates the file when
// absent, which makes foreign.db. A failed ASSERT returns from this helper only.
void Sql(const std::filesystem::path& library, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(library.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closed even when the statement failed.
    sqlite3_close(db);
}

class MergeLibrariesTest : public testing::Test {
protected:
    // The demo's image, labels and library (an image sample with calibration
    // values, its sessions folder and eleven sessions), made once.
    static void SetUpTestSuite() {
        // One data folder per process, shared by all tests of the suite and removed after the
        // last.
        ourData = std::filesystem::temp_directory_path() / ("lm-cli-merge-data-" + std::to_string(getpid()));
        std::filesystem::create_directories(ourData);
        // Runs in the data folder, so the demo writes into its demo subfolder.
        const ProgramResult demo = RunProgram(ourData, "demo --out demo");
        ASSERT_EQ(demo.status, 0) << demo.err;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(ourData, ec);
    }
    void SetUp() override {
        static int counter = 0;
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-cli-merge-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        // Each test edits its own copy of the demo library, never the shared one.
        std::filesystem::copy_file(ourData / "demo/measurements.lmlib", itsDir / "demo.lmlib");
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    // Unlike the measuring tests, no library is added: each command line names its own.
    ProgramResult MustRun(const std::string& arguments) const {
        ProgramResult result = RunProgram(itsDir, arguments);
        EXPECT_EQ(result.status, 0) << arguments << "\n" << result.err;
        return result;
    }
    // A library of the demo's image measured by one job: `measure` arguments.
    std::string MeasureInto(const std::string& library, const std::string& arguments) const {
        // Absolute paths to the shared demo files, quoted below so a path with spaces stays one
        // argument.
        const std::string image = (ourData / "demo/sample.tif").string();
        const std::string labels = (ourData / "demo/sample-labels.tif").string();
        MustRun(fmt::format("--library {} import '{}' --name Movie", library, image));
        // Both measure and find-objects get the same extra arguments, so a --timepoints list
        // limits both sessions.
        MustRun(fmt::format("--library {} measure Movie --labels '{}' --name Nuclei {}", library, labels, arguments));
        MustRun(fmt::format("--library {} find-objects Movie --channel 1 --threshold 120 --name Bright {}", library,
                            arguments));
        // The name is returned so a call can be passed straight to LibraryTree.
        return library;
    }

    static std::filesystem::path ourData;
    std::filesystem::path itsDir;
};
// Definition of the static member.
std::filesystem::path MergeLibrariesTest::ourData;

}  // namespace

TEST_F(MergeLibrariesTest, CopiesEverySampleWithItsPreferencesTwiceWhenMergedTwiceAsOneUndoStepEach) {
    // Preferences for samples 1 and 6, added directly so the copy of preferences is part of what
    // is compared.
    Sql(itsDir / "demo.lmlib",
        "INSERT INTO sample_prefs VALUES(1, 'View', 'Zoom', '2'), (6, 'Columns', 'Mean', 'hidden'), "
        "(6, 'Ticks', 'Volume', '1')");
    const std::vector<XSampleCopy> input = LibraryTree(itsDir / "demo.lmlib");
    // More than the 12 the summary counts (1 at the top and 12 sessions), so samples between them
    // are covered as well.
    ASSERT_GT(input.size(), 12u);

    const ProgramResult first = MustRun("merge-libraries out.lmlib demo.lmlib");
    EXPECT_EQ(first.out, fmt::format("Merged 1 library into out.lmlib: 1 sample at the top, 12 sessions, {} "
                                     "samples in all\n", input.size()));
    // The merged tree matches the input's.
    EXPECT_EQ(LibraryTree(itsDir / "out.lmlib"), input);

    // Merged again: a second copy of everything, under new IDs.
    MustRun("merge-libraries out.lmlib demo.lmlib");
    std::vector<XSampleCopy> twice = input;
    twice.insert(twice.end(), input.begin(), input.end());
    // The second copy gets new IDs yet still matches, so the comparison does not depend on the
    // IDs.
    EXPECT_EQ(LibraryTree(itsDir / "out.lmlib"), twice);
    {
        // Read-only open.
        XSampleDB out(itsDir / "out.lmlib", XOpenMode::kReadLibrary);
        const std::vector<UInt32> tops = out.GetChildren(XSampleDB::kRoot);
        ASSERT_EQ(tops.size(), 2u);
        EXPECT_NE(tops[0], tops[1]);
        // Both top samples keep the same name; the merge does not rename.
        EXPECT_EQ(out.GetSampleName(tops[0]), out.GetSampleName(tops[1]));
    }
    // The undo removes the second merge only.
    EXPECT_EQ(MustRun("--library out.lmlib undo").out, "Undid \"Merge Libraries\"\n");
    EXPECT_EQ(LibraryTree(itsDir / "out.lmlib"), input);
    // The input was only read.
    EXPECT_EQ(LibraryTree(itsDir / "demo.lmlib"), input);
}

TEST_F(MergeLibrariesTest, RefusedInputLeavesTheOutputByteForByteAsItWas) {
    std::filesystem::copy_file(itsDir / "demo.lmlib", itsDir / "damaged.lmlib");
    // Cuts sample 7's stored data to 40 bytes.
    Sql(itsDir / "damaged.lmlib", "UPDATE samples SET data = substr(data, 1, 40) WHERE id = 7");
    std::filesystem::copy_file(itsDir / "demo.lmlib", itsDir / "newer.lmlib");
    // A schema version above the program's own.
    Sql(itsDir / "newer.lmlib", "UPDATE library_info SET value = '999' WHERE key = 'schema'");
    std::filesystem::copy_file(itsDir / "demo.lmlib", itsDir / "unknown.lmlib");
    // Overwrites the first four bytes of sample 9's stored data.
    Sql(itsDir / "unknown.lmlib", "UPDATE samples SET data = X'99990000' || substr(data, 5) WHERE id = 9");
    // An SQLite file without the library's tables.
    Sql(itsDir / "foreign.db", "CREATE TABLE t(x)");
    std::ofstream(itsDir / "text.lmlib") << "not a library\n";
    // A zero-byte file, checked at the end to still be empty.
    std::ofstream(itsDir / "empty.lmlib");
    // The output exists before each refusal so it can be compared byte for byte.
    MustRun("merge-libraries out.lmlib demo.lmlib");

    const struct {
        const char* input;
        const char* reason;
    } cases[] = {
        {"damaged.lmlib", "sample 7 does not read"},
        {"newer.lmlib", "newer version"},
        {"unknown.lmlib", "sample 9 does not read"},
        {"foreign.db", "not a sample library"},
        {"text.lmlib", "not a sample library"},
        {"empty.lmlib", "not a sample library"},
        {"absent.lmlib", "no sample library at absent.lmlib"},
        {"out.lmlib", "out.lmlib is the output"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string before = Slurp(itsDir / "out.lmlib");
        const std::string inputBefore = Slurp(itsDir / c.input);
        // The good input first: the refusal comes before anything is copied.
        const ProgramResult refused = RunProgram(itsDir, fmt::format("merge-libraries out.lmlib demo.lmlib {}", c.input));
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(Contains(refused.err, c.input) && Contains(refused.err, c.reason)) << refused.err;
        // The error is one line.
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
        EXPECT_TRUE(Slurp(itsDir / "out.lmlib") == before);
        EXPECT_TRUE(Slurp(itsDir / c.input) == inputBefore);

        // An output that did not exist still does not.
        if (std::string(c.input) == "out.lmlib") continue;
        EXPECT_EQ(RunProgram(itsDir, fmt::format("merge-libraries new.lmlib demo.lmlib {}", c.input)).status, 1);
        EXPECT_FALSE(std::filesystem::exists(itsDir / "new.lmlib"));
    }
    EXPECT_EQ(std::filesystem::file_size(itsDir / "empty.lmlib"), 0u);
}

TEST_F(MergeLibrariesTest, JoinedTimepointRangesEqualOneJob) {
    // The reference: all timepoints in one job.
    const std::vector<XSampleCopy> oneJob = LibraryTree(itsDir / MeasureInto("one.lmlib", ""));
    // Given out of order: the objects still come in timepoint order.
    MeasureInto("t3.lmlib", "--timepoints 3");
    MeasureInto("t1.lmlib", "--timepoints 1");
    // A range and a repeat both name timepoint 2; the joined result still equals one job, so the
    // repeat adds no objects.
    MeasureInto("t2.lmlib", "--timepoints 2-2,2");
    const ProgramResult joined = MustRun("merge-libraries --join-sessions joined.lmlib t3.lmlib t1.lmlib t2.lmlib");
    // Nuclei and Bright are each joined from three parts.
    EXPECT_TRUE(Contains(joined.out, "1 sample at the top, 2 sessions (2 joined from parts)")) << joined.out;
    EXPECT_EQ(LibraryTree(itsDir / "joined.lmlib"), oneJob);
    {
        // A read-only handle to load the session; the default library is opened for GetSessionIDs.
        XSampleDB db(itsDir / "joined.lmlib", XOpenMode::kReadLibrary);
        XSampleDB::OpenDefault(itsDir / "joined.lmlib", XOpenMode::kOpenExisting);
        const std::vector<UInt32> sessions = XDataMeasurementSession::GetSessionIDs(1);
        ASSERT_EQ(sessions.size(), 2u);
        const auto session = db.LoadWorkingCopy(sessions[0]);
        // Throws std::bad_cast if the loaded sample is not a session.
        const auto& nuclei = dynamic_cast<const XDataMeasurementSession&>(*session);
        ASSERT_GT(nuclei.GetRowCount(), 3u);
        // The next object ID is one past the row count and the last row's ID equals the count, so
        // the joined rows are numbered 1 to n across the parts.
        EXPECT_EQ(nuclei.GetCounter(XDataMeasurementSession::kNextObjectID), nuclei.GetRowCount() + 1);
        EXPECT_EQ(nuclei.GetRow(nuclei.GetRowCount() - 1)->GetID(), SInt32(nuclei.GetRowCount()));
        XSampleDB::CloseDefault();
    }

    // Without joining, the same parts stay three image samples with a session each of both names.
    MustRun("merge-libraries apart.lmlib t3.lmlib t1.lmlib t2.lmlib");
    XSampleDB apart(itsDir / "apart.lmlib", XOpenMode::kReadLibrary);
    // Each part keeps its own Movie import, three in all.
    EXPECT_EQ(apart.GetChildren(XSampleDB::kRoot).size(), 3u);
}

TEST_F(MergeLibrariesTest, TimepointListsOutsideTheImageAreRefused) {
    const std::string image = (ourData / "demo/sample.tif").string();
    // An image only, no sessions, so the dump shows any change a refused command makes.
    MustRun(fmt::format("--library m.lmlib import '{}' --name Movie", image));
    const std::string before = DumpLibrary(itsDir / "m.lmlib");
    const struct {
        const char* list;
        const char* message;
    } cases[] = {
        {"0", "names timepoint 0; the image has timepoints 1 to 3"},
        {"2-4", "names timepoint 4; the image has timepoints 1 to 3"},
        {"3-1", "the range 3-1, which runs backwards"},
        {"1,,2", "is not a list of timepoints such as 1-3,7"},
        {"x", "is not a list of timepoints such as 1-3,7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // Both commands take the same lists and must give the same messages; the demo image has
        // timepoints 1 to 3.
        for (const std::string& command : {"measure Movie --labels '" + (ourData / "demo/sample-labels.tif").string() + "'",
                                          std::string("find-objects Movie --channel 1 --threshold 100")}) {
            const ProgramResult refused =
                RunProgram(itsDir, fmt::format("--library m.lmlib {} --timepoints '{}'", command, c.list));
            EXPECT_EQ(refused.status, 1);
            EXPECT_TRUE(Contains(refused.err, c.message)) << refused.err;
        }
    }
    EXPECT_EQ(DumpLibrary(itsDir / "m.lmlib"), before);
}

// A session large enough to be stored as chunks merges like any other, the
// merge is undone, and the program's edits and undo keep it byte for byte.
TEST_F(MergeLibrariesTest, ALargeSessionStoredAsChunksMergesEditsAndUndoes) {
    const std::filesystem::path big = itsDir / "demo.lmlib";
    UInt32 sessionID = 0;
    {
        XSampleDB db(big, XOpenMode::kOpenExisting);
        // The first session stored in the library is the one enlarged.
        const std::vector<UInt32> sessions = db.GetAllSamples(XDataMeasurementSession::kVersion, 0);
        ASSERT_FALSE(sessions.empty());
        sessionID = sessions.front();
        XDBGetMutableSample<XDataMeasurementSession> session(sessionID, 0, &db);
        const size_t rows = session->GetRowCount();
        ASSERT_GT(rows, 0u);
        // Copies of its rows under new IDs until the stored form is well past the chunking size.
        for (int copy = 0; session->GetRowCount() < 6000; ++copy)
            for (size_t row = 0; row < rows; ++row) {
                std::unique_ptr<XMeasurementObject> object = session->GetRow(row)->CloneObject();
                object->SetID(session->TakeObjectID());
                session->AddRow(*object);
            }
        // The edits are stored in the library by Commit.
        session.Commit();
    }
    // How many stored forms a library keeps as chunks.
    auto chunked = [](const std::filesystem::path& library) {
        sqlite3* db = nullptr;
        sqlite3_stmt* stmt = nullptr;
        int count = -1;
        if (sqlite3_open(library.c_str(), &db) == SQLITE_OK &&
            sqlite3_prepare_v2(db, "SELECT count(*) FROM sample_chunks", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return count;
    };
    // The enlarged session is stored as chunks, in one row of sample_chunks.
    EXPECT_EQ(chunked(big), 1);
    const std::vector<XSampleCopy> input = LibraryTree(big);
    MustRun("merge-libraries out.lmlib demo.lmlib");
    EXPECT_EQ(LibraryTree(itsDir / "out.lmlib"), input);
    // The merge keeps it as chunks.
    EXPECT_EQ(chunked(itsDir / "out.lmlib"), 1);

    // A CSV snapshot to compare after the delete and its undo.
    const std::string table = MustRun(fmt::format("--library demo.lmlib table {} --format csv", sessionID)).out;
    // Deleting row 2500 changes the table; the undo must bring back the same table and tree.
    MustRun(fmt::format("--library demo.lmlib delete-objects {} --rows 2500", sessionID));
    EXPECT_NE(MustRun(fmt::format("--library demo.lmlib table {} --format csv", sessionID)).out, table);
    MustRun("--library demo.lmlib undo");
    EXPECT_EQ(MustRun(fmt::format("--library demo.lmlib table {} --format csv", sessionID)).out, table);
    EXPECT_EQ(LibraryTree(big), input);
    XSampleDB db(big, XOpenMode::kReadLibrary);
    // A read-only check that the library is sound after the edit and undo.
    EXPECT_EQ(db.CheckIntegrity(), XString("ok"));
}
