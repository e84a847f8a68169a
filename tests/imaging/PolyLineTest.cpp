/*
 * Checks a polyline graph of numbered nodes joined by lines, where node IDs come from a rising
 * counter starting at 1 and are not reused after deletion. Lines keep their ends in the order
 * given, and each node's own list of connections must stay in step with the polyline's line list
 * through adds, refusals and deletions. MakeTee builds the shared starting graph, and LineIDs
 * flattens the lines so whole line lists compare at once. HandStream assembles the stream form
 * field by field so damaged streams can be fed to ReadStream2, which must fail with the expected
 * error and leave the polyline as it was.
 */
#include <array>
#include <functional>
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "X3DPolyLine.h"
#include "XException.h"
#include "XMemoryStream.h"

namespace {

std::vector<UInt32> LineIDs(const X3DPolyLine& p) {
    std::vector<UInt32> ids;
    for (const auto& line : p.GetLines()) ids.push_back(line.itsFirst), ids.push_back(line.itsSecond);
    return ids;
}

// A T: centre 2 joined to 1, 3 and 4.
X3DPolyLine MakeTee() {
    // IDs are handed out 1 to 4 in the order of these calls; the third line is added as c to
    // centre, so it is stored as 4 -> 2.
    X3DPolyLine p;
    const UInt32 a = p.AddNode({0, 0, 0});
    const UInt32 centre = p.AddNode({1, 0, 0});
    const UInt32 b = p.AddNode({3, 0, 0});
    const UInt32 c = p.AddNode({1, 3, 0});
    p.AddLine(a, centre);
    p.AddLine(centre, b);
    p.AddLine(c, centre);
    p.SetColour(XARGB32Colour(255, 1, 2, 3));
    return p;
}

TEST(PolyLine, NodesTakeRisingIDsAndLinesKeepTheirEnds) {
    X3DPolyLine p = MakeTee();
    EXPECT_FALSE(p.IsEmpty());
    ASSERT_EQ(p.GetNodeCount(), 4u);
    EXPECT_EQ(p.GetNode(0).GetID(), 1u);
    EXPECT_EQ(p.GetNode(3).GetID(), 4u);
    EXPECT_EQ(p.GetNextNodeID(), 5u);
    // The last pair stays 4, 2 as added, not reordered to 2, 4.
    EXPECT_EQ(LineIDs(p), (std::vector<UInt32>{1, 2, 2, 3, 4, 2}));
    EXPECT_EQ(p.FindNode(2)->GetConnectedIDs(), (std::vector<UInt32>{1, 3, 4}));
    EXPECT_EQ(p.FindNode(4)->GetLineCount(), 1u);
    EXPECT_EQ(p.FindNode(4)->GetPoint(), X3DPoint(1, 3, 0));
    EXPECT_EQ(p.FindNode(9), nullptr);
    EXPECT_EQ(p.GetNodeIndex(9), X3DPolyLine::kNoNode);
}

TEST(PolyLine, RefusedLinesAddNothing) {
    X3DPolyLine p = MakeTee();
    EXPECT_FALSE(p.AddLine(1, 2));  // already joined
    EXPECT_FALSE(p.AddLine(2, 1));  // the same line the other way
    EXPECT_FALSE(p.AddLine(3, 3));  // to itself
    EXPECT_FALSE(p.AddLine(1, 99));  // absent node
    // The count stays at 3 and node 1 still has one line, so a refused AddLine changes neither the
    // polyline nor its nodes.
    EXPECT_EQ(p.GetLineCount(), 3u);
    EXPECT_EQ(p.FindNode(1)->GetLineCount(), 1u);
}

TEST(PolyLine, DeletingLinesAndNodesKeepsBothSidesInStep) {
    X3DPolyLine p = MakeTee();
    EXPECT_TRUE(p.DeleteLine(2, 1));  // stored as 1 -> 2
    EXPECT_FALSE(p.DeleteLine(2, 1));
    EXPECT_EQ(p.FindNode(1)->GetLineCount(), 0u);
    EXPECT_EQ(p.FindNode(2)->GetConnectedIDs(), (std::vector<UInt32>{3, 4}));

    // Node 2 still has lines to 3 and 4; deleting it must drop both from the line list and from
    // nodes 3 and 4.
    EXPECT_TRUE(p.DeleteNode(2));
    EXPECT_FALSE(p.DeleteNode(2));
    EXPECT_EQ(p.GetNodeCount(), 3u);
    EXPECT_EQ(p.GetLineCount(), 0u);
    EXPECT_EQ(p.FindNode(3)->GetLineCount(), 0u);
    EXPECT_EQ(p.FindNode(4)->GetLineCount(), 0u);
    // IDs are never reused.
    EXPECT_EQ(p.AddNode({9, 9, 9}), 5u);
}

TEST(PolyLine, NodesAreFoundByIDAfterRemovalsAndLinesToAHubAreRefusedTwice) {
    X3DPolyLine p = MakeTee();
    p.DeleteNode(1);  // every node now sits one place before its ID
    const UInt32 e = p.AddNode({5, 5, 5});
    // With ID 1 gone, ID 2 sits at index 0, so lookup cannot take the index as ID minus one; the
    // newly added ID 5 is checked too.
    for (UInt32 id : {2u, 3u, 4u, e}) {
        ASSERT_NE(p.GetNodeIndex(id), X3DPolyLine::kNoNode) << id;
        EXPECT_EQ(p.GetNode(p.GetNodeIndex(id)).GetID(), id);
    }
    EXPECT_EQ(p.GetNodeIndex(1), X3DPolyLine::kNoNode);
    // IDs start at 1, so ID 0 never names a node.
    EXPECT_EQ(p.GetNodeIndex(0), X3DPolyLine::kNoNode);

    // A hub of many lines: a repeat is found whichever end has fewer lines.
    X3DPolyLine hub;
    const UInt32 centre = hub.AddNode({0, 0, 0});
    std::vector<UInt32> leaves;
    for (SInt32 i = 1; i <= 5; ++i) leaves.push_back(hub.AddNode({i, 0, 0}));
    for (UInt32 leaf : leaves) EXPECT_TRUE(hub.AddLine(centre, leaf));
    // Leaf 4 has one line and the centre five, so the repeat is refused whether it is looked for
    // from the leaf's side or the hub's.
    EXPECT_FALSE(hub.AddLine(leaves[3], centre));
    EXPECT_FALSE(hub.AddLine(centre, leaves[4]));
    EXPECT_TRUE(hub.AddLine(leaves[0], leaves[1]));
    EXPECT_FALSE(hub.AddLine(leaves[1], leaves[0]));
    EXPECT_EQ(hub.GetLineCount(), 6u);
    EXPECT_EQ(hub.FindNode(centre)->GetLineCount(), 5u);
}

TEST(PolyLine, StreamRoundTripAndClone) {
    X3DPolyLine p = MakeTee();
    // Removing ID 1 leaves a gap, and the new node carries INT32_MAX and INT32_MIN, which must
    // survive the 32-bit fields.
    p.DeleteNode(1);  // a gap in the IDs
    p.AddNode({-7, 2147483647, -2147483647 - 1});
    XMemoryStream out;
    p.WriteStream2(out, 0);
    // GetStreamUsage must give the exact byte count that WriteStream2 writes.
    EXPECT_EQ(out.GetBuffer().size(), p.GetStreamUsage());

    X3DPolyLine back;
    back.AddNode({1, 1, 1});  // replaced by the read
    XMemoryStream in(out.GetBuffer());
    back.ReadStream2(in, 0);
    // The read must take every byte it was given, no more and no fewer.
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(back, p);
    EXPECT_EQ(back.FindNode(2)->GetConnectedIDs(), p.FindNode(2)->GetConnectedIDs());

    auto clone = CloneAs(p);
    ASSERT_TRUE(clone);
    EXPECT_EQ(*clone, p);
    EXPECT_EQ(clone->GetVersion().GetWord(), 110u);
}

// Builds a stream by hand: nodes (id, x, y, z) and lines (first, second).
std::vector<UInt8> HandStream(UInt32 nextID, const std::vector<std::array<UInt32, 4>>& nodes,
                              const std::vector<std::pair<UInt32, UInt32>>& lines, UInt32 nodeCount = UINT32_MAX,
                              UInt32 lineCount = UINT32_MAX) {
    // Written in order: version, next ID, colour, node count, four 32-bit words per node, line
    // count, then line end pairs; a count of UINT32_MAX means use the vector's size.
    XMemoryStream s;
    s.WriteVersion(X3DPolyLine::kVersion);
    s.Write32(nextID);
    s.WriteARGB32(0xFF00FF00);
    s.Write32(nodeCount == UINT32_MAX ? UInt32(nodes.size()) : nodeCount);
    for (const auto& n : nodes)
        for (UInt32 v : n) s.Write32(v);
    s.Write32(lineCount == UINT32_MAX ? UInt32(lines.size()) : lineCount);
    for (const auto& l : lines) s.Write32(l.first), s.Write32(l.second);
    return s.TakeBuffer();
}

// what labels the case in the trace, and error is the code ErrorOf must report for bytes.
struct BadStream {
    const char* what;
    std::vector<UInt8> bytes;
    SInt32 error;
};

TEST(PolyLine, DamagedStreamsAreRefusedAndLeaveThePolyLineAlone) {
    const std::vector<std::array<UInt32, 4>> two{{1, 0, 0, 0}, {2, 1, 1, 1}};
    std::vector<UInt8> wrongClass = HandStream(3, two, {{1, 2}});
    // Changing the first byte of the version gives the wrong-class error; setting byte 2 to 1
    // below gives the version-too-new error, as the table expects.
    wrongClass[0] = 111;
    std::vector<UInt8> newer = HandStream(3, two, {{1, 2}});
    newer[2] = 1;
    const BadStream cases[] = {
        {"line to an absent node", HandStream(3, two, {{1, 7}}), kErrStreamCorrupt},
        {"line to itself", HandStream(3, two, {{2, 2}}), kErrStreamCorrupt},
        {"line twice", HandStream(3, two, {{1, 2}, {2, 1}}), kErrStreamCorrupt},
        {"line to a hub twice", HandStream(5, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 2, 0, 0}, {4, 3, 0, 0}},
                                           {{1, 2}, {1, 3}, {1, 4}, {4, 1}}),
         kErrStreamCorrupt},
        {"hub line twice", HandStream(5, {{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 2, 0, 0}, {4, 3, 0, 0}},
                                      {{1, 2}, {1, 3}, {1, 4}, {1, 3}}),
         kErrStreamCorrupt},
        {"repeated node ID", HandStream(3, {{1, 0, 0, 0}, {1, 1, 1, 1}}, {}), kErrStreamCorrupt},
        {"node ID not below the next ID", HandStream(2, two, {}), kErrStreamCorrupt},
        {"node count beyond the stream", HandStream(3, two, {}, 0x10000000), kErrStreamCorrupt},
        {"line count beyond the stream", HandStream(3, two, {}, UINT32_MAX, 0x7FFFFFFF), kErrStreamCorrupt},
        {"wrong class", wrongClass, kErrWrongClass},
        {"newer version", newer, kErrVersionTooNew},
    };
    for (const BadStream& c : cases) {
        SCOPED_TRACE(c.what);
        X3DPolyLine p = MakeTee();
        // A copy taken before the read, so that a failed read can be shown to leave p unchanged.
        const X3DPolyLine before = p;
        XMemoryStream in(c.bytes);
        EXPECT_EQ(ErrorOf([&] { p.ReadStream2(in, 0); }), c.error);
        EXPECT_EQ(p, before);
    }
    // The same layout with sound content reads.
    X3DPolyLine p;
    // A line stored as 2, 1 must come back in that order.
    XMemoryStream in(HandStream(3, two, {{2, 1}}));
    p.ReadStream2(in, 0);
    EXPECT_EQ(LineIDs(p), (std::vector<UInt32>{2, 1}));
    EXPECT_EQ(p.GetColour().GetARGB32(), 0xFF00FF00u);
    // Node index 1 holds ID 2 at (1, 1, 1), the second node written.
    EXPECT_EQ(p.GetNode(1).GetPoint(), X3DPoint(1, 1, 1));
}

}  // namespace
