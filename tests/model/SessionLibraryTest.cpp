// Sessions in a sample library: listed through the image sample's folder,
// written by one process and read back by another, repaired with the
// calibration of the image they belong to.
#include <atomic>
#include <cmath>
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
    static constexpr XVersion kVersion{59001, 0};
    using XDataSample::XDataSample;
    XVersion GetVersion() const override { return kVersion; }
    static void Register() {
        XClassRegistry::Get().RegisterClassA(
            kVersion, XDataSample::kVersion, nullptr,
            [](XStream& stream, XVersion, UInt32 options) -> std::unique_ptr<XStorable> {
                auto image = std::make_unique<ImageStandIn>();
                image->ReadStream2(stream, options);
                return image;
            },
            nullptr, "ImageStandIn");
    }
};

class SessionLibrary : public testing::Test {
protected:
    void SetUp() override {
        RegisterClasses();
        ImageStandIn::Register();
        static std::atomic<int> counter{0};
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-model-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        itsPath = itsDir / "sessions.lmlib";
        XSampleDB::OpenDefault(itsPath);
    }
    void TearDown() override {
        XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }
    static XSampleDB& DB() { return XSampleDB::GetDB(); }

    std::filesystem::path itsDir;
    std::filesystem::path itsPath;
};

UInt32 AddImage(const char* name) {
    return XSampleDB::GetDB().AddSample(std::make_unique<ImageStandIn>(name), XSampleDB::kRoot, -1,
                                        XSampleDB::kChildTypeNormal);
}

UInt32 AddSession(UInt32 image, std::unique_ptr<XDataMeasurementSession> session) {
    const UInt32 folder = XDataFolder::GetSessionsFolder(image, true);
    return XSampleDB::GetDB().AddSample(std::move(session), folder, -1, XSampleDB::kChildTypeDerived);
}

X3DRegion Ring() {
    XMaskVolume mask(X3DRect(2, 3, 4, 5, 6, 6));
    for (size_t i = 0; i < mask.GetSize(); ++i) mask.GetData()[i] = (i % 9 == 4) ? 0 : 1;
    return X3DRegion(mask);
}

// The same session every time it is built: a region, a polyline and a track.
std::unique_ptr<XDataMeasurementSession> MakeSession() {
    auto s = std::make_unique<XDataMeasurementSession>("Objects of Ch1");
    XRegionMeasurementObject region(1, "Region 1", Ring());
    region.SetValue(41, "Voxel Count");
    region.SetValue(12.5, "Mean", "Ch1");
    region.SetValue(-3.25, "Mean", "Ch2");
    X3DPolyLine line;
    const UInt32 a = line.AddNode({0, 0, 0}), b = line.AddNode({3, 4, 0}), c = line.AddNode({3, 4, 12});
    line.AddLine(a, b), line.AddLine(c, b);
    line.SetColour(XARGB32Colour(255, 0, 200, 100));
    XPolyLineMeasurementObject polyLine(2, "Line 2", line);
    polyLine.SetValue(18, "Total Length");
    X3DTrack track;
    track.AddNodeInTimeOrder({1, 1, 1}, 3, {1.5f, 1.25f, 1});
    track.AddNodeInTimeOrder({2, 2, 2}, 1, {-2.75f, 2, 2});
    track.AddNodeInTimeOrder({3, 3, 3}, 2, {3, 3, 3});
    XTrackMeasurementObject trackObject(3, "Track 1", track);
    trackObject.SetValue(1, "Tracking ID");
    trackObject.SetValue(0.5, "TrackVelocity");
    trackObject.SetColour(XARGB32Colour(127, 9, 9, 9));
    s->AddRow(region);
    s->AddRow(polyLine);
    s->AddRow(trackObject);
    s->SetCounter(XDataMeasurementSession::kNextObjectID, 4);
    s->SetCounter(XDataMeasurementSession::kNextJoinedObject, 2);
    s->SetCounter(XDataMeasurementSession::kCounterWord2, 5);
    s->SetCounter(XDataMeasurementSession::kNextJoinedTrack, 3);
    return s;
}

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
            const XMeasurementKey& key = *x.GetKey(v.itsKeyIndex);
            EXPECT_EQ(y.GetValue(key.first, key.second), v.itsValue) << key.first;
        }
    }
}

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
    EXPECT_EQ(ErrorOf([&] { XDBGetMutableSample<XDataMeasurementSession> s(folder); }), kErrWrongSampleClass);
}

TEST_F(SessionLibrary, ChangesCommittedThroughTheAccessorAreStored) {
    const UInt32 id = AddSession(AddImage("image"), MakeSession());
    {
        XDBGetMutableSample<XDataMeasurementSession> session(id);
        session->GetRow(0)->SetValue(7, "Max", "Ch1");
        session->DeleteRows({1});
        session.Commit();
    }
    XSampleDB::OpenDefault(itsPath);  // a fresh connection: read from the file
    XDBGetSample<XDataMeasurementSession> session(id);
    ASSERT_EQ(session->GetRowCount(), 2u);
    EXPECT_EQ(session->GetRow(0)->GetValue("Max", "Ch1"), 7);
    EXPECT_EQ(session->GetRow(1)->GetName(), "Track 1");
    EXPECT_EQ(session->GetID(), id);
}

TEST_F(SessionLibrary, ASessionWrittenByAnotherProcessReadsBackEqual) {
    XSampleDB::CloseDefault();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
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
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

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
    EXPECT_EQ(static_cast<const X3DPolyLine&>(track), static_cast<const X3DPolyLine&>(expectedTrack));
    EXPECT_EQ(track.GetTimepoints(), (std::vector<UInt32>{1, 2, 3}));
    EXPECT_EQ(track.GetPositions(), (std::vector<X3DPointF>{{-2, 2, 2}, {3, 3, 3}, {1, 1, 1}}));
    EXPECT_EQ(track.GetColour(), XARGB32Colour(127, 9, 9, 9));
}

// Reading a session for its table, summary or export decodes no region mask;
// the first request for a region's voxels (FetchData, or the mask itself)
// decodes it, equal to the mask stored, and copies of the row share it.
TEST_F(SessionLibrary, RegionMasksAreDecodedOnDemand) {
    auto made = std::make_unique<XDataMeasurementSession>("Rings");
    for (int i = 1; i <= 5; ++i) {
        XRegionMeasurementObject region(i, "Region", Ring());
        region.SetValue(i * 1.5, "Voxel Count");
        made->AddRow(region);
    }
    const UInt32 id = AddSession(AddImage("image"), std::move(made));
    XSampleDB::OpenDefault(itsPath);  // a fresh connection: read from the file
    std::vector<XColumnPair> columns;
    std::vector<std::vector<double>> summary;
    std::vector<XString> names;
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

    std::unique_ptr<XMeasurementObject> copy = session->GetRow(1)->CloneObject();
    copy->FetchData();
    EXPECT_TRUE(regionOf(1).IsMaskResident());
    EXPECT_FALSE(regionOf(2).IsMaskResident());
    const X3DRegion expected = Ring();
    for (size_t row = 0; row < 5; ++row) {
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
    std::vector<UInt8> StoredForm(UInt32 id) const {
        const auto rows = Column("SELECT data FROM samples WHERE id = " + std::to_string(id));
        return rows.empty() ? std::vector<UInt8>() : rows[0];
    }

private:
    sqlite3* itsDB = nullptr;
};

// Editing one row of a large session keeps its earlier state in the undo
// history as the bytes that differ, a small fraction of the session; undo
// restores the stored form byte for byte, and refuses (changing nothing)
// when the session was changed outside the history since.
TEST_F(SessionLibrary, CompactUndoOfRowEditsRestoresTheSessionByteForByte) {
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
            XUndoSample step(edit.name);
            XDBGetMutableSample<XDataMeasurementSession> session(id);
            edit.change(*session);
            session.Commit();
            step.Commit();
        }
        forms.push_back(raw.StoredForm(id));
        EXPECT_NE(forms.back(), forms[forms.size() - 2]);
        const auto records = raw.Column("SELECT present FROM undo_samples WHERE step = "
                                        "(SELECT MAX(step) FROM undo_steps)");
        const auto sizes = raw.Column("SELECT length(data) FROM undo_samples WHERE step = "
                                      "(SELECT MAX(step) FROM undo_steps)");
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(std::string(records[0].begin(), records[0].end()), "2");
        EXPECT_LT(std::stoul(std::string(sizes[0].begin(), sizes[0].end())), forms[0].size() / 10);
    }
    EXPECT_EQ(raw.Column("SELECT value FROM library_info WHERE key = 'schema'")[0], (std::vector<UInt8>{'2'}));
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

TEST_F(SessionLibrary, SurfaceAreaRepairUsesTheImageCalibration) {
    const UInt32 image = AddImage("image");
    XGetCalibrationTool::SetCalibrationValues(image, 2.0, 2.0, 3.0);
    const UInt32 id = AddSession(image, std::make_unique<XDataMeasurementSession>("old"));

    const auto [area, calArea] = CalculateSurfaceArea(Ring(), 2.0, 2.0, 3.0);
    const auto [area1, calArea1] = CalculateSurfaceArea(Ring(), 1.0, 1.0, 1.0);
    ASSERT_NE(calArea, calArea1);
    // A version-1 session whose one region row holds both areas.
    XMemoryStream s;
    XDataSample("old").WriteStream2(s, 0);
    s.WriteVersion(XVersion(12109, 1));
    for (UInt32 counter : {1, 1, 1, 1}) s.Write32(counter);
    s.Write32(2);
    s.WriteString("Surface Area"), s.WriteString("");
    s.WriteString("Surface Area (Cal.)"), s.WriteString("");
    s.Write32(1);
    {
        XDataMeasurementSession holder("h");
        holder.FindOrAddColumn("Surface Area", "");
        holder.FindOrAddColumn("Surface Area (Cal.)", "");
        XRegionMeasurementObject region(1, "r", Ring());
        region.SetValue(area, "Surface Area");
        region.SetValue(1.0, "Surface Area (Cal.)");
        holder.AddRow(region);
        s.WriteObject(*holder.GetRow(0));
    }
    XDataMeasurementSession session;
    session.SetID(id);
    XMemoryStream in(s.GetBuffer());
    session.ReadStream2(in, 0);
    EXPECT_EQ(session.GetRow(0)->GetValue("Surface Area (Cal.)"), calArea);
}

}  // namespace
