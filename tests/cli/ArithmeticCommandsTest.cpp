// The arithmetic and join commands, run as the program on a library with an
// imported image and its sessions.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fmt/format.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgramRun.h"
#include "XDBGetSample.h"
#include "XDataFloat.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XImageImporter.h"
#include "XPolyLineMeasurementObject.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XTiffWriter.h"

namespace {

// Exit status of a program run and its output and errors joined together.
struct Result {
    int status;
    std::string out;
};

// Builds a region object named after its ID, at timepoint 1, with a voxel count equal to the box
// volume; boxes are given as two corners, so {0, 0, 0, 2, 2, 1} holds 4 voxels.
XRegionMeasurementObject Region(SInt32 id, const X3DRect& box) {
    XRegionMeasurementObject object(id, XString("Object " + std::to_string(id)), X3DRegion(box));
    object.SetValue(1.0, "Timepoint");
    object.SetValue(double(box.GetVolume()), "Voxel Count");
    return object;
}

class ArithmeticCommandsTest : public testing::Test {
protected:
    // Each test gets its own temporary folder, named from the process ID and a counter, so runs
    // never share a library file.
    void SetUp() override {
        static std::atomic<int> counter{0};
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-cli-arith-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        itsLibrary = itsDir / "test.lmlib";

        // A one-channel image of two timepoints.
        const X3DRect box(0, 0, 0, 40, 40, 2);
        // Two volumes of the same box, written as two timepoints of one channel.
        auto first = XVolume::MakeOwned(box, XVoxelType::kUInt8), second = XVolume::MakeOwned(box, XVoxelType::kUInt8);
        XTiffWriter::WriteHyperstack(itsDir / "cells.tif", {{first.get()}, {second.get()}}, {});

        XSampleDB& db = XSampleDB::OpenDefault(itsLibrary);
        itsImage = XImageImporter::Import(itsDir / "cells.tif");
        const UInt32 folder = XDataFolder::GetSessionsFolder(itsImage, true);
        // Nuclei 1 (0..4) overlaps Spots 1 (3..6), and Nuclei 2 ends at x = 13, where Spots 2
        // begins, so the sessions have one overlapping pair and one pair that meet without sharing
        // voxels.
        itsNuclei = AddSession(folder, "Nuclei", {Region(1, {0, 0, 0, 4, 4, 1}), Region(2, {10, 0, 0, 13, 3, 1})});
        itsSpots = AddSession(folder, "Spots", {Region(1, {3, 3, 0, 6, 6, 1}), Region(2, {13, 0, 0, 15, 3, 1})});

        // Rows 0 and 1 are side-by-side regions, 0..2 and 2..4 in x, that the join tests combine;
        // row 2 is a polyline, which makes rows 0 and 2 a refused join.
        auto objects = std::make_unique<XDataMeasurementSession>("Objects");
        objects->AddRow(Region(1, {0, 0, 0, 2, 2, 1}));
        objects->AddRow(Region(2, {2, 0, 0, 4, 2, 1}));
        X3DPolyLine line;
        line.AddLine(line.AddNode({0, 0, 0}), line.AddNode({3, 0, 0}));
        objects->AddRow(XPolyLineMeasurementObject(3, "Line", line));
        itsObjects = db.AddSample(std::move(objects), folder, -1, XSampleDB::kChildTypeDerived);

        // A session that belongs to no image sample.
        const UInt32 other = db.AddSample(std::make_unique<XDataFloat>("Not an image", 0.0), XSampleDB::kRoot, -1,
                                          XSampleDB::kChildTypeNormal);
        // The Stray session lies under a sample that is not an image, for the refusal cases.
        itsStray = AddSession(XDataFolder::GetSessionsFolder(other, true), "Stray", {Region(1, {0, 0, 0, 1, 1, 1})});
        // The library is closed so that the program, run as a separate process, can open the file.
        XSampleDB::CloseDefault();
    }
    void TearDown() override {
        // Test bodies open and close the library themselves, and a failed assertion between the
        // two can leave it open.
        if (XSampleDB::HasDefault()) XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    static UInt32 AddSession(UInt32 folder, const char* name, const std::vector<XRegionMeasurementObject>& rows) {
        auto session = std::make_unique<XDataMeasurementSession>(name);
        for (const auto& row : rows) session->AddRow(row);
        return XSampleDB::GetDB().AddSample(std::move(session), folder, -1, XSampleDB::kChildTypeDerived);
    }

    // The library path is passed in single quotes so that spaces in the temporary path stay one
    // argument.
    Result Run(const std::string& arguments) {
        // Output and errors together, as a terminal shows them.
        const ProgramResult run = RunProgram(itsDir, "--library '" + itsLibrary.string() + "' " + arguments);
        return {run.status, run.out + run.err};
    }

    // Every sample's ID, name and, for sessions, object count.
    std::vector<std::string> Library() {
        // Opens the existing file only for the listing and closes it again, so it is never held
        // open while the program runs; the list serves as a snapshot for before-and-after
        // comparisons.
        XSampleDB& db = XSampleDB::OpenDefault(itsLibrary, XOpenMode::kOpenExisting);
        std::vector<std::string> all;
        for (UInt32 id : db.GetAllSamples()) {
            std::string line = std::to_string(id) + " " + db.GetSampleName(id);
            if (db.GetSampleVersion(id).IsA(XDataMeasurementSession::kVersion))
                line += " (" + std::to_string(XDBGetSample<XDataMeasurementSession>(id)->GetRowCount()) + ")";
            all.push_back(line);
        }
        XSampleDB::CloseDefault();
        return all;
    }

    std::filesystem::path itsDir, itsLibrary;
    UInt32 itsImage = 0, itsNuclei = 0, itsSpots = 0, itsObjects = 0, itsStray = 0;
};

}  // namespace

TEST_F(ArithmeticCommandsTest, ColocalisePrintsTheNewSessionsInStoredOrderAndUndoesAsOneStep) {
    const std::vector<std::string> before = Library();
    // The first session is named and the second given by ID, so both ways of naming a session are
    // covered.
    Result result = Run("arithmetic colocalise Nuclei " + std::to_string(itsSpots));
    ASSERT_EQ(result.status, 0) << result.out;
    // The four new sessions are expected to take the IDs right after the stray session, the last
    // sample the fixture added, in the order they are printed.
    const UInt32 first = itsStray + 1;
    const std::string expected =
        "Colocalize sessions made 4 new sessions of image sample " + std::to_string(itsImage) + " \"cells.tif\":\n" +
        "      ID  Objects  Name\n" +
        fmt::format("{:>8}        2  \"Nuclei\" touching \"Spots\"\n", first) +
        fmt::format("{:>8}        1  \"Nuclei\" not touching \"Spots\"\n", first + 1) +
        fmt::format("{:>8}        1  \"Spots\" not touching \"Nuclei\"\n", first + 2) +
        fmt::format("{:>8}        1  \"Nuclei\" overlapping \"Spots\"\n", first + 3);
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(Library().size(), before.size() + 4);

    result = Run("undo");
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out, "Undid \"Session Arithmetic\"\n");
    // One undo removes all four sessions and restores the exact listing.
    EXPECT_EQ(Library(), before);
}

TEST_F(ArithmeticCommandsTest, EveryOperationRunsByNameOrSpelling) {
    struct XCase {
        const char* operation;
        size_t outputs;
    };
    // Both spellings of colocalise and internalise are accepted; merge makes one session and the
    // others make four each.
    for (const XCase& c : {XCase{"merge", 1}, XCase{"colocalize", 4}, XCase{"internalise", 4},
                           XCase{"internalize", 4}, XCase{"subtract", 4}}) {
        // The count is taken again on each pass because earlier operations are not undone and
        // their sessions stay in the library.
        const size_t before = Library().size();
        Result result = Run(std::string("arithmetic ") + c.operation + " Nuclei Spots");
        EXPECT_EQ(result.status, 0) << c.operation << "\n" << result.out;
        EXPECT_EQ(Library().size(), before + c.outputs) << c.operation;
    }
}

TEST_F(ArithmeticCommandsTest, RefusedArgumentsLeaveTheLibraryUnchanged) {
    const std::vector<std::string> before = Library();
    struct XCase {
        std::string arguments;
        int status;
        std::string message;
    };
    // Refused arguments exit with status 1 and an unknown operation such as divide with status 2;
    // an image ID is not a session ID, and rows must be distinct, in range and written as a proper
    // list.
    const XCase cases[] = {
        {"arithmetic colocalise Nuclei " + std::to_string(itsImage), 1, "no measurement session has the ID or name"},
        {"arithmetic colocalise Nuclei Nobody", 1, "no measurement session has the ID or name \"Nobody\""},
        {"arithmetic subtract Nuclei Stray", 1, "belong to different image samples"},
        {"arithmetic merge Stray Nuclei", 1, "does not lie in the \"Measurement Sessions\" folder of an image sample"},
        {"arithmetic divide Nuclei Spots", 2, "divide not in"},
        {"join Objects --rows 0,2", 1, "these objects cannot be joined"},
        {"join Objects --rows 0", 1, "these objects cannot be joined"},
        {"join Objects --rows 0,0", 1, "row 0 is listed twice"},
        {"join Objects --rows 1,7", 1, "row 7 is beyond the session's 3 objects"},
        {"join Objects --rows 1-", 1, "is not a row list"},
    };
    for (const XCase& c : cases) {
        Result result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.out;
        EXPECT_NE(result.out.find(c.message), std::string::npos) << c.arguments << "\n" << result.out;
        EXPECT_EQ(Library(), before) << c.arguments;
    }
}

TEST_F(ArithmeticCommandsTest, JoinAddsOneObjectAsOneUndoStep) {
    // The new object takes ID 4, after the existing IDs 1 to 3, and lands in row 3, after the
    // three existing rows.
    Result result = Run("join Objects --rows 0,1");
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out, "Joined 2 objects of session " + std::to_string(itsObjects) +
                              " \"Objects\" into object 4 \"Joined Region 1\" (row 3)\n");
    // The range 0-1 names the same rows as the list 0,1, and the session is given by ID this time.
    result = Run("join " + std::to_string(itsObjects) + " --rows 0-1");
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find("\"Joined Region 2\" (row 4)"), std::string::npos) << result.out;

    // Undo reverts only the second join, so four rows remain, and row 3 is the first joined
    // object.
    result = Run("undo");
    EXPECT_EQ(result.out, "Undid \"Join Objects\"\n");
    XSampleDB::OpenDefault(itsLibrary, XOpenMode::kOpenExisting);
    {
        XDBGetSample<XDataMeasurementSession> session(itsObjects);
        ASSERT_EQ(session->GetRowCount(), 4u);
        EXPECT_EQ(session->GetRow(3)->GetName(), "Joined Region 1");
        // The joined region spans 0..4 in x, the union of the two boxes, and its voxel count is 4
        // plus 4, giving 8.
        EXPECT_EQ(dynamic_cast<const XRegionMeasurementObject*>(session->GetRow(3))->GetRegion(),
                  X3DRegion(X3DRect(0, 0, 0, 4, 2, 1)));
        EXPECT_EQ(session->GetRow(3)->GetValue("Voxel Count"), 8.0);
    }
    XSampleDB::CloseDefault();
}

TEST_F(ArithmeticCommandsTest, ObjectsJoinedInANewSessionTakeAnUnusedID) {
    for (const char* operation : {"colocalise", "merge"}) {
        SCOPED_TRACE(operation);
        ASSERT_EQ(Run(std::string("arithmetic ") + operation + " Nuclei Spots").status, 0);
        XSampleDB::OpenDefault(itsLibrary, XOpenMode::kOpenExisting);
        // The fixture stored Nuclei, Spots and Objects first, so index 3 is the first session the
        // operation made.
        const UInt32 made = XDataMeasurementSession::GetSessionIDs(itsImage).at(3);
        XSampleDB::CloseDefault();
        Result result = Run("join " + std::to_string(made) + " --rows 0,1");
        ASSERT_EQ(result.status, 0) << result.out;

        XSampleDB::OpenDefault(itsLibrary, XOpenMode::kOpenExisting);
        {
            XDBGetSample<XDataMeasurementSession> session(made);
            ASSERT_GE(session->GetRowCount(), 3u);
            std::set<SInt32> ids;
            for (size_t row = 0; row < session->GetRowCount(); ++row) ids.insert(session->GetRow(row)->GetID());
            EXPECT_EQ(ids.size(), session->GetRowCount());
            // The session's next-ID counter must stay above the largest ID in use, so later
            // objects cannot collide with the joined one.
            EXPECT_GT(session->GetCounter(XDataMeasurementSession::kNextObjectID), UInt32(*ids.rbegin()));
        }
        XSampleDB::CloseDefault();
        // Two undos, first the join and then the operation, return the library to the fixture
        // state before the next operation runs.
        ASSERT_EQ(Run("undo").status, 0);
        ASSERT_EQ(Run("undo").status, 0);
    }
}
