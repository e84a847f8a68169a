// Joining selected objects of a session into one new object.
#include "ArithmeticFixture.h"
#include "X3DTrack.h"

using namespace arithmetic_test;

namespace {
// The node IDs AddNode returns start at 1, so 0 in previous means no node yet. The triangle below
// closes itself with AddLine(3, 1) on that basis.
X3DPolyLine Line(std::vector<X3DPoint> points) {
    X3DPolyLine line;
    UInt32 previous = 0;
    for (const X3DPoint& p : points) {
        const UInt32 id = line.AddNode(p);
        if (previous) line.AddLine(previous, id);
        previous = id;
    }
    return line;
}

// Each timepoint t becomes one node at (x, t, 0). A different x keeps the tracks apart in space.
X3DTrack Track(std::vector<UInt32> timepoints, SInt32 x) {
    X3DTrack track;
    for (UInt32 t : timepoints) track.AddNodeInTimeOrder({x, SInt32(t), 0}, t, X3DPointF(float(x), float(t), 0));
    return track;
}

class JoinTest : public ArithmeticTest {
protected:
    // This is set in the constructor because SetUp reads itsTimepoints when it builds the view's
    // dataset. Six timepoints cover T2's timepoint 6.
    JoinTest() { itsTimepoints = 6; }

    // Rows: 0, 1 regions; 2, 3 polylines; 4, 5, 6 tracks (timepoints 1 and 5,
    // 5 and 6, 2 and 3; tracking IDs 7, 8, 9); 7 a region of track 7; 8 a
    // region of track 9; 9 a polyline of track 7.
    void SetUp() override {
        ArithmeticTest::SetUp();
        auto session = std::make_unique<XDataMeasurementSession>("Objects");
        // The object-ID counter starts at 100, so joined objects get IDs 100, 101 and so on, as
        // the counter test expects.
        session->SetCounter(XDataMeasurementSession::kNextObjectID, 100);
        // A tracking ID of NAN means the row gets no "Tracking ID" value at all.
        auto add = [&](XMeasurementObject&& object, double t, double trackingID = NAN) {
            object.SetValue(t, "Timepoint");
            if (!std::isnan(trackingID)) object.SetValue(trackingID, "Tracking ID");
            session->AddRow(object);
        };
        add(XRegionMeasurementObject(1, "A", Box(0, 0, 0, 2, 2, 1)), 1.0);
        add(XRegionMeasurementObject(2, "B", Box(2, 0, 0, 4, 2, 1)), 2.0);
        add(XPolyLineMeasurementObject(3, "L1", Line({{0, 0, 0}, {5, 0, 0}})), 1.0);
        add(XPolyLineMeasurementObject(4, "L2", Line({{7, 0, 0}, {15, 0, 0}})), 1.0);
        add(XTrackMeasurementObject(5, "T1", Track({1, 5}, 0)), 1.0, 7);
        add(XTrackMeasurementObject(6, "T2", Track({5, 6}, 1)), 5.0, 8);
        add(XTrackMeasurementObject(7, "T3", Track({2, 3}, 2)), 2.0, 9);
        add(XRegionMeasurementObject(8, "Member of 7", Box(10, 10, 0, 11, 11, 1)), 1.0, 7);
        add(XRegionMeasurementObject(9, "Member of 9", Box(12, 10, 0, 13, 11, 1)), 2.0, 9);
        add(XPolyLineMeasurementObject(10, "Line of 7", Line({{0, 5, 0}, {1, 5, 0}})), 1.0, 7);
        // No row has values in these columns. They only name the measurements a joined object
        // should receive: voxel count for regions, length for lines and time span for tracks.
        session->FindOrAddColumn("Voxel Count", "");
        session->FindOrAddColumn("Total Length", "");
        session->FindOrAddColumn("TimeSpan", "");
        itsSession = DB().AddSample(std::move(session), itsFolder, -1, XSampleDB::kChildTypeDerived);
    }

    // A new helper is made for each call. Its second argument is false here and true in the
    // fixture's Run.
    bool CanJoin(std::vector<UInt32> rows) {
        XArithmeticHelper helper(XViewManager::GetManager().GetTopView(), false);
        return helper.CanJoinObjects(itsSession, rows);
    }
    void Join(std::vector<UInt32> rows) {
        XArithmeticHelper helper(XViewManager::GetManager().GetTopView(), false);
        helper.JoinObjects(itsSession, rows);
    }
    XDBGetSample<XDataMeasurementSession> Session() const { return XDBGetSample<XDataMeasurementSession>(itsSession); }

    UInt32 itsSession = 0;
};
}  // namespace

TEST_F(JoinTest, JoiningNeedsObjectsOfOneKindAndTracksApartInTime) {
    struct XCase {
        const char* name;
        std::vector<UInt32> rows;
        bool expected;
    };
    // T1 covers timepoints 1 and 5, T2 covers 5 and 6, and T3 covers 2 and 3. So rows 4 and 5
    // share 5, while rows 4 and 6 share none. The session has 10 rows, so 42 is out of range.
    const XCase cases[] = {
        {"two regions", {0, 1}, true},
        {"two polylines", {2, 3}, true},
        {"three regions", {0, 7, 1}, true},
        {"a region and a polyline", {0, 2}, false},
        {"a polyline and a track", {3, 4}, false},
        {"tracks sharing timepoint 5", {4, 5}, false},
        {"tracks apart in time", {4, 6}, true},
        {"a track with itself", {4, 4}, false},
        {"one row", {0}, false},
        {"no rows", {}, false},
        {"a row beyond the session", {0, 42}, false},
    };
    for (const XCase& c : cases) EXPECT_EQ(CanJoin(c.rows), c.expected) << c.name;

    XArithmeticHelper helper(XViewManager::GetManager().GetTopView(), false);
    // Row order does not matter: rows 5 and 4 share timepoint 5. Rows 6 and 5 (T3 with 2 and 3, T2
    // with 5 and 6) share nothing.
    EXPECT_FALSE(helper.TracksShareNoTimepoint(itsSession, {5, 4}));
    EXPECT_TRUE(helper.TracksShareNoTimepoint(itsSession, {6, 5}));
    // The image sample is a data folder, not a measurement session, so the check raises an error
    // instead of answering false.
    EXPECT_EQ(ErrorOf([&] { helper.CanJoinObjects(itsImage, {0, 1}); }), kErrWrongSampleClass);
}

// Regions and lines draw on one counter, giving 1, 2 and 3 in join order. The track counter starts
// at 10, past the highest tracking ID 9, and the test expects two spaces before the track number.
TEST_F(JoinTest, SuccessiveJoinsShareOneNumberForRegionsAndLinesAndTracksHaveTheirOwn) {
    Join({0, 1});
    Join({2, 3});
    Join({0, 1});
    Join({4, 6});
    auto session = Session();
    // The 10 original rows stay, and each of the four joins appends one row, at rows 10 to 13.
    ASSERT_EQ(session->GetRowCount(), 14u);
    std::vector<std::string> names;
    std::vector<SInt32> ids;
    for (size_t row = 10; row < 14; ++row) {
        names.push_back(session->GetRow(row)->GetName());
        ids.push_back(session->GetRow(row)->GetID());
    }
    // The track count starts past the tracking IDs 7, 8, 9 the session holds.
    EXPECT_EQ(names, std::vector<std::string>({"Joined Region 1", "Joined Line 2", "Joined Region 3",
                                               "Joined Track  10"}));
    EXPECT_EQ(ids, std::vector<SInt32>({100, 101, 102, 103}));
    // After the joins, the shared counter stands at 4 and the track counter at 11.
    EXPECT_EQ(session->GetCounter(XDataMeasurementSession::kNextJoinedObject), 4u);
    EXPECT_EQ(session->GetCounter(XDataMeasurementSession::kNextJoinedTrack), 11u);
}

TEST_F(JoinTest, JoinedRegionHoldsTheUnionAndTheSelectedObjectsStay) {
    Join({0, 1});
    auto session = Session();
    ASSERT_EQ(session->GetRowCount(), 11u);
    EXPECT_EQ(session->GetRow(0)->GetName(), "A");
    EXPECT_EQ(session->GetRow(1)->GetName(), "B");
    const auto* joined = dynamic_cast<const XRegionMeasurementObject*>(session->GetRow(10));
    ASSERT_NE(joined, nullptr);
    // Box 0 to 2 joined with box 2 to 4 gives a box 4 by 2 by 1, which is 8 voxels.
    EXPECT_EQ(joined->GetRegion(), Box(0, 0, 0, 4, 2, 1));
    // Timepoint of the first row; measured by the strategies the session's columns call for.
    EXPECT_EQ(joined->GetValue("Timepoint"), 1.0);
    EXPECT_EQ(joined->GetValue("Voxel Count"), 8.0);
    XRegionMeasurementObject reference(100, "x", Box(0, 0, 0, 1, 1, 1));
    // A fresh region with ID 100 gives the expected colour, so the joined region's colour follows
    // its new ID rather than its members.
    EXPECT_EQ(joined->GetColour(), reference.GetColour());
}

TEST_F(JoinTest, JoinIsOneUndoStep) {
    Join({0, 1});
    EXPECT_EQ(DB().GetUndoName(), "Join Objects");
    EXPECT_EQ(DB().Undo(), "Join Objects");
    // Undo removes the joined row and also restores the object-ID counter that the join advanced.
    EXPECT_EQ(Session()->GetRowCount(), 10u);
    EXPECT_EQ(Session()->GetCounter(XDataMeasurementSession::kNextObjectID), 100u);
}

TEST_F(JoinTest, JoinedPolylineLinksTheClosestEnds) {
    Join({2, 3});
    auto session = Session();
    const auto* joined = dynamic_cast<const XPolyLineMeasurementObject*>(session->GetRow(10));
    ASSERT_NE(joined, nullptr);
    // Row 3's line comes first, then row 2's; its end (7, 0, 0) is linked to (5, 0, 0), 2 apart.
    const X3DPolyLine& line = joined->GetPolyLine();
    std::vector<X3DPoint> points;
    for (const XPolyNode& node : line.GetNodes()) points.push_back(node.GetPoint());
    EXPECT_EQ(points, std::vector<X3DPoint>({{7, 0, 0}, {15, 0, 0}, {0, 0, 0}, {5, 0, 0}}));
    ASSERT_EQ(line.GetLineCount(), 3u);
    const auto& link = line.GetLines().back();
    EXPECT_EQ(line.FindNode(link.itsFirst)->GetPoint(), X3DPoint(7, 0, 0));
    EXPECT_EQ(line.FindNode(link.itsSecond)->GetPoint(), X3DPoint(5, 0, 0));
    // The total length is L2's 8, plus L1's 5, plus the link of 2.
    EXPECT_EQ(joined->GetValue("Total Length"), 15.0);
}

TEST_F(JoinTest, JoinTwoPolyLinesLinksNodesOfLeastDegree) {
    // A closed triangle has no end: its nodes of least degree (2) are all candidates.
    X3DPolyLine triangle = Line({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    // Nodes 1, 2 and 3 are (0, 0), (10, 0) and (10, 10), so this closes the triangle and every
    // node has degree 2.
    triangle.AddLine(3, 1);
    const X3DPolyLine stick = Line({{12, 12, 0}, {30, 30, 0}});
    const X3DPolyLine joined = XArithmeticHelper::JoinTwoPolyLines(triangle, stick);
    // The joined line has 3 + 2 = 5 nodes, and 3 triangle lines + 1 stick line + 1 link = 5 lines.
    ASSERT_EQ(joined.GetNodeCount(), 5u);
    const auto& link = joined.GetLines().back();
    EXPECT_EQ(joined.FindNode(link.itsFirst)->GetPoint(), X3DPoint(10, 10, 0));
    // Among the triangle's nodes, (10, 10) is closest to the stick's end (12, 12), at a distance
    // of the square root of 8.
    EXPECT_EQ(joined.FindNode(link.itsSecond)->GetPoint(), X3DPoint(12, 12, 0));
    EXPECT_EQ(joined.GetLineCount(), 5u);

    // Equal distances keep the earlier pair.
    const X3DPolyLine left = Line({{0, 0, 0}, {0, 4, 0}}), right = Line({{2, 2, 0}, {2, 9, 0}});
    const X3DPolyLine tie = XArithmeticHelper::JoinTwoPolyLines(left, right);
    EXPECT_EQ(tie.FindNode(tie.GetLines().back().itsFirst)->GetPoint(), X3DPoint(0, 0, 0));
    EXPECT_EQ(tie.FindNode(tie.GetLines().back().itsSecond)->GetPoint(), X3DPoint(2, 2, 0));
}

TEST_F(JoinTest, AJoinedLineWithANegativeTimepointIsNotMeasured) {
    {
        // The edit goes through a mutable handle and is committed before any join reads the rows.
        XDBGetMutableSample<XDataMeasurementSession> session(itsSession);
        for (UInt32 row : {0u, 3u}) {
            auto copy = session->GetRow(row)->CloneObject();
            copy->SetValue(-1.0, "Timepoint");
            session->SetRow(row, *copy);
        }
        session.Commit();
    }
    // Row 3 comes first, so the joined line takes its timepoint of -1 and is left without a
    // length. The region joined from row 0, also at -1, still gets its voxel count.
    Join({3, 2});
    Join({0, 1});
    auto session = Session();
    EXPECT_TRUE(std::isnan(session->GetRow(10)->GetValue("Total Length")));
    EXPECT_EQ(session->GetRow(10)->GetValue("Timepoint"), -1.0);
    EXPECT_EQ(session->GetRow(11)->GetValue("Voxel Count"), 8.0);
}

TEST_F(JoinTest, JoinedTrackRunsInTimeOrderAndRelabelsTheRegionsOfItsTracks) {
    Join({4, 6});
    auto session = Session();
    const auto* joined = dynamic_cast<const XTrackMeasurementObject*>(session->GetRow(10));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->GetName(), "Joined Track  10");
    // T1's timepoints 1 and 5 and T3's 2 and 3 merge into one ascending list.
    EXPECT_EQ(joined->GetTrack().GetTimepoints(), std::vector<UInt32>({1, 2, 3, 5}));
    EXPECT_EQ(joined->GetValue("Tracking ID"), 10.0);
    EXPECT_EQ(joined->GetValue("TimeSpan"), 4.0);

    // A region with ID 10 gives the colour that regions relabelled to track 10 are expected to
    // take.
    XRegionMeasurementObject trackTenColour(10, "x", Box(0, 0, 0, 1, 1, 1));
    for (size_t row : {7u, 8u}) {
        EXPECT_EQ(session->GetRow(row)->GetValue("Tracking ID"), 10.0) << row;
        EXPECT_EQ(session->GetRow(row)->GetColour(), trackTenColour.GetColour()) << row;
    }
    // Regions without a tracking ID keep none, and their colour.
    for (size_t row : {0u, 1u}) {
        EXPECT_TRUE(std::isnan(session->GetRow(row)->GetValue("Tracking ID"))) << row;
        XRegionMeasurementObject own(session->GetRow(row)->GetID(), "x", Box(0, 0, 0, 1, 1, 1));
        EXPECT_EQ(session->GetRow(row)->GetColour(), own.GetColour()) << row;
    }
    // Other classes keep their tracking IDs, the joined tracks too.
    EXPECT_EQ(session->GetRow(9)->GetValue("Tracking ID"), 7.0);
    EXPECT_EQ(session->GetRow(4)->GetValue("Tracking ID"), 7.0);
    EXPECT_EQ(session->GetRow(6)->GetValue("Tracking ID"), 9.0);
}

TEST_F(JoinTest, ProgrammingErrorsAreReportedAndTheJoinGoesOn) {
    std::vector<std::string> reports;
    // The watch collects the expression of each internal error reported while it lives. Operations
    // report the error and carry on.
    XInternalErrorWatch watch([&](const XInternalErrorReport& r) { reports.push_back(r.expression); });

    // An empty polyline has no node of least degree: nothing links the two.
    const X3DPolyLine stick = Line({{0, 0, 0}, {1, 0, 0}});
    const X3DPolyLine joined = XArithmeticHelper::JoinTwoPolyLines(stick, X3DPolyLine());
    // The stick comes back unchanged, with no link added.
    EXPECT_EQ(joined, stick);
    EXPECT_EQ(reports, std::vector<std::string>({"!minNodesTwo.empty()"}));

    // Objects without any value call for no strategy: the joined object is stored unmeasured.
    reports.clear();
    auto bare = std::make_unique<XDataMeasurementSession>("Bare");
    // These rows carry no values and the session has no columns, so no measurement strategy
    // applies.
    bare->AddRow(XRegionMeasurementObject(1, "a", Box(0, 0, 0, 1, 1, 1)));
    bare->AddRow(XRegionMeasurementObject(2, "b", Box(1, 0, 0, 2, 1, 1)));
    const UInt32 session = DB().AddSample(std::move(bare), itsFolder, -1, XSampleDB::kChildTypeDerived);
    XArithmeticHelper helper(XViewManager::GetManager().GetTopView(), false);
    helper.JoinObjects(session, {0, 1});
    EXPECT_EQ(reports, std::vector<std::string>({"ourStrategies.size() != 0"}));
    XDBGetSample<XDataMeasurementSession> result(session);
    ASSERT_EQ(result->GetRowCount(), 3u);
    EXPECT_EQ(result->GetRow(2)->GetName(), "Joined Region 1");
    EXPECT_TRUE(result->GetRow(2)->GetValues().empty());

    reports.clear();
    // A single row fails the row-count check, yet the join still goes on to the measuring step,
    // which reports its own error.
    helper.JoinObjects(session, {1});
    EXPECT_EQ(reports, std::vector<std::string>({"rows.size() > 1", "ourStrategies.size() != 0"}));
}
