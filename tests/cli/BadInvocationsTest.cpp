// Bad command lines, one table for all commands: each is refused with one
// line on stderr and a non-zero exit code, and the library keeps every byte.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgramRun.h"
#include "LabelledImageFiles.h"
#include "LibraryDump.h"

namespace fs = std::filesystem;

namespace {

using Result = ProgramResult;

// A TIFF of one page declaring 10^9 x 10^9 deflate-compressed 16-bit pixels in a 100-byte strip.
void WriteHugeTiff(const fs::path& path) {
    // The image is built in a zeroed 300-byte buffer: a little-endian header ("II", the number 42,
    // the directory at offset 8), then the directory itself.
    std::string b(300, '\0');
    // Both writers copy a value in the host's byte order to a byte offset, with no bounds check,
    // so every offset used must lie inside the 300 bytes.
    auto put16 = [&](size_t at, UInt16 v) { std::memcpy(&b[at], &v, 2); };
    auto put32 = [&](size_t at, UInt32 v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'I', b[1] = 'I';
    put16(2, 42), put32(4, 8);
    const UInt16 tags[][2] = {{256, 4}, {257, 4}, {258, 3}, {259, 3}, {262, 3}, {273, 4}, {278, 4}, {279, 4}};
    const UInt32 values[] = {1000000000, 1000000000, 16, 8, 1, 200, 1000000000, 100};
    // Eight entries starting at offset 10 end at 106, and the four zero bytes after them are left
    // as they are, so the directory chain ends after this one page.
    put16(8, 8);
    for (int i = 0; i < 8; ++i) {
        // Entry i lies at 10 + 12 * i, so the last (i = 7) is at 94; each entry holds its tag, its
        // type, a count of 1 and the value at the same position in values.
        const size_t at = 10 + 12 * i;
        put16(at, tags[i][0]), put16(at + 2, tags[i][1]), put32(at + 4, 1), put32(at + 8, values[i]);
    }
    // Streaming the std::string writes all 300 bytes, including the embedded zero bytes.
    std::ofstream(path, std::ios::binary) << b;
}

// Each test gets its own temporary folder, holding the input files below and the library
// cells.lmlib that every Run names.
class BadInvocationsTest : public testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        // The process ID keeps separate test processes apart, and the counter keeps apart the
        // tests run within one process.
        itsDir = fs::temp_directory_path() / ("lm-cli-bad-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(itsDir);
        labelled_image::Write(itsDir);
        // Valid tracks and SWC inputs, used only as arguments to commands that must fail for some
        // other reason.
        std::ofstream(itsDir / "spots.csv") << "track_id,timepoint,x,y,z\n1,1,2,3,1\n1,2,5,7,1\n";
        std::ofstream(itsDir / "tree.swc") << "1 1 1 1 1 1 -1\n2 3 2 1 1 1 1\n";
        // A text file with an image's extension, for readers that must judge a file by its content
        // rather than its name.
        std::ofstream(itsDir / "text.tif") << "a text file, whatever its name says\n";
        // The damaged copies are cut from the real image: one keeps half of its bytes, the other
        // only its first 16.
        const std::string image = Slurp(itsDir / "image.tif");
        std::ofstream(itsDir / "truncated.tif", std::ios::binary) << image.substr(0, image.size() / 2);
        std::ofstream(itsDir / "header-only.tif", std::ios::binary) << image.substr(0, 16);
        // A folder whose name ends in .tif, so the path exists but is not a file.
        fs::create_directories(itsDir / "folder.tif");
        WriteHugeTiff(itsDir / "huge.tif");
    }
    void TearDown() override {
        std::error_code ec;
        // The error code stops a failed clean-up from throwing out of TearDown.
        fs::remove_all(itsDir, ec);
    }

    // Every command works on cells.lmlib, a relative path that resolves inside itsDir, where the
    // tests later dump the library.
    Result Run(const std::string& arguments) const { return RunProgram(itsDir, "--library cells.lmlib " + arguments); }
    // A setup step must succeed; on failure, the command and the program's stderr are printed.
    void MustRun(const std::string& arguments) const {
        const Result result = Run(arguments);
        ASSERT_EQ(result.status, 0) << arguments << "\n" << result.err;
    }

    fs::path itsDir;
};

// One refused command line, together with a piece of text its error line must contain.
struct BadCase {
    std::string arguments;
    std::string says;  // a part of the message
};

}  // namespace

TEST_F(BadInvocationsTest, EachIsRefusedInOneLineAndChangesNothing) {
    // An image sample "Cells" with sessions "Nuclei" and "Blobs"; two image
    // samples named "Twin"; two sessions of Cells named "Same".
    for (const char* step : {"import image.tif --name Cells", "measure Cells --labels labels.tif --name Nuclei",
                             "find-objects Cells --channel GFP --threshold 50 --name Blobs",
                             "measure Cells --labels labels.tif --name Same", "measure 1 --labels labels.tif --name Same",
                             "import image.tif --name Twin", "import image.tif --name Twin"})
        MustRun(step);
    // A snapshot of the whole library after setup; every refused case is compared against it.
    const std::string before = DumpLibrary(itsDir / "cells.lmlib");
    // DumpLibrary returns "" when the library cannot be read, and two empty dumps compare equal,
    // so an empty snapshot would let every unchanged-library check pass.
    ASSERT_FALSE(before.empty());

    // The says texts are searched as substrings, so a short one such as "9999" only checks that
    // the message names the bad value.
    const BadCase cases[] = {
        // Samples that are not there, or not one.
        {"measure Nobody --labels labels.tif", "no image sample has the ID or name \"Nobody\""},
        {"measure 9999 --labels labels.tif", "9999"},
        {"table Nobody", "\"Nobody\""},
        {"delete-objects 9999 --rows 0", "9999"},
        {"arithmetic merge Nuclei Nobody", "\"Nobody\""},
        {"measure Twin --labels labels.tif", "2 image samples are named \"Twin\""},
        {"table Same", "Same"},
        {"join Same --rows 0,1", "Same"},
        // A session where an image sample is expected, and the reverse.
        {"measure Nuclei --labels labels.tif", "no image sample has the ID or name \"Nuclei\""},
        {"find-objects Nuclei --channel 1 --threshold 50", "\"Nuclei\""},
        {"import-tracks Blobs spots.csv", "\"Blobs\""},
        {"import-lines Blobs tree.swc", "\"Blobs\""},
        {"sessions Nuclei", "\"Nuclei\""},
        {"table Cells", "\"Cells\""},
        {"export Cells --format csv --output cells.csv", "\"Cells\""},
        {"delete-objects Cells --rows 0", "\"Cells\""},
        {"columns Cells --hide Mean", "\"Cells\""},
        {"join Cells --rows 0,1", "\"Cells\""},
        {"arithmetic colocalise Cells Nuclei", "\"Cells\""},
        // Files that are missing or cannot be read.
        {"import absent.tif", "absent.tif"},
        {"measure Cells --labels absent.tif", "absent.tif"},
        {"import-tracks Cells absent.csv", "absent.csv"},
        {"import truncated.tif", "truncated.tif"},
        {"import header-only.tif", "header-only.tif"},
        {"import text.tif", "text.tif"},
        {"import folder.tif", "folder.tif"},
        {"import huge.tif", "huge.tif"},
        {"measure Cells --labels huge.tif", "huge.tif"},
        {"measure Cells --labels truncated.tif", "truncated.tif"},
        {"measure Cells --labels text.tif", "text.tif"},
        {"import-tracks Cells labels.tif", "labels.tif"},
        {"import-lines Cells absent.swc", "absent.swc"},
        {"import-lines Cells spots.csv", "spots.csv: the file is neither SWC (.swc) nor JSON (.json)"},
        // Option values that make no sense.
        {"find-objects Cells --channel 1 --threshold -5", "the threshold -5 is below 0"},
        {"find-objects Cells --channel 1 --threshold nan", "threshold"},
        {"find-objects Cells --channel 0 --threshold 50", "no channel 0"},
        // Once taken as the largest count: a session with no objects.
        {"find-objects Cells --channel 1 --threshold 50 --min-voxels -1", "--min-voxels"},
        {"import image.tif --calibration 1,2", "--calibration \"1,2\" is not three numbers X,Y,Z"},
        {"import image.tif --calibration -1,1,1", "a calibration must be a positive number"},
        {"import image.tif --interval -3", "interval"},
        {"table Nuclei --view sideways", "--view"},
        {"table Nuclei --format xml", "--format"},
        {"table Nuclei --rows 5-2", "5-2"},
        {"table Nuclei --sort \"No Such Column\"", "No Such Column"},
        {"export Nuclei --format csv --output out.csv --encoding latin-9", "--encoding"},
        {"delete-objects Nuclei --rows 99", "99"},
        {"delete-objects Nuclei --rows 0,0", "0"},
        {"measure Cells --labels labels.tif --strategies Nonsense", "\"Nonsense\""},
        {"find-objects Cells --channel 1 --threshold 50 --strategies 99", "\"99\""},
        {"arithmetic divide Nuclei Blobs", "divide"},
        {"import-lines Cells tree.swc --units mm", "--units"},
        {"import-lines Cells tree.swc --timepoint 0", "--timepoint"},
        {"import-lines Cells tree.swc --timepoint 3", "the image has 2 timepoints; there is no timepoint 3"},
        {"no-such-command", "subcommand"},
        {"table Nuclei --no-such-option", "--no-such-option"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        // All cases run against the same library, so a case that changed it would also disturb the
        // cases after it.
        const Result result = Run(c.arguments);
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.status, -1) << "the program did not exit by itself";
        EXPECT_FALSE(result.err.empty());
        // find returns the first newline, which must be the last character: for "a\nb\n" it
        // returns 1, not 3, and the check fails. An empty stderr would pass this line, because
        // size() - 1 wraps to npos, which is why emptiness is checked first.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line:\n" << result.err;
        // Every refusal starts with the program's name.
        EXPECT_TRUE(result.err.starts_with("legacy-measurements: ")) << result.err;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        // Checked in every round rather than once at the end, so the trace names the case that
        // changed the library.
        EXPECT_TRUE(DumpLibrary(itsDir / "cells.lmlib") == before) << "the library changed";
    }
}

namespace {
// Runs one statement on a library file, as damage from outside would.
void Damage(const fs::path& library, const std::string& sql) {
    // A failed open ends the helper without running the statement; any error text from SQLite is
    // printed and then freed.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(library.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}
}  // namespace

TEST_F(BadInvocationsTest, DamagedLibrariesAreReadWithoutLoopingOrCrashing) {
    for (const char* step : {"import image.tif --name Cells", "measure Cells --labels labels.tif --name Nuclei"})
        MustRun(step);
    const fs::path library = itsDir / "cells.lmlib";
    // A loop cuts samples off from the root: the image's parent becomes its own
    // session (which lies in a folder under the image). They are still listed, once each.
    const std::string cells = "(SELECT id FROM samples WHERE name = CAST('Cells' AS BLOB))";
    const std::string nuclei = "(SELECT id FROM samples WHERE name = CAST('Nuclei' AS BLOB))";
    // Cells now hangs below Nuclei, which hangs below a folder under Cells, so none of the three
    // leads back to the root.
    Damage(library, "UPDATE samples SET parent = " + nuclei + " WHERE id = " + cells);
    Result listed = Run("samples");
    EXPECT_EQ(listed.status, 0) << listed.err;
    // Each name must be found, and a second search starting one past the first hit must find
    // nothing, so a listing that walks the loop more than once fails.
    for (const char* name : {"Cells", "Measurement Sessions", "Nuclei"}) {
        const size_t at = listed.out.find(name);
        EXPECT_NE(at, std::string::npos) << name << "\n" << listed.out;
        EXPECT_EQ(listed.out.find(name, at + 1), std::string::npos) << name << " listed twice\n" << listed.out;
    }
    // A sample that is its own parent.
    Damage(library, "UPDATE samples SET parent = id WHERE name = CAST('Measurement Sessions' AS BLOB)");
    // Listing must still finish and succeed, and Nuclei must still appear.
    listed = Run("samples");
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_NE(listed.out.find("Nuclei"), std::string::npos) << listed.out;

    // A session whose stored bytes end early, or were overwritten.
    const std::string before = DumpLibrary(library);
    // The three damages are applied in turn to the same row: first half of the bytes (substr
    // counts from 1), then zeroes, then random bytes, each as long as the data stored at that
    // moment.
    for (const char* damage : {"substr(data, 1, length(data) / 2)", "zeroblob(length(data))", "randomblob(length(data))"}) {
        SCOPED_TRACE(damage);
        Damage(library, std::string("UPDATE samples SET data = ") + damage + " WHERE id = " + nuclei);
        // The damaged state becomes the new reference, since reading the data must neither repair
        // nor rewrite it.
        const std::string damaged = DumpLibrary(library);
        for (const char* arguments : {"table Nuclei", "delete-objects Nuclei --rows 0", "join Nuclei --rows 0,1"}) {
            SCOPED_TRACE(arguments);
            const Result result = Run(arguments);
            // Unreadable data must give exactly status 1, not a crash or a hang.
            EXPECT_EQ(result.status, 1);
            EXPECT_TRUE(result.err.starts_with("legacy-measurements: ")) << result.err;
            EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "not one line:\n" << result.err;
            EXPECT_TRUE(DumpLibrary(library) == damaged) << "the library changed";
        }
    }
    // Without this check, damage that never reached the file would let every check above pass.
    EXPECT_TRUE(before != DumpLibrary(library)) << "the damage did not reach the file";
}
