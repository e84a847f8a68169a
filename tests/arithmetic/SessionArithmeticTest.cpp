// The four operations over small hand-drawn sessions: which objects go to
// which output session, their numbering, names and voxels.
#include "ArithmeticFixture.h"

using namespace arithmetic_test;

namespace {
// The ring is placed at x 20..24, so its hole is x 21..23, y 1..3.
const X3DRegion kRing = Drawn({"#####",
                               "#...#",
                               "#...#",
                               "#...#",
                               "#####"},
                              {20, 0, 0});

// An expected copy gets its new ID and keeps the name of its source object, built from the source
// ID.
XOutputObject Copy(SInt32 id, SInt32 sourceID, const X3DRegion& region) {
    return {id, "Object " + std::to_string(sourceID), region};
}
// An expected new region is named by a number, which need not match its ID.
XOutputObject New(SInt32 id, SInt32 number, const X3DRegion& region) {
    return {id, "Region " + std::to_string(number), region};
}
}  // namespace

TEST_F(ArithmeticTest, OperationsAreListedInOperatorOrder) {
    XArithmeticHelper helper(XViewManager::GetManager().GetTopView(), true);
    std::vector<std::string> names;
    for (const auto& operation : helper.GetOperations()) names.push_back(operation->GetName());
    EXPECT_EQ(names, std::vector<std::string>({"Merge sessions", "Colocalize sessions", "Internalize sessions",
                                               "Subtract sessions"}));
    // With false the helper offers no operations.
    XArithmeticHelper joiner(XViewManager::GetManager().GetTopView(), false);
    EXPECT_TRUE(joiner.GetOperations().empty());
}

TEST_F(ArithmeticTest, HelperListsTheSessionsOfTheViewsSample) {
    const UInt32 a = AddSession("A", {}), b = AddSession("B", {});
    XArithmeticHelper helper(XViewManager::GetManager().GetTopView(), true);
    EXPECT_EQ(helper.GetSessionIDs(), std::vector<UInt32>({a, b}));
    EXPECT_EQ(helper.GetVSP(), dynamic_cast<XVolumeSelectionProtocol*>(itsView));
}

TEST_F(ArithmeticTest, OutputNamesQuoteBothSessionNames) {
    EXPECT_EQ(XArithmeticOperation::MakeOutputName("Nuclei", "subtract", "Spots"), "\"Nuclei\" subtract \"Spots\"");
    // Quotes appear even around an empty name, and the operator text sits between the names with
    // single spaces.
    EXPECT_EQ(XArithmeticOperation::MakeOutputName("a b", "not touching", ""), "\"a b\" not touching \"\"");
}

// b spans x 10..12 and q x 13..14, so they share a face but no voxel. c is row y = 10, and d's top
// row sets x 0 and 5 of that row.
TEST_F(ArithmeticTest, ColocaliseTouchesOnlyByACommonVoxel) {
    const X3DRegion a = Box(0, 0, 0, 4, 4, 1), b = Box(10, 0, 0, 13, 3, 1), c = Drawn({"######"}, {0, 10, 0});
    const X3DRegion p = Box(3, 3, 0, 6, 6, 1);    // shares the voxel (3, 3) with a
    const X3DRegion q = Box(13, 0, 0, 15, 3, 1);  // only shares a face with b
    const X3DRegion d = Drawn({"#....#",
                               "######"},
                              {0, 10, 0});  // shares two separate voxels with c
    const X3DRegion e = Box(30, 30, 0, 32, 32, 1);
    const UInt32 one = AddSession("Nuclei", {{11, a}, {12, b}, {13, c}});
    const UInt32 two = AddSession("Spots", {{21, p}, {22, q}, {23, d}, {24, e}});

    // Index 1 is Colocalize. Touching objects come from session one in source order, then from
    // session two, numbered from 1. c and d meet at two separate voxels, which become two overlap
    // objects, so overlaps are counted per piece, not per pair.
    const std::vector<XOutputSession> outputs = DescribeAll(Run(1, one, two));
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_EQ(outputs[0].itsName, "\"Nuclei\" touching \"Spots\"");
    EXPECT_EQ(outputs[0].itsObjects, std::vector<XOutputObject>({Copy(1, 11, a), Copy(2, 13, c), Copy(3, 21, p),
                                                                 Copy(4, 23, d)}));
    EXPECT_EQ(outputs[1].itsName, "\"Nuclei\" not touching \"Spots\"");
    EXPECT_EQ(outputs[1].itsObjects, std::vector<XOutputObject>({Copy(1, 12, b)}));
    EXPECT_EQ(outputs[2].itsName, "\"Spots\" not touching \"Nuclei\"");
    EXPECT_EQ(outputs[2].itsObjects, std::vector<XOutputObject>({Copy(1, 22, q), Copy(2, 24, e)}));
    EXPECT_EQ(outputs[3].itsName, "\"Nuclei\" overlapping \"Spots\"");
    EXPECT_EQ(outputs[3].itsObjects,
              std::vector<XOutputObject>({New(1, 1, Box(3, 3, 0, 4, 4, 1)), New(2, 2, Box(0, 10, 0, 1, 11, 1)),
                                          New(3, 3, Box(5, 10, 0, 6, 11, 1))}));
}

// Nuclei is 4 x 4 x 2 = 32 voxels and Spots covers x and y 2..5 of plane 0. Their overlap is x and
// y 2..3 of plane 0: 4 voxels, measured anew at timepoint 1.
TEST_F(ArithmeticTest, NewObjectsAreMeasuredAtTheirTimepoint) {
    const UInt32 one = AddSession("Nuclei", {{1, Box(0, 0, 0, 4, 4, 2)}});
    const UInt32 two = AddSession("Spots", {{1, Box(2, 2, 0, 6, 6, 1)}});
    const std::vector<UInt32> outputs = Run(1, one, two);
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_EQ(ValueOf(outputs[3], 0, "Timepoint"), 1.0);
    EXPECT_EQ(ValueOf(outputs[3], 0, "Voxel Count"), 4.0);
    // Copies keep their own values.
    EXPECT_EQ(ValueOf(outputs[0], 0, "Voxel Count"), 32.0);
}

// Only timepoint 1 is shared: One's object 1 and Two's object 2. One's objects 2 and 3 have
// timepoints 0 and NaN and appear in no output. Two's object 1 at timepoint 2 lands in "not
// touching".
TEST_F(ArithmeticTest, ObjectsMeetOnlyAtTheirOwnTimepoint) {
    const X3DRegion a = Box(0, 0, 0, 4, 4, 1), b = Box(2, 2, 0, 6, 6, 1);
    const UInt32 one = AddSession("One", {{1, a, 1.0}, {2, a, 0.0}, {3, a, NAN}});
    const UInt32 two = AddSession("Two", {{1, b, 2.0}, {2, b, 1.0}});
    const std::vector<XOutputSession> outputs = DescribeAll(Run(1, one, two));
    ASSERT_EQ(outputs.size(), 4u);
    // Session two's object at timepoint 2 meets nothing; objects without a positive timepoint take no part.
    EXPECT_EQ(outputs[0].itsObjects, std::vector<XOutputObject>({Copy(1, 1, a), Copy(2, 2, b)}));
    EXPECT_TRUE(outputs[1].itsObjects.empty());
    EXPECT_EQ(outputs[2].itsObjects, std::vector<XOutputObject>({Copy(1, 1, b)}));
    EXPECT_EQ(outputs[3].itsObjects.size(), 1u);
}

// Timepoints 0 and -1 are not positive, so the three comparing operations find no object to use,
// yet still store their four sessions.
TEST_F(ArithmeticTest, WithoutTimepointsEveryOperationStoresEmptySessions) {
    const UInt32 one = AddSession("One", {{1, Box(0, 0, 0, 4, 4, 1), 0.0}});
    const UInt32 two = AddSession("Two", {{1, Box(0, 0, 0, 4, 4, 1), -1.0}});
    for (UInt32 index : {1u, 2u, 3u}) {
        const std::vector<XOutputSession> outputs = DescribeAll(Run(index, one, two));
        ASSERT_EQ(outputs.size(), 4u) << index;
        for (const XOutputSession& output : outputs) EXPECT_TRUE(output.itsObjects.empty()) << output.itsName;
    }
    // Merge ignores timepoints.
    const std::vector<XOutputSession> merged = DescribeAll(Run(0, one, two));
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].itsObjects.size(), 2u);
}

// k1 spans x 0..5 and k2 x 3..8, so v1 at (4, 2) is in both. v4 covers x 8..9, and x 9 lies
// outside k2.
TEST_F(ArithmeticTest, InternaliseDecidesContainmentByVoxels) {
    const X3DRegion k1 = Box(0, 0, 0, 6, 6, 1), k2 = Box(3, 0, 0, 9, 6, 1), k4 = Box(30, 30, 0, 33, 33, 1);
    const X3DRegion v1 = Box(4, 2, 0, 5, 3, 1);    // in both k1 and k2
    const X3DRegion v2 = Box(1, 1, 0, 2, 2, 1);    // in k1
    const X3DRegion v3 = Box(22, 2, 0, 23, 3, 1);  // in the ring's hole
    const X3DRegion v4 = Box(8, 5, 0, 10, 6, 1);   // pokes out of k2 by one voxel
    const UInt32 one = AddSession("Cells", {{5, k1}, {6, k2}, {7, kRing}, {8, k4}});
    const UInt32 two = AddSession("Vesicles", {{1, v1}, {2, v2}, {3, v3}, {4, v4}});

    // Index 2 is Internalize.
    const std::vector<UInt32> ids = Run(2, one, two);
    const std::vector<XOutputSession> outputs = DescribeAll(ids);
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_EQ(outputs[0].itsName, "\"Cells\" containing objects from \"Vesicles\"");
    // A vesicle is copied once for each container holding it, in container order, so v1 appears
    // twice.
    EXPECT_EQ(outputs[0].itsObjects, std::vector<XOutputObject>({Copy(1, 1, v1), Copy(2, 2, v2), Copy(3, 1, v1)}));
    // "Parent ID" holds the source ID of the container: 5 for k1 and 6 for k2.
    EXPECT_EQ(ValueOf(ids[0], 0, "Parent ID"), 5.0);
    EXPECT_EQ(ValueOf(ids[0], 1, "Parent ID"), 5.0);
    EXPECT_EQ(ValueOf(ids[0], 2, "Parent ID"), 6.0);

    EXPECT_EQ(outputs[1].itsName, "\"Cells\" containing object groups from \"Vesicles\"");
    // The groups output has one object per containing cell, the union of its vesicles. k1's group
    // is v1 plus v2, 2 voxels, with "Objects" 2.
    EXPECT_EQ(outputs[1].itsObjects, std::vector<XOutputObject>({New(1, 1, v1.Union(v2)), New(2, 2, v1)}));
    EXPECT_EQ(ValueOf(ids[1], 0, "Objects"), 2.0);
    EXPECT_EQ(ValueOf(ids[1], 1, "Objects"), 1.0);
    EXPECT_EQ(ValueOf(ids[1], 0, "Voxel Count"), 2.0);
    EXPECT_EQ(ValueOf(ids[1], 0, "Timepoint"), 1.0);
    // A group has no single parent, so "Parent ID" is NaN.
    EXPECT_TRUE(std::isnan(ValueOf(ids[1], 0, "Parent ID")));

    EXPECT_EQ(outputs[2].itsName, "\"Cells\" not containing any regions from \"Vesicles\"");
    // The ring holds v3 only in its hole, so it counts as not containing.
    EXPECT_EQ(outputs[2].itsObjects, std::vector<XOutputObject>({Copy(1, 7, kRing), Copy(2, 8, k4)}));
    EXPECT_EQ(outputs[3].itsName, "\"Vesicles\" not contained within \"Cells\"");
    EXPECT_EQ(outputs[3].itsObjects, std::vector<XOutputObject>({Copy(1, 3, v3), Copy(2, 4, v4)}));
}

// s1 is row x 0..5, so t1's cut at x 2..3 leaves two pieces that stay one object. t3 covers s3
// entirely, so s3 appears in no output. t4 removes x 32 from s4.
TEST_F(ArithmeticTest, SubtractKeepsARemainderWholeAndNumbersItInEachOutput) {
    const X3DRegion s1 = Drawn({"######"}), s2 = Box(10, 0, 0, 12, 2, 1), s3 = Box(20, 0, 0, 21, 1, 1),
                    s4 = Box(30, 0, 0, 33, 1, 1);
    const X3DRegion t1 = Box(2, 0, 0, 4, 1, 1);     // cuts s1 in two
    const X3DRegion t2 = Box(12, 0, 0, 13, 2, 1);   // only a face of s2
    const X3DRegion t3 = Box(19, 0, 0, 22, 2, 1);   // covers s3
    const X3DRegion t4 = Box(32, 0, 0, 33, 1, 1);   // trims s4
    const X3DRegion t5 = Box(0, 20, 0, 1, 21, 1);   // alone
    const UInt32 one = AddSession("Cells", {{1, s1}, {2, s2}, {3, s3}, {4, s4}});
    const UInt32 two = AddSession("Spots", {{1, t1}, {2, t2}, {3, t3}, {4, t4}, {5, t5}});

    // Index 3 is Subtract.
    const std::vector<UInt32> ids = Run(3, one, two);
    const std::vector<XOutputSession> outputs = DescribeAll(ids);
    ASSERT_EQ(outputs.size(), 4u);
    const X3DRegion cutS1 = Drawn({"##..##"}), cutS4 = Box(30, 0, 0, 32, 1, 1);
    EXPECT_EQ(outputs[0].itsName, "\"Cells\" subtract \"Spots\"");
    EXPECT_EQ(outputs[0].itsObjects,
              std::vector<XOutputObject>({New(1, 1, cutS1), Copy(2, 2, s2), New(3, 3, cutS4)}));
    EXPECT_EQ(outputs[1].itsName, "\"Cells\" subtract touching \"Spots\"");
    // The remainders keep the names of their IDs in the first output.
    EXPECT_EQ(outputs[1].itsObjects, std::vector<XOutputObject>({New(1, 1, cutS1), New(2, 3, cutS4)}));
    EXPECT_EQ(outputs[2].itsName, "\"Cells\" not subtracting \"Spots\"");
    // s2 was only met at a face, so it is copied unchanged.
    EXPECT_EQ(outputs[2].itsObjects, std::vector<XOutputObject>({Copy(1, 2, s2)}));
    EXPECT_EQ(outputs[3].itsName, "\"Spots\" not touching \"Cells\"");
    // t3 and t4 touch s3 and s4, leaving only t2 and t5.
    EXPECT_EQ(outputs[3].itsObjects, std::vector<XOutputObject>({Copy(1, 2, t2), Copy(2, 5, t5)}));

    // A remainder is a new object: "Timepoint" and the strategies' values, not its source's.
    EXPECT_EQ(ValueOf(ids[0], 0, "Voxel Count"), 4.0);
    EXPECT_EQ(ValueOf(ids[0], 0, "Timepoint"), 1.0);
}

// Merge copies every region of both sessions whatever its timepoint (default, 2 or NaN), numbers
// them 1..5, and leaves line objects out.
TEST_F(ArithmeticTest, MergeNumbersRegionsOfBothSessionsAndSkipsLines) {
    auto session = std::make_unique<XDataMeasurementSession>("Lines");
    X3DPolyLine line;
    line.AddLine(line.AddNode({0, 0, 0}), line.AddNode({3, 0, 0}));
    session->AddRow(XPolyLineMeasurementObject(1, "Line", line));
    // A session holding only a line object, stored as a derived child of the folder.
    const UInt32 lines = DB().AddSample(std::move(session), itsFolder, -1, XSampleDB::kChildTypeDerived);
    const X3DRegion r = Box(0, 0, 0, 2, 2, 1);
    const UInt32 one = AddSession("One", {{7, r}, {8, r, 2.0}, {9, r, NAN}});
    const UInt32 two = AddSession("Two", {{4, r}, {5, r}});

    const std::vector<XOutputSession> merged = DescribeAll(Run(0, one, two));
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].itsName, "\"One\" merged with \"Two\"");
    EXPECT_EQ(merged[0].itsObjects, std::vector<XOutputObject>({Copy(1, 7, r), Copy(2, 8, r), Copy(3, 9, r),
                                                                Copy(4, 4, r), Copy(5, 5, r)}));
    // A session of lines only merges into an empty output session.
    const std::vector<XOutputSession> onlyLines = DescribeAll(Run(0, lines, lines));
    ASSERT_EQ(onlyLines.size(), 1u);
    EXPECT_TRUE(onlyLines[0].itsObjects.empty());
}

TEST_F(ArithmeticTest, OutputsAreStoredBesideSessionOneInOrder) {
    const UInt32 one = AddSession("One", {{1, Box(0, 0, 0, 2, 2, 1)}});
    const UInt32 two = AddSession("Two", {{1, Box(1, 1, 0, 3, 3, 1)}});
    const std::vector<UInt32> ids = Run(1, one, two);
    std::vector<UInt32> expected = {one, two};
    expected.insert(expected.end(), ids.begin(), ids.end());
    // Outputs follow the two inputs in the image's session list, in the order Run returns them.
    EXPECT_EQ(XDataMeasurementSession::GetSessionIDs(itsImage), expected);
    EXPECT_EQ(DB().GetUndoName(), "Session Arithmetic");
    DB().Undo();
    EXPECT_EQ(XDataMeasurementSession::GetSessionIDs(itsImage), std::vector<UInt32>({one, two}));
}

// itsImage and itsFolder are not measurement sessions.
TEST_F(ArithmeticTest, AnInputThatIsNoSessionFailsBeforeAnythingIsStored) {
    const UInt32 session = AddSession("One", {{1, Box(0, 0, 0, 2, 2, 1)}});
    const std::vector<UInt32> before = DB().GetAllSamples();
    for (UInt32 index : {0u, 1u, 2u, 3u}) {
        // Every operation fails with kErrWrongSampleClass in either position.
        EXPECT_EQ(ErrorOf([&] { Run(index, session, itsImage); }), kErrWrongSampleClass) << index;
        EXPECT_EQ(ErrorOf([&] { Run(index, itsFolder, session); }), kErrWrongSampleClass) << index;
        // The sample list is unchanged, so nothing was stored before the check failed.
        EXPECT_EQ(DB().GetAllSamples(), before) << index;
    }
}

TEST_F(ArithmeticTest, ProgrammingErrorsAreReported) {
    std::vector<std::string> reports;
    XInternalErrorWatch watch([&](const XInternalErrorReport& r) { reports.push_back(r.expression); });
    XArithmeticHelper helper(XViewManager::GetManager().GetTopView(), true);
    // Index 4 is one past the four operations, so it is reported and no operation is set.
    helper.SetCurrentOperation(4);
    EXPECT_EQ(helper.GetCurrentOperation(), nullptr);
    helper.PerformOperation();
    // The reports arrive in call order: the bad index first, then performing without an operation.
    EXPECT_EQ(reports, std::vector<std::string>({"index < itsOperations.size()", "itsCurrentOperation != 0"}));
}

namespace {
// An operation that only records the timepoints it is handed.
class RecordingOperation : public XArithmeticOperation {
public:
    using XArithmeticOperation::XArithmeticOperation;
    // A minimal operation named "Record" for the timepoint test.
    XString GetName() const override { return "Record"; }
    // The operation keeps the timepoint set it is given so the test can inspect it.
    void DoOperation(const std::set<double>& timepoints) override { itsTimepoints = timepoints; }
    std::set<double> itsTimepoints;
};
}  // namespace

// Lines share a session with regions. Their timepoints add to the set handed to the operation, but
// lines take no part in comparisons or copies.
TEST_F(ArithmeticTest, LinesBesideRegionsAddTheirTimepointsButAreNeverCompared) {
    const X3DRegion a = Box(0, 0, 0, 4, 4, 1), b = Box(2, 2, 0, 6, 6, 1);
    const UInt32 one = AddSession("Mixed", {{1, a, 1.0}});
    {
        // Lines of timepoints 3 and 1 lying over the regions, as imported lines are.
        XDBGetMutableSample<XDataMeasurementSession> mixed(one);
        for (const auto& [id, t] : {std::pair{2, 3.0}, std::pair{3, 1.0}}) {
            X3DPolyLine line;
            line.AddLine(line.AddNode({0, 0, 0}), line.AddNode({5, 5, 0}));
            XPolyLineMeasurementObject object(id, XString("Line " + std::to_string(id)), line);
            // Each line gets a timepoint, 3 or 1, and a "Total Length".
            object.SetValue(t, "Timepoint");
            object.SetValue(7.0, "Total Length");
            mixed->AddRow(object);
        }
        // Commit writes the edited session back before the mutable handle leaves scope.
        mixed.Commit();
    }
    const UInt32 two = AddSession("Regions", {{1, b, 1.0}});

    // A helper without operations; the recording operation is built on it and given the sessions
    // directly.
    XArithmeticHelper helper(XViewManager::GetManager().GetTopView(), false);
    RecordingOperation recording(helper);
    recording.SetSessionOne(one);
    recording.SetSessionTwo(two);
    // Perform passes the gathered timepoints to DoOperation. The set merges the three sources at
    // timepoint 1 with the line at 3, giving {1, 3}.
    recording.Perform();
    EXPECT_EQ(recording.itsTimepoints, (std::set<double>{1.0, 3.0}));

    // Colocalise meets the two regions at timepoint 1; no line is compared or copied.
    const std::vector<XOutputSession> outputs = DescribeAll(Run(1, one, two));
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_EQ(outputs[0].itsObjects, std::vector<XOutputObject>({Copy(1, 1, a), Copy(2, 1, b)}));
    EXPECT_TRUE(outputs[1].itsObjects.empty());
    EXPECT_TRUE(outputs[2].itsObjects.empty());
    ASSERT_EQ(outputs[3].itsObjects.size(), 1u);
    // The overlap of a and b is x and y 2..3 of plane 0.
    EXPECT_EQ(outputs[3].itsObjects[0].itsRegion, Box(2, 2, 0, 4, 4, 1));
    // No output object may carry a line's name.
    for (const XOutputSession& output : outputs)
        for (const XOutputObject& object : output.itsObjects)
            EXPECT_FALSE(object.itsName.starts_with("Line")) << output.itsName;
}
