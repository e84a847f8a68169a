// Sessions in a sample library: listed through the image sample's folder,
// written by one process and read back by another, repaired with the
// calibration of the image they belong to.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ModelTestSupport.h"
#include "XClassRegistry.h"
#include "XDBGetMutableSample.h"
#include "XDBGetSample.h"
#include "XDataFloat.h"
#include "XDatabaseErrors.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XGetCalibrationTool.h"
#include "XMemoryStream.h"
#include "XPolyLineMeasurementObject.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XSessionColumnModel.h"
#include "XSummarizeSession.h"
#include "XSurfaceAreaMemntStgy.h"
#include "XTrackMeasurementObject.h"
#include "XUndoSample.h"

using namespace model_test;

namespace {

// A stand-in for an image sample: the sessions only need a parent that is not a folder.
class ImageStandIn : public XDataSample {
public:
    // The class's version key: GetVersion returns it, Register files the reader under it, and the
    // schema-2 test writes it into the image row's version column so that row reads back as an
    // ImageStandIn.
    static constexpr XVersion kVersion{59001, 0};
    using XDataSample::XDataSample;
    XVersion GetVersion() const override { return kVersion; }
    // Adds a reader for kVersion to XClassRegistry, with XDataSample::kVersion as its second
    // argument. SetUp calls this before each test, so a library reopened from file can rebuild the
    // image rows these tests add.
    static void Register() {
        XClassRegistry::Get().RegisterClassA(
            kVersion, XDataSample::kVersion, nullptr,
            [](XStream& stream, XVersion, UInt32 options) -> std::unique_ptr<XStorable> {
                // The reader builds an empty ImageStandIn and lets ReadStream2 fill it from the
                // stream, passing the caller's options through unchanged.
                auto image = std::make_unique<ImageStandIn>();
                image->ReadStream2(stream, options);
                return image;
            },
            nullptr, "ImageStandIn");
    }
};

// Each test gets its own temporary directory and a default library opened there. TearDown closes
// the library and removes the directory, so no file carries over from one test to the next.
class SessionLibrary : public testing::Test {
protected:
    void SetUp() override {
        RegisterClasses();
        ImageStandIn::Register();
        // The static counter is shared by every test in the process and the pid separates
        // processes, so no two tests get the same directory. For example, the third test run by
        // pid 1234 gets "lm-model-1234-2".
        static std::atomic<int> counter{0};
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-model-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        itsPath = itsDir / "sessions.lmlib";
        // Tests that call OpenDefault again on itsPath get a fresh connection, so what they read
        // comes from the file rather than from the earlier connection's state.
        XSampleDB::OpenDefault(itsPath);
    }
    // The library is closed before its directory is removed. The error_code overload of remove_all
    // reports failure through ec instead of throwing from TearDown.
    void TearDown() override {
        XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }
    static XSampleDB& DB() { return XSampleDB::GetDB(); }

    std::filesystem::path itsDir;
    std::filesystem::path itsPath;
};

// Adds an ImageStandIn under the library root at position -1 as a normal child and returns the new
// sample ID.
UInt32 AddImage(const char* name) {
    return XSampleDB::GetDB().AddSample(std::make_unique<ImageStandIn>(name), XSampleDB::kRoot, -1,
                                        XSampleDB::kChildTypeNormal);
}

// Gets the image's sessions folder, passing true, and adds the session under it as a derived
// child. The listing test expects only sessions added this way to be returned.
UInt32 AddSession(UInt32 image, std::unique_ptr<XDataMeasurementSession> session) {
    const UInt32 folder = XDataFolder::GetSessionsFolder(image, true);
    return XSampleDB::GetDB().AddSample(std::move(session), folder, -1, XSampleDB::kChildTypeDerived);
}

// A 3D mask over the rect (2, 3, 4)–(5, 6, 6) with every voxel whose index modulo 9 is 4 cleared,
// so indices 4, 13, 22 and so on are holes. The pattern is fixed, so a fresh Ring() compares equal
// to a region read back from the library.
X3DRegion Ring() {
    XMaskVolume mask(X3DRect(2, 3, 4, 5, 6, 6));
    for (size_t i = 0; i < mask.GetSize(); ++i) mask.GetData()[i] = (i % 9 == 4) ? 0 : 1;
    return X3DRegion(mask);
}

// The same session every time it is built: a region, a polyline and a track.
std::unique_ptr<XDataMeasurementSession> MakeSession() {
    // Every value is fixed, so a second call builds a session that ExpectSameRows can compare with
    // one read back from the file.
    auto s = std::make_unique<XDataMeasurementSession>("Objects of Ch1");
    XRegionMeasurementObject region(1, "Region 1", Ring());
    region.SetValue(41, "Voxel Count");
    region.SetValue(12.5, "Mean", "Ch1");
    region.SetValue(-3.25, "Mean", "Ch2");
    X3DPolyLine line;
    // Three nodes: a at the origin, b at (3, 4, 0) and c at (3, 4, 12). The second line joins them
    // from c to b.
    const UInt32 a = line.AddNode({0, 0, 0}), b = line.AddNode({3, 4, 0}), c = line.AddNode({3, 4, 12});
    line.AddLine(a, b), line.AddLine(c, b);
    line.SetColour(XARGB32Colour(255, 0, 200, 100));
    XPolyLineMeasurementObject polyLine(2, "Line 2", line);
    polyLine.SetValue(18, "Total Length");
    X3DTrack track;
    // The nodes are added with timepoints 3, 1 and 2. The round-trip test expects them back in
    // timepoint order, 1, 2, 3, at positions (-2, 2, 2), (3, 3, 3) and (1, 1, 1). So the fractions
    // are gone: -2.75 comes back as -2 and 1.5 as 1.
    track.AddNodeInTimeOrder({1, 1, 1}, 3, {1.5f, 1.25f, 1});
    track.AddNodeInTimeOrder({2, 2, 2}, 1, {-2.75f, 2, 2});
    track.AddNodeInTimeOrder({3, 3, 3}, 2, {3, 3, 3});
    XTrackMeasurementObject trackObject(3, "Track 1", track);
    trackObject.SetValue(1, "Tracking ID");
    trackObject.SetValue(0.5, "TrackVelocity");
    // An alpha of 127 is set so the round trip must keep a colour that is not fully opaque.
    trackObject.SetColour(XARGB32Colour(127, 9, 9, 9));
    s->AddRow(region);
    s->AddRow(polyLine);
    s->AddRow(trackObject);
    // Each counter gets its own nonzero value, so ExpectSameRows would notice if the counters were
    // lost or swapped on the way through the file.
    s->SetCounter(XDataMeasurementSession::kNextObjectID, 4);
    s->SetCounter(XDataMeasurementSession::kNextJoinedObject, 2);
    s->SetCounter(XDataMeasurementSession::kCounterWord2, 5);
    s->SetCounter(XDataMeasurementSession::kNextJoinedTrack, 3);
    return s;
}

// Compares the name, the column list, every counter from 0 up to kCounterCount, and then each
// row's version, ID, name, colour and values. The row-count ASSERT ends the comparison before rows
// past the shorter session would be indexed.
void ExpectSameRows(const XDataMeasurementSession& a, const XDataMeasurementSession& b) {
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetColumns(), b.GetColumns());
    for (size_t w = 0; w < XDataMeasurementSession::kCounterCount; ++w)
        EXPECT_EQ(a.GetCounter(XDataMeasurementSession::Counter(w)), b.GetCounter(XDataMeasurementSession::Counter(w)));
    ASSERT_EQ(a.GetRowCount(), b.GetRowCount());
    for (size_t i = 0; i < a.GetRowCount(); ++i) {
        SCOPED_TRACE(i);
        const XMeasurementObject& x = *a.GetRow(i);
        const XMeasurementObject& y = *b.GetRow(i);
        EXPECT_EQ(x.GetVersion(), y.GetVersion());
        EXPECT_EQ(x.GetID(), y.GetID());
        EXPECT_EQ(x.GetName(), y.GetName());
        EXPECT_EQ(x.GetColour(), y.GetColour());
        EXPECT_EQ(x.GetValues().size(), y.GetValues().size());
        for (const auto& v : x.GetValues()) {
            // Each value holds an index into the row's keys. The key is a pair of name and
            // channel, which is used to look up the same value in the other session.
            const XMeasurementKey& key = *x.GetKey(v.itsKeyIndex);
            EXPECT_EQ(y.GetValue(key.first, key.second), v.itsValue) << key.first;
        }
    }
}

// An image with no sessions has an empty list. A float added under the folder and a session added
// as a normal child are both left out, so the list holds only the two sessions added by
// AddSession, in the order they were added.
TEST_F(SessionLibrary, SessionsAreListedFromTheImageFolder) {
    const UInt32 image = AddImage("image");
    const UInt32 bare = AddImage("bare");
    EXPECT_TRUE(XDataMeasurementSession::GetSessionIDs(bare).empty());

    const UInt32 first = AddSession(image, MakeSession());
    const UInt32 folder = XDataFolder::GetSessionsFolder(image, false);
    DB().AddSample(std::make_unique<XDataFloat>("not a session", 1.0), folder, -1, XSampleDB::kChildTypeDerived);
    DB().AddSample(std::make_unique<XDataMeasurementSession>("other type"), folder, -1, XSampleDB::kChildTypeNormal);
    const UInt32 second = AddSession(image, std::make_unique<XDataMeasurementSession>("second"));
    EXPECT_EQ(XDataMeasurementSession::GetSessionIDs(image), (std::vector<UInt32>{first, second}));

    // Read access of another class is refused with 2210.
    EXPECT_EQ(ErrorOf([&] { XDBGetSample<XDataMeasurementSession> s(folder); }), kErrWrongSampleClass);
    // The mutable accessor refuses a folder ID with the same error as the read accessor.
    EXPECT_EQ(ErrorOf([&] { XDBGetMutableSample<XDataMeasurementSession> s(folder); }), kErrWrongSampleClass);
}

TEST_F(SessionLibrary, ChangesCommittedThroughTheAccessorAreStored) {
    const UInt32 id = AddSession(AddImage("image"), MakeSession());
    {
        // The edit is stored by Commit while the accessor is alive. The block then ends the
        // accessor before the library is reopened below.
        XDBGetMutableSample<XDataMeasurementSession> session(id);
        session->GetRow(0)->SetValue(7, "Max", "Ch1");
        session->DeleteRows({1});
        session.Commit();
    }
    XSampleDB::OpenDefault(itsPath);  // a fresh connection: read from the file
    XDBGetSample<XDataMeasurementSession> session(id);
    ASSERT_EQ(session->GetRowCount(), 2u);
    EXPECT_EQ(session->GetRow(0)->GetValue("Max", "Ch1"), 7);
    // Deleting row 1, the polyline, moves the track from index 2 up to index 1.
    EXPECT_EQ(session->GetRow(1)->GetName(), "Track 1");
    EXPECT_EQ(session->GetID(), id);
}

// The child process writes the library and the parent reads it back, so the stored form must be
// complete in the file itself. The default library is closed before fork so the child does not
// inherit the parent's open connection.
TEST_F(SessionLibrary, ASessionWrittenByAnotherProcessReadsBackEqual) {
    XSampleDB::CloseDefault();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // In the child, any exception becomes exit status 3. _exit ends the child without running the
    // parent's test teardown or exit handlers in that process.
    if (child == 0) {
        int status = 0;
        try {
            XSampleDB::OpenDefault(itsPath);
            AddSession(AddImage("image"), MakeSession());
            XSampleDB::CloseDefault();
        } catch (...) {
            status = 3;
        }
        _exit(status);
    }
    int status = -1;
    // The parent waits for the child and goes on only if it ended normally with status 0, the
    // status it reports when nothing threw.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // Opens only the file the child wrote. Its root holds the single image, and the session is
    // found under that image's sessions folder.
    XSampleDB::OpenDefault(itsPath, XOpenMode::kOpenExisting);
    const std::vector<UInt32> top = DB().GetChildren(XSampleDB::kRoot);
    ASSERT_EQ(top.size(), 1u);
    const std::vector<UInt32> ids = XDataMeasurementSession::GetSessionIDs(top[0]);
    ASSERT_EQ(ids.size(), 1u);
    XDBGetSample<XDataMeasurementSession> read(ids[0]);
    const std::unique_ptr<XDataMeasurementSession> expected = MakeSession();
    ExpectSameRows(*read, *expected);

    const auto& region = dynamic_cast<const XRegionMeasurementObject&>(*read->GetRow(0));
    EXPECT_EQ(region.GetRegion(), Ring());
    const auto& line = dynamic_cast<const XPolyLineMeasurementObject&>(*read->GetRow(1));
    EXPECT_EQ(line.GetPolyLine(), dynamic_cast<const XPolyLineMeasurementObject&>(*expected->GetRow(1)).GetPolyLine());
    const auto& track = dynamic_cast<const XTrackMeasurementObject&>(*read->GetRow(2)).GetTrack();
    const auto& expectedTrack = dynamic_cast<const XTrackMeasurementObject&>(*expected->GetRow(2)).GetTrack();
    // The track is compared as its X3DPolyLine base, meaning its nodes and lines. Timepoints and
    // positions are then checked on their own against the expected values.
    EXPECT_EQ(static_cast<const X3DPolyLine&>(track), static_cast<const X3DPolyLine&>(expectedTrack));
    EXPECT_EQ(track.GetTimepoints(), (std::vector<UInt32>{1, 2, 3}));
    EXPECT_EQ(track.GetPositions(), (std::vector<X3DPointF>{{-2, 2, 2}, {3, 3, 3}, {1, 1, 1}}));
    EXPECT_EQ(track.GetColour(), XARGB32Colour(127, 9, 9, 9));
}

// Reading a session for its table, summary or export decodes no region mask;
// the first request for a region's voxels (FetchData, or the mask itself)
// decodes it, equal to the mask stored, and copies of the row share it.
TEST_F(SessionLibrary, RegionMasksAreDecodedOnDemand) {
    // Five rows with the same Ring mask, each with its own Voxel Count, so every decoded mask can
    // be checked against one fresh Ring().
    auto made = std::make_unique<XDataMeasurementSession>("Rings");
    for (int i = 1; i <= 5; ++i) {
        XRegionMeasurementObject region(i, "Region", Ring());
        region.SetValue(i * 1.5, "Voxel Count");
        made->AddRow(region);
    }
    const UInt32 id = AddSession(AddImage("image"), std::move(made));
    // A fresh connection, so the rows read below come from the file and no mask starts out already
    // decoded.
    XSampleDB::OpenDefault(itsPath);  // a fresh connection: read from the file
    std::vector<XColumnPair> columns;
    std::vector<std::vector<double>> summary;
    std::vector<XString> names;
    // Three reads happen before any mask is checked: the summary, the column model and a full
    // WriteStream2. After them, the loop below still expects no mask to be resident.
    SummarizeSession(id, columns, summary, names);
    const XSessionColumnModel table(id);
    EXPECT_EQ(table.GetRows().size(), 5u);
    XDBGetSample<XDataMeasurementSession> session(id);
    XMemoryStream written;
    session->WriteStream2(written, 0);
    EXPECT_GT(written.GetBuffer().size(), 0u);
    auto regionOf = [&](size_t row) -> const X3DRegion& {
        return dynamic_cast<const XRegionMeasurementObject&>(*session->GetRow(row)).GetRegion();
    };
    for (size_t row = 0; row < 5; ++row) EXPECT_FALSE(regionOf(row).IsMaskResident()) << row;

    // FetchData is called on a copy of row 1, yet the session's own row 1 becomes resident. That
    // is how the test shows that copies share the decoded mask, while row 2 stays undecoded.
    std::unique_ptr<XMeasurementObject> copy = session->GetRow(1)->CloneObject();
    copy->FetchData();
    EXPECT_TRUE(regionOf(1).IsMaskResident());
    EXPECT_FALSE(regionOf(2).IsMaskResident());
    const X3DRegion expected = Ring();
    for (size_t row = 0; row < 5; ++row) {
        // GetMaskVolume decodes each remaining row on request. The bounds must match Ring(), and
        // voxels are compared only as set or clear, not by their byte values.
        const XMaskVolume* mask = regionOf(row).GetMaskVolume();
        ASSERT_NE(mask, nullptr);
        const XMaskVolume* original = expected.GetMaskVolume();
        ASSERT_EQ(mask->GetBounds(), original->GetBounds());
        for (size_t i = 0; i < mask->GetSize(); ++i) ASSERT_EQ(mask->GetData()[i] != 0, original->GetData()[i] != 0);
    }
}

// Reads the library file through its own connection, as another program would.
class RawLibrary {
public:
    // Opens the file read-only through its own SQLite connection. Failure is reported with EXPECT
    // because gtest's ASSERT macros work only in functions returning void.
    explicit RawLibrary(const std::filesystem::path& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &itsDB, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    }
    ~RawLibrary() { sqlite3_close(itsDB); }
    // The first column of each row of a query, as bytes.
    std::vector<std::vector<UInt8>> Column(const std::string& sql) const {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(itsDB, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        std::vector<std::vector<UInt8>> rows;
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* data = static_cast<const UInt8*>(sqlite3_column_blob(stmt, 0));
            rows.emplace_back(data, data + sqlite3_column_bytes(stmt, 0));
        }
        sqlite3_finalize(stmt);
        return rows;
    }
    // The sample's whole stored form: its data, or its chunks in list order.
    std::vector<UInt8> StoredForm(UInt32 id) const {
        const auto rows = Column("SELECT data FROM samples WHERE id = " + std::to_string(id));
        if (rows.empty() || !rows[0].empty()) return rows.empty() ? std::vector<UInt8>() : rows[0];
        std::vector<UInt8> form;
        for (SInt64 chunk : ChunkList("sample_chunks WHERE id = " + std::to_string(id))) {
            const auto data = Column("SELECT data FROM chunks WHERE id = " + std::to_string(chunk));
            EXPECT_EQ(data.size(), 1u) << chunk;
            if (!data.empty()) form.insert(form.end(), data[0].begin(), data[0].end());
        }
        return form;
    }
    // The chunk IDs of the first list the clause selects (a table and a condition).
    std::vector<SInt64> ChunkList(const std::string& clause) const {
        const auto lists = Column("SELECT list FROM " + clause);
        std::vector<SInt64> ids;
        if (lists.empty()) return ids;
        for (size_t at = 8; at + 8 <= lists[0].size(); at += 8) {
            SInt64 id = 0;
            std::memcpy(&id, lists[0].data() + at, 8);
            ids.push_back(id);
        }
        return ids;
    }
    // A number the query gives.
    SInt64 Number(const std::string& sql) const {
        const auto rows = Column(sql);
        return rows.empty() ? -1 : std::stoll(std::string(rows[0].begin(), rows[0].end()));
    }

private:
    sqlite3* itsDB = nullptr;
};

// Editing one row of a large session keeps its earlier state in the undo
// history as the bytes that differ, a small fraction of the session; undo
// restores the stored form byte for byte, and refuses (changing nothing)
// when the session was changed outside the history since.
TEST_F(SessionLibrary, CompactUndoOfRowEditsRestoresTheSessionByteForByte) {
    // 600 regions whose mask widths vary with i % 3 and whose voxel patterns shift with i, so
    // neighbouring rows are stored differently.
    auto made = std::make_unique<XDataMeasurementSession>("Many rings");
    for (int i = 1; i <= 600; ++i) {
        XMaskVolume mask(X3DRect(i, 3, 4, i + 4 + i % 3, 7, 6));
        for (size_t v = 0; v < mask.GetSize(); ++v) mask.GetData()[v] = (v + i) % 5 ? 1 : 0;
        XRegionMeasurementObject region(i, XString("Region " + std::to_string(i)), X3DRegion(mask));
        region.SetValue(i * 0.25, "Voxel Count");
        made->AddRow(region);
    }
    const UInt32 id = AddSession(AddImage("image"), std::move(made));
    const RawLibrary raw(itsPath);
    // forms[0] is the stored form before any edit. Each step below appends the form it leaves, so
    // the undo loop can compare against forms[n] as it goes back.
    std::vector<std::vector<UInt8>> forms{raw.StoredForm(id)};
    struct Edit {
        const char* name;
        std::function<void(XDataMeasurementSession&)> change;
    };
    const Edit edits[] = {
        {"Delete", [](XDataMeasurementSession& s) { s.DeleteRows({300}); }},
        {"Rename", [](XDataMeasurementSession& s) { s.GetRow(17)->SetName("renamed"); }},
        {"Recolour", [](XDataMeasurementSession& s) { s.GetRow(598)->SetColour(XARGB32Colour(255, 1, 2, 3)); }},
        {"Delete first", [](XDataMeasurementSession& s) { s.DeleteRows({0}); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        {
            // The undo step is opened before the accessor and committed after it. Both end
            // together when the block closes.
            XUndoSample step(edit.name);
            XDBGetMutableSample<XDataMeasurementSession> session(id);
            edit.change(*session);
            session.Commit();
            step.Commit();
        }
        forms.push_back(raw.StoredForm(id));
        EXPECT_NE(forms.back(), forms[forms.size() - 2]);
        // Reads the latest undo step's records: there must be exactly one, its present column must
        // be 2, and its data must be under a tenth of the original form. For example, an original
        // of 200000 bytes allows a record of at most 19999 bytes.
        const auto records = raw.Column("SELECT present FROM undo_samples WHERE step = "
                                        "(SELECT MAX(step) FROM undo_steps)");
        const auto sizes = raw.Column("SELECT length(data) FROM undo_samples WHERE step = "
                                      "(SELECT MAX(step) FROM undo_steps)");
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(std::string(records[0].begin(), records[0].end()), "2");
        EXPECT_LT(std::stoul(std::string(sizes[0].begin(), sizes[0].end())), forms[0].size() / 10);
    }
    // The library file records schema 3.
    EXPECT_EQ(raw.Column("SELECT value FROM library_info WHERE key = 'schema'")[0], (std::vector<UInt8>{'3'}));
    // Four edits leave five forms. Undo number 1 must restore forms[3], and so on back to undo
    // number 4, which restores forms[0].
    for (size_t undone = 1; undone < forms.size(); ++undone) {
        DB().Undo();
        EXPECT_EQ(raw.StoredForm(id), forms[forms.size() - 1 - undone]) << undone;
    }

    // A change made outside any undo step leaves the step before it without its base.
    {
        XUndoSample step("Delete again");
        XDBGetMutableSample<XDataMeasurementSession> session(id);
        session->DeleteRows({5});
        session.Commit();
        step.Commit();
    }
    {
        XDBGetMutableSample<XDataMeasurementSession> session(id);
        session->GetRow(3)->SetName("unrecorded");
        session.Commit();
    }
    const std::vector<UInt8> unrecorded = raw.StoredForm(id);
    EXPECT_EQ(ErrorOf([] { DB().Undo(); }), kErrStreamCorrupt);
    EXPECT_EQ(raw.StoredForm(id), unrecorded);
    EXPECT_TRUE(DB().CanUndo());
}

// A session of `rows` regions, large enough for its stored form to be kept as chunks.
std::unique_ptr<XDataMeasurementSession> LargeSession(int rows) {
    auto made = std::make_unique<XDataMeasurementSession>("Many regions");
    for (int i = 1; i <= rows; ++i) {
        XMaskVolume mask(X3DRect(i % 50, 3, 4, i % 50 + 5 + i % 4, 9, 7));
        for (size_t v = 0; v < mask.GetSize(); ++v) mask.GetData()[v] = (v * 7 + i) % 5 ? 1 : 0;
        XRegionMeasurementObject region(i, XString("Region " + std::to_string(i)), X3DRegion(mask));
        region.SetValue(i * 0.25, "Voxel Count");
        region.SetValue(-i / 7.0, "Mean", "Ch1");
        made->AddRow(region);
    }
    return made;
}

// The stored form, obtained by writing the whole sample to memory with options 0. The tests expect
// it to equal, byte for byte, what the library keeps.
std::vector<UInt8> FormOf(const XDataSample& sample) {
    XMemoryStream stream;
    stream.WriteObject(sample, 0);
    return stream.TakeBuffer();
}

// A large session is stored as chunks: it reads back byte for byte, each
// edit stores only the chunks around the change and its undo record names
// the earlier chunks, undo after several steps restores every earlier form
// exactly, and chunks nothing names any more are dropped.
TEST_F(SessionLibrary, LargeSessionsAreStoredAsChunksSharedWithTheirUndoRecords) {
    std::unique_ptr<XDataMeasurementSession> made = LargeSession(4000);
    const std::vector<UInt8> original = FormOf(*made);
    ASSERT_GT(original.size(), 512u * 1024);
    const UInt32 id = AddSession(AddImage("image"), std::move(made));
    const RawLibrary raw(itsPath);
    // The samples row holds empty data, and the chunks, concatenated in list order, are exactly
    // the original form.
    EXPECT_EQ(raw.Number("SELECT length(data) FROM samples WHERE id = " + std::to_string(id)), 0);
    EXPECT_EQ(raw.StoredForm(id), original);
    EXPECT_EQ(FormOf(*DB().LoadWorkingCopy(id)), original);
    const SInt64 chunksAtFirst = raw.Number("SELECT count(*) FROM chunks");
    EXPECT_GT(chunksAtFirst, 4);
    const SInt64 bytesAtFirst = raw.Number("SELECT sum(length(data)) FROM chunks");
    // The chunk bytes add up to exactly the form's size, so a chunk carries nothing beyond its
    // share of the form.
    EXPECT_EQ(bytesAtFirst, SInt64(original.size()));

    struct Edit {
        const char* name;
        std::function<void(XDataMeasurementSession&)> change;
    };
    const Edit edits[] = {
        {"Delete", [](XDataMeasurementSession& s) { s.DeleteRows({2500}); }},
        {"Rename", [](XDataMeasurementSession& s) { s.GetRow(17)->SetName("renamed"); }},
        {"Recolour", [](XDataMeasurementSession& s) { s.GetRow(3000)->SetColour(XARGB32Colour(255, 1, 2, 3)); }},
        {"Delete first", [](XDataMeasurementSession& s) { s.DeleteRows({0}); }},
    };
    std::vector<std::vector<UInt8>> forms{original};
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const SInt64 bytesBefore = raw.Number("SELECT sum(length(data)) FROM chunks");
        const SInt64 chunksBefore = raw.Number("SELECT count(*) FROM chunks");
        const std::vector<SInt64> listBefore = raw.ChunkList("sample_chunks WHERE id = " + std::to_string(id));
        {
            XUndoSample step(edit.name);
            XDBGetMutableSample<XDataMeasurementSession> session(id);
            edit.change(*session);
            // The expected form is taken from the edited session before Commit, which is the state
            // the library should store.
            forms.push_back(FormOf(*session));
            session.Commit();
            step.Commit();
        }
        EXPECT_EQ(raw.StoredForm(id), forms.back());
        // The new chunks are the few around the change (a session of 10^5 rows
        // has about a thousand); the record is the old list.
        EXPECT_LE(raw.Number("SELECT count(*) FROM chunks") - chunksBefore, 3);
        EXPECT_LT(raw.Number("SELECT sum(length(data)) FROM chunks") - bytesBefore, SInt64(original.size() / 4));
        EXPECT_EQ(raw.ChunkList("undo_chunks WHERE step = (SELECT MAX(step) FROM undo_steps)"), listBefore);
        // Most chunks are the earlier version's.
        const std::vector<SInt64> listAfter = raw.ChunkList("sample_chunks WHERE id = " + std::to_string(id));
        size_t shared = 0;
        // Counts the chunks of the new list that were already in the old one. The check allows at
        // most 4 chunks that are new to the list.
        for (SInt64 chunk : listAfter) shared += std::count(listBefore.begin(), listBefore.end(), chunk) ? 1 : 0;
        EXPECT_GE(shared + 4, listAfter.size());
        EXPECT_EQ(DB().CheckIntegrity(), XString("ok"));
    }
    for (size_t undone = 1; undone < forms.size(); ++undone) {
        DB().Undo();
        EXPECT_EQ(raw.StoredForm(id), forms[forms.size() - 1 - undone]) << undone;
        EXPECT_EQ(FormOf(*DB().LoadWorkingCopy(id)), forms[forms.size() - 1 - undone]) << undone;
    }
    // Back at the start, only the first version's chunks remain.
    EXPECT_EQ(raw.Number("SELECT count(*) FROM chunks"), chunksAtFirst);
    EXPECT_EQ(raw.Number("SELECT sum(length(data)) FROM chunks"), bytesAtFirst);
    EXPECT_EQ(DB().CheckIntegrity(), XString("ok"));

    // Deleting the session drops its chunks; undo brings them back.
    {
        XUndoSample step("Delete session");
        DB().DeleteSample(id);
        step.Commit();
    }
    // The sample is deleted, but its undo record still names its chunks, so none are dropped and
    // undo can bring the session back byte for byte.
    EXPECT_EQ(raw.Number("SELECT count(*) FROM chunks"), chunksAtFirst);  // the undo record keeps them
    DB().Undo();
    EXPECT_EQ(raw.StoredForm(id), original);
    {
        XUndoSample step("Shrink");
        XDBGetMutableSample<XDataMeasurementSession> session(id);
        // Indices from 0 up to the row count minus 2, so every row but the last is deleted. For
        // example, 4000 rows leave one.
        std::vector<size_t> all(session->GetRowCount() - 1);
        for (size_t i = 0; i < all.size(); ++i) all[i] = i;
        session->DeleteRows(all);
        session.Commit();
        step.Commit();
    }
    // A form that became small is kept inline again; its undo record still holds the chunks.
    EXPECT_GT(raw.Number("SELECT length(data) FROM samples WHERE id = " + std::to_string(id)), 0);
    EXPECT_EQ(raw.Number("SELECT count(*) FROM sample_chunks"), 0);
    EXPECT_EQ(raw.Number("SELECT count(*) FROM chunks"), chunksAtFirst);
    DB().Undo();
    EXPECT_EQ(raw.StoredForm(id), original);
}

// A step that fails or is cancelled leaves the session's chunks and list as
// they were; a damaged chunk store is reported by the integrity check and
// by reading, never read as a different session.
TEST_F(SessionLibrary, ChunkedSessionsSurviveCancelledStepsAndReportDamage) {
    const UInt32 id = AddSession(AddImage("image"), LargeSession(3000));
    const RawLibrary raw(itsPath);
    const std::vector<UInt8> original = raw.StoredForm(id);
    const auto chunks = raw.Column("SELECT id FROM chunks ORDER BY id");
    const auto list = raw.Column("SELECT list FROM sample_chunks");
    {
        // session.Commit runs, but the step is never committed, so leaving the block cancels it.
        // The chunks, the list and the loaded form must all match the snapshots taken before.
        XUndoSample step("Cancelled");
        XDBGetMutableSample<XDataMeasurementSession> session(id);
        session->DeleteRows({10, 11, 12});
        session.Commit();
        // The step is never committed: cancelled.
    }
    EXPECT_FALSE(DB().CanUndo());
    EXPECT_EQ(raw.StoredForm(id), original);
    EXPECT_EQ(raw.Column("SELECT id FROM chunks ORDER BY id"), chunks);
    EXPECT_EQ(raw.Column("SELECT list FROM sample_chunks"), list);
    EXPECT_EQ(FormOf(*DB().LoadWorkingCopy(id)), original);

    // The library is closed before a separate read-write connection damages the file, and reopened
    // afterwards.
    XSampleDB::CloseDefault();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(itsPath.c_str(), &db), SQLITE_OK);
        // Removing the highest-numbered chunk makes both the integrity check and loading the
        // session fail.
        EXPECT_EQ(sqlite3_exec(db, "DELETE FROM chunks WHERE id = (SELECT MAX(id) FROM chunks)", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    XSampleDB::OpenDefault(itsPath, XOpenMode::kOpenExisting);
    EXPECT_NE(DB().CheckIntegrity(), XString("ok"));
    EXPECT_EQ(ErrorOf([&] { DB().LoadWorkingCopy(id); }), kErrStreamCorrupt);

    // A damaged chunk list: the chunks it may name are never dropped.
    XSampleDB::CloseDefault();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(itsPath.c_str(), &db), SQLITE_OK);
        // Three bytes are appended to every chunk list. Loading then fails with kErrStreamCorrupt.
        EXPECT_EQ(sqlite3_exec(db, "UPDATE sample_chunks SET list = list || X'010203'", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    XSampleDB::OpenDefault(itsPath, XOpenMode::kOpenExisting);
    EXPECT_EQ(ErrorOf([&] { DB().LoadWorkingCopy(id); }), kErrStreamCorrupt);
    const SInt64 kept = raw.Number("SELECT count(*) FROM chunks");
    // A second session is added and deleted while a list is damaged. The chunk count ends above
    // its earlier value, so even that session's chunks are not dropped.
    const UInt32 other = AddSession(AddImage("other"), LargeSession(2500));
    DB().DeleteSample(other);
    EXPECT_GT(raw.Number("SELECT count(*) FROM chunks"), kept);  // the other session's chunks stay too
    EXPECT_NE(DB().CheckIntegrity(), XString("ok"));
}

// A library written before chunks existed (schema 2: every form inline) is
// read as it is and left untouched until a large form is stored; then it
// gains the chunk tables in the same transaction, and undo still restores
// its inline form byte for byte.
TEST_F(SessionLibrary, ALibraryOfTheEarlierSchemaReadsAndMovesToChunksWhenWritten) {
    // The library here is built with SQLite alone, in the schema-2 layout, using the stored forms
    // of an image, a sessions folder and a 3000-row session.
    XSampleDB::CloseDefault();
    const std::filesystem::path old = itsDir / "schema2.lmlib";
    std::unique_ptr<XDataMeasurementSession> made = LargeSession(3000);
    const std::vector<UInt8> form = FormOf(*made);
    const std::vector<UInt8> image = FormOf(ImageStandIn("image"));
    const std::vector<UInt8> folder = FormOf(XDataFolder(XDataMeasurementSession::kSessionFolderName));
    {
        // The layout of schema 2, written with SQLite alone.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(old.c_str(), &db), SQLITE_OK);
        // Schema 2 keeps every form inline in samples.data and has no chunk tables. library_info
        // records the format and schema '2'.
        const char* schema = R"sql(
PRAGMA journal_mode=WAL;
CREATE TABLE library_info(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE samples(id INTEGER PRIMARY KEY AUTOINCREMENT, version INTEGER NOT NULL, name BLOB NOT NULL,
  parent INTEGER NOT NULL, position INTEGER NOT NULL, child_type INTEGER NOT NULL, attached INTEGER NOT NULL,
  data BLOB NOT NULL);
CREATE INDEX samples_by_parent ON samples(parent, attached, position);
CREATE TABLE sample_prefs(sample INTEGER NOT NULL REFERENCES samples(id) ON DELETE CASCADE,
  section BLOB NOT NULL, key BLOB NOT NULL, value BLOB NOT NULL, PRIMARY KEY(sample, section, key));
CREATE TABLE undo_steps(step INTEGER PRIMARY KEY AUTOINCREMENT, name BLOB NOT NULL);
CREATE TABLE undo_samples(step INTEGER NOT NULL REFERENCES undo_steps(step) ON DELETE CASCADE,
  id INTEGER NOT NULL, present INTEGER NOT NULL, version INTEGER, name BLOB, parent INTEGER, position INTEGER,
  child_type INTEGER, attached INTEGER, data BLOB, PRIMARY KEY(step, id));
CREATE TABLE undo_prefs(step INTEGER NOT NULL REFERENCES undo_steps(step) ON DELETE CASCADE,
  sample INTEGER NOT NULL, section BLOB NOT NULL, key BLOB NOT NULL, value BLOB NOT NULL,
  PRIMARY KEY(step, sample, section, key));
INSERT INTO library_info VALUES('format', 'Legacy Measurements sample library'), ('schema', '2');
)sql";
        ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        struct Row {
            SInt64 id;
            XVersion version;
            const char* name;
            SInt64 parent, childType;
            const std::vector<UInt8>* data;
        };
        // Sample IDs 1, 2 and 3 form a chain: the image under root (parent 0), the folder under
        // the image, and the session under the folder.
        const Row rows[] = {{1, ImageStandIn::kVersion, "image", 0, 1, &image},
                            {2, XDataFolder::kVersion, XDataMeasurementSession::kSessionFolderName, 1, 4, &folder},
                            {3, XDataMeasurementSession::kVersion, "Many regions", 2, 4, &form}};
        for (const Row& row : rows) {
            sqlite3_stmt* stmt = nullptr;
            // Every row gets position 0 and attached 1. The name is stored as a blob through CAST.
            ASSERT_EQ(sqlite3_prepare_v2(db,
                                         "INSERT INTO samples(id, version, name, parent, position, child_type, "
                                         "attached, data) VALUES(?1, ?2, CAST(?3 AS BLOB), ?4, 0, ?5, 1, ?6)",
                                         -1, &stmt, nullptr),
                      SQLITE_OK);
            sqlite3_bind_int64(stmt, 1, row.id);
            sqlite3_bind_int64(stmt, 2, row.version.GetWord());
            // SQLITE_STATIC is enough here because the name literals and the form vectors outlive
            // each sqlite3_step.
            sqlite3_bind_text(stmt, 3, row.name, -1, SQLITE_STATIC);
            sqlite3_bind_int64(stmt, 4, row.parent);
            sqlite3_bind_int64(stmt, 5, row.childType);
            sqlite3_bind_blob64(stmt, 6, row.data->data(), row.data->size(), SQLITE_STATIC);
            EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
    }
    const RawLibrary raw(old);
    auto schema = [&raw] { return raw.Number("SELECT value FROM library_info WHERE key = 'schema'"); };
    // Counts the schema objects whose name contains "chunks", which is 0 while the library is
    // still schema 2.
    auto tables = [&raw] { return raw.Number("SELECT count(*) FROM sqlite_master WHERE name LIKE '%chunks%'"); };
    XSampleDB::OpenDefault(old, XOpenMode::kOpenExisting);
    // The library is read as it is: the session loads equal to its form and is listed under image
    // 1, the integrity check passes, and the schema stays 2 with no chunk tables.
    EXPECT_EQ(FormOf(*DB().LoadWorkingCopy(3)), form);
    EXPECT_EQ(XDataMeasurementSession::GetSessionIDs(1), (std::vector<UInt32>{3}));
    EXPECT_EQ(DB().CheckIntegrity(), XString("ok"));
    EXPECT_EQ(schema(), 2);
    EXPECT_EQ(tables(), 0);

    // A failed step that would have stored chunks leaves the old layout.
    {
        // A cancelled step that would have stored the large form as chunks leaves the schema, the
        // tables and the inline form unchanged.
        XUndoSample step("Cancelled");
        XDBGetMutableSample<XDataMeasurementSession> session(3);
        session->DeleteRows({1});
        session.Commit();
    }
    EXPECT_EQ(schema(), 2);
    EXPECT_EQ(tables(), 0);
    EXPECT_EQ(raw.StoredForm(3), form);

    std::vector<UInt8> edited;
    {
        XUndoSample step("Delete");
        XDBGetMutableSample<XDataMeasurementSession> session(3);
        session->DeleteRows({1});
        edited = FormOf(*session);
        session.Commit();
        step.Commit();
    }
    // The committed step moves the library to schema 3 and adds the chunk tables, and the edited
    // form is stored.
    EXPECT_EQ(schema(), 3);
    EXPECT_GT(tables(), 0);
    EXPECT_EQ(raw.StoredForm(3), edited);
    // Undo restores the original form inline, at its full length, and leaves no chunks.
    DB().Undo();
    EXPECT_EQ(raw.StoredForm(3), form);
    EXPECT_EQ(raw.Number("SELECT length(data) FROM samples WHERE id = 3"), SInt64(form.size()));
    EXPECT_EQ(raw.Number("SELECT count(*) FROM chunks"), 0);
    EXPECT_EQ(DB().CheckIntegrity(), XString("ok"));

    // A library of a later schema than this program's is refused.
    XSampleDB::CloseDefault();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(old.c_str(), &db), SQLITE_OK);
        // Sets the recorded schema to 4, and opening the file is then refused with
        // kErrLibraryTooNew.
        sqlite3_exec(db, "UPDATE library_info SET value = '4' WHERE key = 'schema'", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    EXPECT_EQ(ErrorOf([&] { XSampleDB::OpenDefault(old, XOpenMode::kOpenExisting); }), kErrLibraryTooNew);
    // Reopens the fixture's library so a default library is open again when TearDown closes it.
    XSampleDB::OpenDefault(itsPath);
}

TEST_F(SessionLibrary, SurfaceAreaRepairUsesTheImageCalibration) {
    const UInt32 image = AddImage("image");
    // The image's calibration is set to 2, 2, 3, and the session is added under that image, so its
    // sample ID leads back to this calibration.
    XGetCalibrationTool::SetCalibrationValues(image, 2.0, 2.0, 3.0);
    const UInt32 id = AddSession(image, std::make_unique<XDataMeasurementSession>("old"));

    // The calibrated area under the image's calibration and under 1, 1, 1. They must differ, or a
    // repair that ignored the calibration could not be told apart from one that used it.
    const auto [area, calArea] = CalculateSurfaceArea(Ring(), 2.0, 2.0, 3.0);
    const auto [area1, calArea1] = CalculateSurfaceArea(Ring(), 1.0, 1.0, 1.0);
    ASSERT_NE(calArea, calArea1);
    // A version-1 session whose one region row holds both areas.
    XMemoryStream s;
    // Builds by hand the stream of an older session. It holds the XDataSample part, the version,
    // four counters of 1, two columns given as name and channel pairs, and a row count of 1.
    XDataSample("old").WriteStream2(s, 0);
    s.WriteVersion(XVersion(12109, 1));
    for (UInt32 counter : {1, 1, 1, 1}) s.Write32(counter);
    s.Write32(2);
    s.WriteString("Surface Area"), s.WriteString("");
    s.WriteString("Surface Area (Cal.)"), s.WriteString("");
    s.Write32(1);
    {
        // The row is written from a holder session that has both columns. Its calibrated area is
        // set to 1.0, which is not the value the repair should produce.
        XDataMeasurementSession holder("h");
        holder.FindOrAddColumn("Surface Area", "");
        holder.FindOrAddColumn("Surface Area (Cal.)", "");
        XRegionMeasurementObject region(1, "r", Ring());
        region.SetValue(area, "Surface Area");
        region.SetValue(1.0, "Surface Area (Cal.)");
        holder.AddRow(region);
        s.WriteObject(*holder.GetRow(0));
    }
    // SetID runs before ReadStream2, so reading the old stream can reach the image's calibration
    // through the sample ID. The calibrated area must then come out equal to calArea.
    XDataMeasurementSession session;
    session.SetID(id);
    XMemoryStream in(s.GetBuffer());
    session.ReadStream2(in, 0);
    EXPECT_EQ(session.GetRow(0)->GetValue("Surface Area (Cal.)"), calArea);
}

}  // namespace
