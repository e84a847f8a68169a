/*
 * Tests of X3DTrack, a polyline that also keeps one timepoint and one floating-point position per
 * node, checking that every path that adds, deletes or streams nodes keeps these lists in step
 * with the nodes. Nodes inserted by time are chained in time order by lines. Deleting works the
 * same through the X3DPolyLine base, and nodes added there get timepoint 0. The stream holds the
 * polyline part, then a version, the timepoints and the truncated positions. The last test builds
 * such streams by hand to check reading and each refusal.
 */
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "X3DTrack.h"
#include "XMemoryStream.h"

using namespace model_test;

namespace {

// Flattens the lines to (first, second) node-ID pairs so a whole chain can be compared in one
// expectation.
std::vector<std::pair<UInt32, UInt32>> Lines(const X3DPolyLine& p) {
    std::vector<std::pair<UInt32, UInt32>> lines;
    for (const auto& line : p.GetLines()) lines.emplace_back(line.itsFirst, line.itsSecond);
    return lines;
}

// Node IDs in node-list order; after time-ordered inserts this order is the time order.
std::vector<UInt32> NodeIDs(const X3DPolyLine& p) {
    std::vector<UInt32> ids;
    for (const auto& node : p.GetNodes()) ids.push_back(node.GetID());
    return ids;
}

// A position with all three coordinates equal keeps the expected lists short.
X3DPointF At(float v) { return {v, v, v}; }

// Insertion trace: 5, then 3 before it, 7 after it, and the second 5 after the existing 5, so
// equal timepoints keep arrival order and the timepoints read 3, 5, 5, 7.
TEST(Track, TimeOrderedInsertKeepsNodesSortedAndChained) {
    X3DTrack track;
    const UInt32 five = track.AddNodeInTimeOrder({5, 0, 0}, 5, At(5));
    const UInt32 three = track.AddNodeInTimeOrder({3, 0, 0}, 3, At(3));  // before all: at the front
    const UInt32 seven = track.AddNodeInTimeOrder({7, 0, 0}, 7, At(7));  // after all: appended
    // The node point (6, 0, 0) differs from the position 5.5 so the test can tell the node's point
    // from its stored position.
    const UInt32 fiveAgain = track.AddNodeInTimeOrder({6, 0, 0}, 5, At(5.5f));  // after the first 5

    EXPECT_EQ(track.GetTimepoints(), (std::vector<UInt32>{3, 5, 5, 7}));
    EXPECT_EQ(NodeIDs(track), (std::vector<UInt32>{three, five, fiveAgain, seven}));
    EXPECT_EQ(track.GetPositions()[2], At(5.5f));
    EXPECT_EQ(track.GetNode(2).GetPoint(), X3DPoint(6, 0, 0));
    // One chain in time: the line from 5 to 7 was replaced by two through the new node.
    EXPECT_EQ(Lines(track), (std::vector<std::pair<UInt32, UInt32>>{{three, five}, {five, fiveAgain}, {fiveAgain, seven}}));
    // IDs start at 1 (see the next test), so four inserts use 1 to 4 and leave 5 as the next.
    EXPECT_EQ(track.GetNextNodeID(), 5u);
}

TEST(Track, SingleAndRepeatedTimepoints) {
    X3DTrack track;
    // A lone node has nothing to chain to, so no line is made yet.
    EXPECT_EQ(track.AddNodeInTimeOrder({0, 0, 0}, 4, At(1)), 1u);
    EXPECT_EQ(track.GetLineCount(), 0u);
    track.AddNodeInTimeOrder({1, 0, 0}, 4, At(2));
    track.AddNodeInTimeOrder({2, 0, 0}, 2, At(3));
    // Two nodes at timepoint 4: one position for it, the first node's.
    EXPECT_EQ(track.GetPositionsInTimeOrder(), (std::vector<X3DPointF>{At(3), At(1)}));
    // Unlike the positions above, the sorted timepoints keep the duplicate 4.
    EXPECT_EQ(track.GetSortedTimepoints(), (std::vector<UInt32>{2, 4, 4}));
}

TEST(Track, DeleteNodeKeepsListsInStepAndReportsAnAbsentNode) {
    X3DTrack track;
    const UInt32 a = track.AddNodeInTimeOrder({1, 0, 0}, 1, At(1));
    const UInt32 b = track.AddNodeInTimeOrder({2, 0, 0}, 2, At(2));
    const UInt32 c = track.AddNodeInTimeOrder({3, 0, 0}, 3, At(3));

    // Removing the middle node drops both of its lines and does not join a to c, so no line is
    // left.
    EXPECT_TRUE(track.DeleteNode(b));
    EXPECT_EQ(track.GetTimepoints(), (std::vector<UInt32>{1, 3}));
    EXPECT_EQ(track.GetPositions(), (std::vector<X3DPointF>{At(1), At(3)}));
    EXPECT_EQ(track.GetLineCount(), 0u);
    EXPECT_EQ(NodeIDs(track), (std::vector<UInt32>{a, c}));

    // The copy lets the failed delete below be shown to change nothing.
    const X3DTrack before = track;
    // Collects internal error reports raised while it lives; the failed delete must report the
    // condition nit != nodes.end() from X3DTrack.
    InternalErrors errors;
    EXPECT_FALSE(track.DeleteNode(99));
    EXPECT_EQ(errors.Get(), (std::vector<InternalErrors::Report>{{"nit != nodes.end()", "X3DTrack", 297}}));
    EXPECT_EQ(track, before);

    // Deleting through the polyline keeps the track's lists in step too.
    X3DPolyLine& asPolyLine = track;
    asPolyLine.DeleteNode(a);
    EXPECT_EQ(track.GetTimepoints(), (std::vector<UInt32>{3}));
    EXPECT_EQ(track.GetPositions().size(), 1u);
    // A node added without a time gets timepoint 0 and its point as position.
    asPolyLine.AddNode({4, 5, 6});
    EXPECT_EQ(track.GetTimepoints(), (std::vector<UInt32>{3, 0}));
    EXPECT_EQ(track.GetPositions().back(), X3DPointF(4, 5, 6));
}

TEST(Track, StreamTruncatesPositionsAndKeepsCountsInStep) {
    RegisterClasses();
    X3DTrack track;
    // Positions 1.75, -2.5, -0.99 and 7.5 come back as 1, -2, 0 and 7: the stream truncates toward
    // zero.
    track.AddNodeInTimeOrder({1, -2, 3}, 2, {1.75f, -2.5f, 3.0f});
    track.AddNodeInTimeOrder({4, 4, 4}, 6, {-0.99f, 1e6f, 7.5f});
    track.SetColour(XARGB32Colour(127, 9, 8, 7));

    XMemoryStream out;
    out.WriteObject(track);
    XMemoryStream in(out.GetBuffer());
    std::unique_ptr<X3DTrack> back = in.ReadObjectAs<X3DTrack>();
    ASSERT_TRUE(back);
    // The reader must use exactly the bytes the writer wrote.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(back->GetNodeCount(), 2u);
    EXPECT_EQ(back->GetTimepoints(), (std::vector<UInt32>{2, 6}));
    EXPECT_EQ(back->GetPositions(), (std::vector<X3DPointF>{{1, -2, 3}, {0, 1e6f, 7}}));
    EXPECT_EQ(static_cast<const X3DPolyLine&>(*back), static_cast<const X3DPolyLine&>(track));
    // The track part adds 4 units for each of the 2 timepoints and 6 position coordinates on top
    // of the polyline part.
    EXPECT_EQ(track.GetStreamUsage(), static_cast<const X3DPolyLine&>(track).X3DPolyLine::GetStreamUsage() + 4 * (2 + 6));
}

// A track stream by hand: the polyline part, then the track part.
std::vector<UInt8> HandTrack(const std::vector<UInt32>& timepoints, XVersion trackVersion = X3DTrack::kVersion,
                             size_t positions = SIZE_MAX) {
    // One node per timepoint at x = i, written as a plain polyline, then the version, the
    // timepoints and at most `positions` triples of 64-bit integers (i, -i, 7).
    X3DPolyLine line;
    for (size_t i = 0; i < timepoints.size(); ++i) line.AddNode({SInt32(i), 0, 0});
    XMemoryStream s;
    line.WriteStream2(s, 0);
    s.WriteVersion(trackVersion);
    for (UInt32 t : timepoints) s.Write32(t);
    for (size_t i = 0; i < std::min(positions, timepoints.size()); ++i)
        s.Write64S(SInt64(i)), s.Write64S(-SInt64(i)), s.Write64S(7);
    return s.TakeBuffer();
}

TEST(Track, HandWrittenStreamsReadOrAreRefused) {
    RegisterClasses();
    X3DTrack track;
    XMemoryStream good(HandTrack({9, 2, 9}));
    // Position lists in time order keep one position per distinct timepoint: timepoint 2 is node
    // 1, giving (1, -1, 7), and timepoint 9 first comes at node 0, giving (0, 0, 7).
    track.ReadStream2(good, 0);
    EXPECT_EQ(track.GetTimepoints(), (std::vector<UInt32>{9, 2, 9}));
    EXPECT_EQ(track.GetSortedTimepoints(), (std::vector<UInt32>{2, 9, 9}));
    EXPECT_EQ(track.GetPositions().size(), track.GetNodeCount());
    EXPECT_EQ(track.GetPositions()[2], X3DPointF(2, -2, 7));
    EXPECT_EQ(track.GetPositionsInTimeOrder(), (std::vector<X3DPointF>{{1, -1, 7}, {0, 0, 7}}));

    // Each malformed stream must raise its error and leave the track as it was, so reading commits
    // nothing until the whole stream is read.
    struct Case {
        const char* what;
        std::vector<UInt8> bytes;
        SInt32 error;
    } cases[] = {
        {"another class", HandTrack({1, 2}, XVersion(117, 0)), kErrWrongClass},
        {"a newer version", HandTrack({1, 2}, XVersion(116, 1)), kErrVersionTooNew},
        {"positions cut short", HandTrack({1, 2, 3}, X3DTrack::kVersion, 2), kErrStreamCorrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const X3DTrack before = track;
        XMemoryStream in(c.bytes);
        // ErrorOf runs the call and returns the error number it threw.
        EXPECT_EQ(ErrorOf([&] { track.ReadStream2(in, 0); }), c.error);
        EXPECT_EQ(track, before);
    }
}

}  // namespace
