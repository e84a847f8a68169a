/*
 * Tests the measurement session: columns keyed by measurement and channel name, rows stored as
 * clones attached to the session, four counters that stay past the IDs the rows hold and refuse to
 * wrap, row deletion, copying, and reading and writing streams, including older layouts that are
 * repaired as they are read. Helpers build small geometries, fill a session with one row of each
 * object class, and write streams by hand in older layouts. ExpectSameSession compares two
 * sessions field by field. Each test registers the classes first so that streamed objects can be
 * created by class.
 */
#include <cmath>
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "ModelTestSupport.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XMemoryStream.h"
#include "XPolyLineMeasurementObject.h"
#include "XRegionMeasurementObject.h"
#include "XSurfaceAreaMemntStgy.h"
#include "XTrackMeasurementObject.h"

using namespace model_test;

namespace {

// IDs of destroyed LoggingRegion objects, in order. The vector is global and shared by every test,
// and the temporaries passed to AddRow log here too, so a test clears it just before the calls it
// checks.
std::vector<SInt32> gDestroyed;

// A region object that logs its destruction and counts FetchData calls.
class LoggingRegion : public XRegionMeasurementObject {
public:
    using XRegionMeasurementObject::XRegionMeasurementObject;
    // Clone relies on this copy, so a session's stored clone is still a LoggingRegion; the
    // dynamic_cast in the fetch test depends on that.
    LoggingRegion(const LoggingRegion&) = default;
    ~LoggingRegion() override { gDestroyed.push_back(GetID()); }
    std::unique_ptr<XStorable> Clone() const override { return std::make_unique<LoggingRegion>(*this); }
    // Only counts calls, so a test can see that FetchAllRowData reaches each row exactly once.
    void FetchData() override { ++itsFetches; }
    int itsFetches = 0;
};

// A solid box region; size supplies the last three arguments of its rect.
X3DRegion Box(SInt32 size = 2) { return X3DRegion(X3DRect(0, 0, 0, size, size, size)); }

// A 3×2×2 mask with five of its twelve entries set, giving a region whose surface area is not that
// of a box; Fill records 5 as its voxel count.
X3DRegion LShape() {
    XMaskVolume mask(X3DRect(0, 0, 0, 3, 2, 2));
    for (size_t i : {0, 1, 2, 3, 6}) mask.GetData()[i] = 1;
    return X3DRegion(mask);
}

// Two nodes joined by one line from (0,0,0) to (3,4,0), so the length is sqrt(9 + 16) = 5, which
// is the value Fill stores as its total length.
X3DPolyLine Line() {
    X3DPolyLine p;
    p.AddLine(p.AddNode({0, 0, 0}), p.AddNode({3, 4, 0}));
    return p;
}

// Two nodes added in time order, at timepoints 1 and 2, two units apart along x.
X3DTrack Track() {
    X3DTrack t;
    t.AddNodeInTimeOrder({0, 0, 0}, 1, {0, 0, 0});
    t.AddNodeInTimeOrder({2, 0, 0}, 2, {2, 0, 0});
    return t;
}

// Row IDs in row order, so a test can see which rows a deletion removed and in what order the rest
// remain.
std::vector<SInt32> RowIDs(const XDataMeasurementSession& s) {
    std::vector<SInt32> ids;
    for (size_t i = 0; i < s.GetRowCount(); ++i) ids.push_back(s.GetRow(i)->GetID());
    return ids;
}

// Registration runs before every test, because streams and Duplicate create objects through the
// class registry.
class Session : public testing::Test {
protected:
    void SetUp() override { RegisterClasses(); }
};

TEST_F(Session, NewSessionAndColumns) {
    XDataMeasurementSession s("Session 1");
    EXPECT_EQ(s.GetName(), "Session 1");
    EXPECT_EQ(s.GetVersion().GetWord(), 0x00022F4Du);
    EXPECT_EQ(s.GetRowCount(), 0u);
    EXPECT_EQ(s.GetColumnCount(), 0u);
    // A new session starts each of its four counters at 1; TakeCounter returns the current value
    // and then advances it.
    for (auto word : {XDataMeasurementSession::kNextObjectID, XDataMeasurementSession::kNextJoinedObject,
                      XDataMeasurementSession::kCounterWord2, XDataMeasurementSession::kNextJoinedTrack})
        EXPECT_EQ(s.GetCounter(word), 1u);
    EXPECT_EQ(s.TakeCounter(XDataMeasurementSession::kNextObjectID), 1u);
    EXPECT_EQ(s.GetCounter(XDataMeasurementSession::kNextObjectID), 2u);

    // The same measurement with another channel is a separate column; a repeated key returns the
    // index it already has.
    EXPECT_EQ(s.FindOrAddColumn("Mean", "Ch1"), 0u);
    EXPECT_EQ(s.FindOrAddColumn("Mean", "Ch2"), 1u);
    EXPECT_EQ(s.FindOrAddColumn("Voxel Count", ""), 2u);
    EXPECT_EQ(s.FindOrAddColumn("Mean", "Ch1"), 0u);
    // Both names must match: there is no "Mean" column with an empty channel, so the lookup gives
    // -1.
    EXPECT_EQ(s.FindColumn("Mean", ""), -1);
    EXPECT_EQ(s.GetColumnMeasurementName(1), "Mean");
    EXPECT_EQ(s.GetColumnChannelName(1), "Ch2");
    // The name sets are deduplicated, and the empty channel of "Voxel Count" does not appear among
    // the channel names.
    EXPECT_EQ(s.GetMeasurementNames(), (std::set<XString>{"Mean", "Voxel Count"}));
    EXPECT_EQ(s.GetChannelNames(), (std::set<XString>{"Ch1", "Ch2"}));

    // Collects internal error reports from here on, so out-of-range access can be checked: it
    // yields an empty string or null and leaves one report per call.
    InternalErrors errors;
    EXPECT_EQ(s.GetColumnMeasurementName(3), kEmptyString);
    EXPECT_EQ(s.GetColumnChannelName(9), kEmptyString);
    EXPECT_EQ(s.GetRow(0), nullptr);
    EXPECT_EQ(errors.Get(), (std::vector<InternalErrors::Report>{{"col < itsColumns.size()", "XDataMeasurementSession", 124},
                                                                 {"col < itsColumns.size()", "XDataMeasurementSession", 135},
                                                                 {"row < itsRows.size()", "XDataMeasurementSession", 193}}));
}

TEST_F(Session, AddAndSetRowsStoreAttachedClones) {
    XDataMeasurementSession s("s");
    s.FindOrAddColumn("Mean", "Ch1");
    s.FindOrAddColumn("Voxel Count", "");
    XRegionMeasurementObject o(1, "r", Box());
    o.SetValue(8, "Voxel Count");
    o.SetValue(2, "Mean", "Ch1");
    // The flags are cleared so that HasChanged below shows AddRow itself marking the session
    // changed.
    s.ClearChangeFlags();

    EXPECT_EQ(s.AddRow(o), 0u);
    EXPECT_EQ(s.GetColumnCount(), 2u);  // every key was already a column
    EXPECT_TRUE(s.HasChanged());
    XMeasurementObject* row = s.GetRow(0);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row, &o);
    EXPECT_EQ(row->GetSession(), &s);
    // The stored clone keeps no keys of its own; its values index the session's columns instead.
    EXPECT_TRUE(row->GetOwnKeys().empty());
    EXPECT_EQ(row->GetValue("Voxel Count"), 8);
    EXPECT_EQ(o.GetSession(), nullptr);  // the given object is left alone

    // A key that is not yet a column adds one on the next AddRow, so the count goes from 2 to 3.
    o.SetValue(1, "Max", "Ch1");
    EXPECT_EQ(s.AddRow(o), 1u);
    EXPECT_EQ(s.GetColumnCount(), 3u);

    // Replacing a row by a changed clone of itself.
    std::unique_ptr<XMeasurementObject> changed = s.GetRow(0)->CloneObject();
    changed->SetName("renamed");
    s.SetRow(0, *changed);
    EXPECT_EQ(s.GetRow(0)->GetName(), "renamed");
    EXPECT_EQ(s.GetRow(0)->GetValue("Mean", "Ch1"), 2);
    // ... and by the very object in the row.
    s.SetRow(1, *s.GetRow(1));
    EXPECT_EQ(s.GetRow(1)->GetValue("Max", "Ch1"), 1);
    EXPECT_EQ(s.GetRow(1)->GetSession(), &s);

    InternalErrors errors;
    // Index 2 is past the two rows, so the call is reported and the row count does not change.
    s.SetRow(2, o);
    EXPECT_EQ(s.GetRowCount(), 2u);
    EXPECT_EQ(errors.Get(), (std::vector<InternalErrors::Report>{{"row < itsRows.size()", "XDataMeasurementSession", 207}}));
}

TEST_F(Session, CountersStayPastTheIDsTheRowsHold) {
    XDataMeasurementSession s("s");
    // One AddRow per case, with the expected counters after it. The object counter becomes
    // max(counter, id + 1): 5 gives 6, while 3 leaves it at 6. The track counter moves past whole
    // tracking IDs only: 7 gives 8, 9 gives 10, and 2, -1, 2.5, 1e12 and NaN leave it as it was.
    struct Case {
        SInt32 id;
        double trackingID;
        UInt32 nextID, nextTrack;
    };
    // Counters only ever grow; tracking IDs that are no whole number in
    // reach of the counter cannot clash with one it gives.
    const Case cases[] = {{5, NAN, 6, 1},      {3, 7, 6, 8},         {40, 2, 41, 8},  {-4, -1, 41, 8},
                          {1, 2.5, 41, 8},     {1, 1e12, 41, 8},     {1, 9, 41, 10}};
    for (const Case& c : cases) {
        XRegionMeasurementObject o(c.id, "r", Box());
        if (!std::isnan(c.trackingID)) o.SetValue(c.trackingID, "Tracking ID");
        s.AddRow(o);
        EXPECT_EQ(s.GetCounter(XDataMeasurementSession::kNextObjectID), c.nextID) << c.id;
        EXPECT_EQ(s.GetCounter(XDataMeasurementSession::kNextJoinedTrack), c.nextTrack) << c.trackingID;
    }
    // SetRow also pushes the counter: ID 77 makes the next ID 78, so TakeObjectID returns 78 and
    // leaves 79.
    XRegionMeasurementObject replaced(77, "r", Box());
    s.SetRow(0, replaced);
    EXPECT_EQ(s.TakeObjectID(), 78);
    EXPECT_EQ(s.GetCounter(XDataMeasurementSession::kNextObjectID), 79u);
}

TEST_F(Session, CountersRefuseToWrapRound) {
    XDataMeasurementSession s("s");
    // Adding ID INT32_MAX - 1 sets the next ID to INT32_MAX. Taking it moves the counter to
    // 0x80000000, which no SInt32 ID can hold, so the next take is refused.
    s.AddRow(XRegionMeasurementObject(INT32_MAX - 1, "r", Box()));
    EXPECT_EQ(s.TakeObjectID(), INT32_MAX);
    EXPECT_EQ(ErrorOf([&] { s.TakeObjectID(); }), kErrTooLarge);
    EXPECT_EQ(s.GetCounter(XDataMeasurementSession::kNextObjectID), 0x80000000u);  // unchanged by the refusal

    // An unsigned counter at UINT32_MAX cannot advance either; the take fails with kErrTooLarge
    // and the counter keeps its value.
    s.SetCounter(XDataMeasurementSession::kNextJoinedTrack, UINT32_MAX);
    EXPECT_EQ(ErrorOf([&] { s.TakeCounter(XDataMeasurementSession::kNextJoinedTrack); }), kErrTooLarge);
    EXPECT_EQ(s.GetCounter(XDataMeasurementSession::kNextJoinedTrack), UINT32_MAX);
}

TEST_F(Session, DeleteRowsFromTheHighestIndexDown) {
    XDataMeasurementSession s("s");
    for (SInt32 id = 10; id < 16; ++id) s.AddRow(LoggingRegion(id, "r", Box()));
    // Cleared after the adds, because the temporary objects passed to AddRow have already logged
    // their IDs.
    gDestroyed.clear();
    s.ClearChangeFlags();
    // Rows go from the highest index down, so lower indices stay valid: {4, 1, 3} removes rows 4,
    // 3 and 1, which are IDs 14, 13 and 11, leaving 10, 12 and 15.
    s.DeleteRows({4, 1, 3});
    EXPECT_EQ(gDestroyed, (std::vector<SInt32>{14, 13, 11}));
    EXPECT_EQ(RowIDs(s), (std::vector<SInt32>{10, 12, 15}));
    EXPECT_TRUE(s.HasChanged());

    // Repeats count once; an index beyond the rows is reported and skipped.
    InternalErrors errors;
    gDestroyed.clear();
    // Index 2 is deleted once despite being repeated, removing ID 15. Index 7 is past the three
    // rows, so it is reported and skipped.
    s.DeleteRows({2, 7, 2});
    EXPECT_EQ(gDestroyed, (std::vector<SInt32>{15}));
    EXPECT_EQ(RowIDs(s), (std::vector<SInt32>{10, 12}));
    ASSERT_EQ(errors.Get().size(), 1u);
    EXPECT_EQ(errors.Get()[0].expression, "row < itsRows.size()");
    EXPECT_EQ(errors.Get()[0].file, "XDataMeasurementSession");
}

TEST_F(Session, FetchAllRowDataReachesEveryRow) {
    XDataMeasurementSession s("s");
    s.AddRow(LoggingRegion(1, "a", Box()));
    s.AddRow(LoggingRegion(2, "b", Box()));
    s.FetchAllRowData();
    // The cast succeeds because the stored clones are LoggingRegions made by Clone.
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(dynamic_cast<LoggingRegion*>(s.GetRow(i))->itsFetches, 1);
}

// One region, one polyline and one track, each with values. All four counters are then set
// explicitly to distinct values, overriding what the adds produced, so that a comparison catches
// any mixed-up counter.
XDataMeasurementSession& Fill(XDataMeasurementSession& s) {
    XRegionMeasurementObject region(1, "Region", LShape());
    region.SetValue(5, "Voxel Count");
    region.SetValue(1.5, "Mean", "Ch1");
    XPolyLineMeasurementObject polyLine(2, "Line", Line());
    polyLine.SetValue(5, "Total Length");
    polyLine.SetColour(XARGB32Colour(255, 1, 2, 3));
    XTrackMeasurementObject track(3, "Track", Track());
    track.SetValue(4, "Tracking ID");
    track.SetValue(0.25, "TrackVelocity");
    s.AddRow(region);
    s.AddRow(polyLine);
    s.AddRow(track);
    s.SetCounter(XDataMeasurementSession::kNextObjectID, 4);
    s.SetCounter(XDataMeasurementSession::kNextJoinedObject, 7);
    s.SetCounter(XDataMeasurementSession::kCounterWord2, 9);
    s.SetCounter(XDataMeasurementSession::kNextJoinedTrack, 11);
    return s;
}

// Two sessions hold the same columns, counters and rows (class, ID, name,
// colour, values by key and geometry).
void ExpectSameSession(const XDataMeasurementSession& a, const XDataMeasurementSession& b) {
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetColumns(), b.GetColumns());
    // Counters are compared by index across every counter the session defines.
    for (size_t w = 0; w < XDataMeasurementSession::kCounterCount; ++w)
        EXPECT_EQ(a.GetCounter(XDataMeasurementSession::Counter(w)), b.GetCounter(XDataMeasurementSession::Counter(w)));
    ASSERT_EQ(a.GetRowCount(), b.GetRowCount());
    for (size_t i = 0; i < a.GetRowCount(); ++i) {
        SCOPED_TRACE(i);
        const XMeasurementObject& x = *a.GetRow(i);
        const XMeasurementObject& y = *b.GetRow(i);
        // Each row must be attached to its own session, not to the session it was copied from.
        EXPECT_EQ(&a, x.GetSession());
        EXPECT_EQ(&b, y.GetSession());
        EXPECT_EQ(x.GetVersion(), y.GetVersion());
        EXPECT_EQ(x.GetID(), y.GetID());
        EXPECT_EQ(x.GetName(), y.GetName());
        EXPECT_EQ(x.GetColour(), y.GetColour());
        ASSERT_EQ(x.GetValues().size(), y.GetValues().size());
        for (const auto& v : x.GetValues()) {
            // The value is looked up by key name in the other row, so the order of values and the
            // column indices need not match.
            const XMeasurementKey& key = *x.GetKey(v.itsKeyIndex);
            EXPECT_EQ(y.GetValue(key.first, key.second), v.itsValue) << key.first;
        }
        if (auto* r = dynamic_cast<const XRegionMeasurementObject*>(&x)) {
            EXPECT_EQ(r->GetRegion(), dynamic_cast<const XRegionMeasurementObject&>(y).GetRegion());
        }
        // Track geometry is compared as its polyline part plus its timepoints and positions; other
        // polyline rows compare by polyline alone.
        if (auto* t = dynamic_cast<const XTrackMeasurementObject*>(&x)) {
            const X3DTrack& other = dynamic_cast<const XTrackMeasurementObject&>(y).GetTrack();
            EXPECT_EQ(static_cast<const X3DPolyLine&>(t->GetTrack()), static_cast<const X3DPolyLine&>(other));
            EXPECT_EQ(t->GetTrack().GetTimepoints(), other.GetTimepoints());
            EXPECT_EQ(t->GetTrack().GetPositions(), other.GetPositions());
        } else if (auto* p = dynamic_cast<const XPolyLineMeasurementObject*>(&x)) {
            EXPECT_EQ(p->GetPolyLine(), dynamic_cast<const XPolyLineMeasurementObject&>(y).GetPolyLine());
        }
    }
}

TEST_F(Session, CopyAndDuplicateTakeEverything) {
    XDataMeasurementSession source("Source");
    Fill(source);
    XDataMeasurementSession target("Target");
    target.AddRow(XRegionMeasurementObject(9, "old", Box()));
    // Copy replaces the target's name, counters and rows; the old row with ID 9 does not survive.
    target.Copy(source, 0);
    ExpectSameSession(target, source);
    EXPECT_TRUE(target.GetRow(0)->GetOwnKeys().empty());
    // The copies are the target's own.
    target.GetRow(0)->SetValue(99, "Voxel Count");
    EXPECT_EQ(source.GetRow(0)->GetValue("Voxel Count"), 5);

    // Duplicate returns the new session through its base class, so a cast is needed before
    // comparing.
    std::unique_ptr<XDataSample> duplicate = source.Duplicate(0);
    auto* session = dynamic_cast<XDataMeasurementSession*>(duplicate.get());
    ASSERT_TRUE(session);
    ExpectSameSession(*session, source);
}

TEST_F(Session, CopyFromItselfOrFromAnotherClassChangesNothing) {
    XDataMeasurementSession s("s");
    Fill(s);
    // A snapshot taken with Duplicate, compared against after each Copy to show that nothing
    // changed.
    const std::unique_ptr<XDataSample> before = s.Duplicate(0);
    s.Copy(s, 0);
    ExpectSameSession(s, dynamic_cast<XDataMeasurementSession&>(*before));

    InternalErrors errors;
    // A folder is not a session, so Copy reports the failed "theSample" check and leaves every
    // field as it was.
    s.Copy(XDataFolder("folder"), 0);
    ExpectSameSession(s, dynamic_cast<XDataMeasurementSession&>(*before));
    EXPECT_EQ(errors.Get(), (std::vector<InternalErrors::Report>{{"theSample", "XDataMeasurementSession", 71}}));
}

TEST_F(Session, StreamRoundTripThroughTheRegistry) {
    XDataMeasurementSession s("Measured \xB5");
    Fill(s);
    XMemoryStream out;
    // Written through the registry, and read back below the same way, so the class version is part
    // of the bytes.
    out.WriteObject(s);

    // The expected size is 23 fixed bytes, plus the name's size and one more byte, plus both
    // strings of each column, plus each row's own usage. Fill's five columns contribute 54 bytes
    // of strings.
    UInt64 expectedUsage = 23 + s.GetName().size() + 1;
    for (const auto& c : s.GetColumns()) expectedUsage += c.first.size() + c.second.size();
    for (size_t i = 0; i < s.GetRowCount(); ++i) expectedUsage += s.GetRow(i)->GetStreamUsage();
    EXPECT_EQ(s.GetStreamUsage(), expectedUsage);

    XMemoryStream in(out.GetBuffer());
    auto back = in.ReadObjectAs<XDataMeasurementSession>();
    ASSERT_TRUE(back);
    // The reader must consume exactly what the writer produced, with nothing left over.
    EXPECT_EQ(in.GetRemaining(), 0u);
    ExpectSameSession(*back, s);
}

// Writes a session in the layout of an older (or newer) version: three
// counters before version 1; rows as written by `rows` (objects of a session
// store no keys of their own and index its columns).
std::vector<UInt8> OldSessionStream(UInt16 version, const std::vector<XMeasurementKey>& columns,
                                    const std::function<void(XStream&)>& rows, UInt32 rowCount,
                                    XVersion classPart = {}) {
    // The row count is written separately from the rows the callback writes, so a test can claim
    // more rows than actually follow.
    XMemoryStream s;
    s.WriteVersion(XDataMeasurementSession::kVersion);
    XDataSample("old").WriteStream2(s, 0);
    // A classPart with a nonzero word replaces the session's version, letting a test pose as
    // another class.
    s.WriteVersion(classPart.GetWord() ? classPart : XVersion(12109, version));
    // Counters 21 to 24 are distinct so a test can tell which stream word lands in which counter;
    // versions before 1 write only three of them.
    s.Write32(21), s.Write32(22), s.Write32(23);
    if (version >= 1) s.Write32(24);
    s.Write32(UInt32(columns.size()));
    for (const auto& c : columns) s.WriteString(c.first), s.WriteString(c.second);
    s.Write32(rowCount);
    rows(s);
    return s.TakeBuffer();
}

// A region row in the object layout of version 0 (no colour): values index the columns.
void WriteRegionRowV0(XStream& s, SInt32 id, const X3DRegion& region, const std::vector<std::pair<UInt32, double>>& values) {
    // Writes a region row in the version-0 layout: ID, the name "row", a zero word, then (column
    // index, float64) pairs, and finally the region. An index past the session's columns makes the
    // stream corrupt.
    s.WriteVersion(XRegionMeasurementObject::kVersion);
    s.WriteVersion(XVersion(12106, 0));
    s.Write32(UInt32(id));
    s.WriteString("row");
    s.Write32(0);
    s.Write32(UInt32(values.size()));
    for (const auto& v : values) s.Write32(v.first), s.WriteFloat64S(v.second);
    s.WriteVersion(XRegionMeasurementObject::kVersion);
    region.WriteStream2(s, 0);
}

// The default reads through the registry. A nonzero ID instead reads into a session created first,
// skipping the leading version as the registry path would.
std::unique_ptr<XDataMeasurementSession> ReadSession(const std::vector<UInt8>& bytes, UInt32 sessionID = 0) {
    XMemoryStream in(bytes);
    if (sessionID == 0) return in.ReadObjectAs<XDataMeasurementSession>();
    // As the library reads it: the session already knows its ID.
    auto session = std::make_unique<XDataMeasurementSession>();
    session->SetID(sessionID);
    in.ReadVersion();
    session->ReadStream2(in, 0);
    return session;
}

// Order matters: the index pairs in the rows below refer to these positions (0 area, 1 calibrated
// area, 2 voxel count).
const std::vector<XMeasurementKey> kAreaColumns{{"Surface Area", ""}, {"Surface Area (Cal.)", ""}, {"Voxel Count", ""}};

std::vector<UInt8> VersionZeroWithAreas(double voxelArea) {
    // Row 1 stores the computed area with a stale calibrated value of 999 and should be repaired.
    // Row 2's area differs by 1, row 3 has no calibrated area, and row 4 is a polyline; the test
    // expects all three left alone.
    return OldSessionStream(0, kAreaColumns, [&](XStream& s) {
        WriteRegionRowV0(s, 1, LShape(), {{0, voxelArea}, {1, 999.0}});      // repaired
        WriteRegionRowV0(s, 2, LShape(), {{0, voxelArea + 1}, {1, 999.0}});  // another region: kept
        WriteRegionRowV0(s, 3, LShape(), {{0, voxelArea}, {2, 5.0}});        // no calibrated area
        XPolyLineMeasurementObject line(4, "l", Line());
        // The holder's first two columns match kAreaColumns in order, so the indices the polyline
        // row writes mean the same columns in this stream.
        XDataMeasurementSession holder("h");
        holder.FindOrAddColumn("Surface Area", "");
        holder.FindOrAddColumn("Surface Area (Cal.)", "");
        line.SetValue(voxelArea, "Surface Area");
        line.SetValue(999.0, "Surface Area (Cal.)");
        holder.AddRow(line);
        s.WriteObject(*holder.GetRow(0));  // not a region: kept
    }, 4);
}

TEST_F(Session, VersionZeroGetsCounterThreeAndTheSurfaceAreaRepair) {
    // Spacing of 1 on each axis; the stream stores the uncalibrated area and the test expects the
    // calibrated one after repair.
    const auto [area, calArea] = CalculateSurfaceArea(LShape(), 1, 1, 1);
    auto s = ReadSession(VersionZeroWithAreas(area));
    ASSERT_TRUE(s);
    // Version 0 writes three counters: the first and third words land in these counters, and the
    // track counter keeps its starting value of 1.
    EXPECT_EQ(s->GetCounter(XDataMeasurementSession::kNextObjectID), 21u);
    EXPECT_EQ(s->GetCounter(XDataMeasurementSession::kCounterWord2), 23u);
    EXPECT_EQ(s->GetCounter(XDataMeasurementSession::kNextJoinedTrack), 1u);
    ASSERT_EQ(s->GetRowCount(), 4u);
    EXPECT_EQ(s->GetRow(0)->GetValue("Surface Area (Cal.)"), calArea);
    EXPECT_EQ(s->GetRow(1)->GetValue("Surface Area (Cal.)"), 999.0);
    // The repair does not add a calibrated area to a row that had none.
    EXPECT_TRUE(std::isnan(s->GetRow(2)->GetValue("Surface Area (Cal.)")));
    EXPECT_EQ(s->GetRow(3)->GetValue("Surface Area (Cal.)"), 999.0);
    // Version-0 rows carry no colour: each gets the contrasting colour of its ID.
    EXPECT_EQ(s->GetRow(0)->GetColour().GetAlpha(), 127);
    EXPECT_NE(s->GetRow(0)->GetColour(), s->GetRow(1)->GetColour());
    EXPECT_EQ(s->GetColumns(), kAreaColumns);
}

TEST_F(Session, VersionTwoDataKeepsItsSurfaceAreas) {
    const auto [area, calArea] = CalculateSurfaceArea(LShape(), 1, 1, 1);
    std::vector<UInt8> bytes = OldSessionStream(2, kAreaColumns, [&](XStream& s) {
        WriteRegionRowV0(s, 1, LShape(), {{0, area}, {1, 999.0}});
    }, 1);
    auto s = ReadSession(bytes);
    // Version 2 is not repaired even when the stored area matches; its fourth counter word, 24, is
    // read into the track counter.
    EXPECT_EQ(s->GetRow(0)->GetValue("Surface Area (Cal.)"), 999.0);
    EXPECT_EQ(s->GetCounter(XDataMeasurementSession::kNextJoinedTrack), 24u);
}

const std::vector<XMeasurementKey> kVelocityColumns{{"Velocity vox.", ""}, {"Calibrated Velocity", ""}, {"Mean", "Ch1"}};

// A track row, a region row and a track row without velocity, as a session
// of that version wrote them.
std::vector<UInt8> WithOldVelocities(UInt16 version) {
    // The holder's columns are created in the stream's column order, so the value indices the rows
    // write match the columns the stream declares.
    XDataMeasurementSession holder("h");
    for (const auto& c : kVelocityColumns) holder.FindOrAddColumn(c.first, c.second);
    XTrackMeasurementObject track(1, "t", Track());
    track.SetValue(2.5, "Velocity vox.");
    track.SetValue(7.5, "Calibrated Velocity");
    track.SetValue(3, "Mean", "Ch1");
    XRegionMeasurementObject region(2, "r", Box());
    region.SetValue(1.0, "Velocity vox.");
    XTrackMeasurementObject still(3, "still", Track());
    still.SetValue(4.0, "Calibrated Velocity");
    holder.AddRow(track), holder.AddRow(region), holder.AddRow(still);
    return OldSessionStream(version, kVelocityColumns, [&](XStream& s) {
        for (size_t i = 0; i < holder.GetRowCount(); ++i) s.WriteObject(*holder.GetRow(i));
    }, 3);
}

TEST_F(Session, OldTrackVelocitiesMoveToTheirNewKeysInEveryVersion) {
    // For versions 0 to 2, a track's "Velocity vox." value moves to "TrackVelocity" and
    // "Calibrated Velocity" to "CalTrackVelocity". The old keys leave the row, which keeps three
    // values, but the old columns remain in the session.
    for (UInt16 version : {0, 1, 2}) {
        SCOPED_TRACE(version);
        auto s = ReadSession(WithOldVelocities(version));
        ASSERT_TRUE(s);
        const XMeasurementObject& track = *s->GetRow(0);
        EXPECT_EQ(track.GetValue("TrackVelocity"), 2.5);
        EXPECT_EQ(track.GetValue("CalTrackVelocity"), 7.5);
        EXPECT_TRUE(std::isnan(track.GetValue("Velocity vox.")));
        EXPECT_TRUE(std::isnan(track.GetValue("Calibrated Velocity")));
        EXPECT_EQ(track.GetValue("Mean", "Ch1"), 3);
        EXPECT_EQ(track.GetValues().size(), 3u);
        // The old columns stay.
        EXPECT_EQ(s->GetColumnMeasurementName(0), "Velocity vox.");
        EXPECT_EQ(s->GetColumnMeasurementName(1), "Calibrated Velocity");
        // Only tracks with a voxel velocity are touched.
        EXPECT_EQ(s->GetRow(1)->GetValue("Velocity vox."), 1.0);
        EXPECT_EQ(s->GetRow(2)->GetValue("Calibrated Velocity"), 4.0);
        EXPECT_TRUE(std::isnan(s->GetRow(2)->GetValue("TrackVelocity")));
        EXPECT_EQ(s->GetCounter(XDataMeasurementSession::kNextJoinedTrack), version >= 1 ? 24u : 1u);
    }
}

TEST_F(Session, ForeignNewerOrDamagedStreamsAreRefused) {
    // One stream per kind of failure, each with the error it must raise. The last two cases claim
    // 1000 rows and 2 rows while holding only one.
    auto noRows = [](XStream&) {};
    auto aTrackRow = [](XStream& s) { s.WriteObject(Track()); };
    auto aFolderRow = [](XStream& s) { s.WriteObject(XDataFolder("a folder with a long enough name")); };
    auto badIndex = [](XStream& s) { WriteRegionRowV0(s, 1, Box(), {{5, 1.0}}); };
    auto oneRow = [](XStream& s) { WriteRegionRowV0(s, 1, Box(), {}); };
    struct Case {
        const char* what;
        std::vector<UInt8> bytes;
        SInt32 error;
    } cases[] = {
        {"another class", OldSessionStream(2, {}, noRows, 0, XVersion(12106, 1)), kErrWrongClass},
        {"a newer version", OldSessionStream(3, {}, noRows, 0), kErrVersionTooNew},
        {"a row that is a track, not an object", OldSessionStream(2, {}, aTrackRow, 1), kErrWrongClass},
        {"a row that is a folder", OldSessionStream(2, {}, aFolderRow, 1), kErrWrongClass},
        {"a value naming no column", OldSessionStream(2, kAreaColumns, badIndex, 1), kErrStreamCorrupt},
        {"more rows than the stream holds", OldSessionStream(2, {}, oneRow, 1000), kErrStreamCorrupt},
        {"rows cut short", OldSessionStream(2, {}, oneRow, 2), kErrStreamCorrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ErrorOf([&] { ReadSession(c.bytes); }), c.error);
    }
    // A failed read leaves a session as it was.
    XDataMeasurementSession s("kept");
    Fill(s);
    // This is the stream claiming 1000 rows. The outer version is consumed first, as ReadSession
    // does, before ReadStream2 reads into a filled session.
    XMemoryStream in(cases[5].bytes);
    in.ReadVersion();
    EXPECT_EQ(ErrorOf([&] { s.ReadStream2(in, 0); }), kErrStreamCorrupt);
    // The test requires a read that fails partway to leave the rows and counters as they were.
    EXPECT_EQ(s.GetRowCount(), 3u);
    EXPECT_EQ(s.GetCounter(XDataMeasurementSession::kNextJoinedObject), 7u);
}

}  // namespace
