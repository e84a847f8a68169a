// Joining the sessions that separate jobs measured from timepoint ranges of
// one image (merge-libraries --join-sessions).
#include <cmath>
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XException.h"
#include "XLibraryMerger.h"
#include "XRegionMeasurementObject.h"

namespace {

XRegionMeasurementObject Row(SInt32 id, const char* name) {
    return XRegionMeasurementObject(id, name, X3DRegion(X3DRect(0, 0, 0, 2, 2, 2)));
}

XARGB32Colour DefaultColourOf(SInt32 id) {
    XRegionMeasurementObject object = Row(id, "probe");
    object.SetDefaultColour();
    return object.GetColour();
}

}  // namespace

TEST(SessionJoining, RowsInTimepointOrderRenumberedWithTheirValuesColumnsAndCounters) {
    // The later timepoint's part comes first; its second object has a colour the user chose.
    XDataMeasurementSession late("Nuclei");
    XRegionMeasurementObject a = Row(1, "Label 5 (t2)");
    a.SetValue(2, "Timepoint");
    a.SetValue(7.5, "Mean", "DAPI");
    late.AddRow(a);
    XRegionMeasurementObject b = Row(2, "Label 6 (t2)");
    b.SetValue(2, "Timepoint");
    b.SetColour(XARGB32Colour(255, 1, 2, 3));
    late.AddRow(b);
    late.SetCounter(XDataMeasurementSession::kNextObjectID, 3);
    // The earlier part has no "Timepoint" values: the names give the timepoint.
    XDataMeasurementSession early("Nuclei");
    XRegionMeasurementObject c = Row(1, "Object 1 (t1)");
    c.SetValue(12, "Volume");
    early.AddRow(c);
    early.FindOrAddColumn("Unused", "");
    early.SetCounter(XDataMeasurementSession::kNextObjectID, 2);
    early.SetCounter(XDataMeasurementSession::kNextJoinedObject, 5);

    // Joined by the module, reached through the host data registry.
    const std::unique_ptr<XDataSample> sample = XLibraryMerger::JoinSessions({&late, &early});
    const auto* joined = dynamic_cast<const XDataMeasurementSession*>(sample.get());
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->GetName(), "Nuclei");
    ASSERT_EQ(joined->GetRowCount(), 3u);
    const struct {
        SInt32 id;
        const char* name;
        XARGB32Colour colour;
    } expected[] = {
        {1, "Object 1 (t1)", DefaultColourOf(1)},
        {2, "Label 5 (t2)", DefaultColourOf(2)},  // the default colour follows the new ID
        {3, "Label 6 (t2)", XARGB32Colour(255, 1, 2, 3)},
    };
    for (size_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(joined->GetRow(row)->GetID(), expected[row].id);
        EXPECT_EQ(joined->GetRow(row)->GetName(), expected[row].name);
        EXPECT_EQ(joined->GetRow(row)->GetColour(), expected[row].colour);
    }
    EXPECT_EQ(joined->GetRow(0)->GetValue("Volume"), 12);
    EXPECT_TRUE(std::isnan(joined->GetRow(0)->GetValue("Mean", "DAPI")));
    EXPECT_EQ(joined->GetRow(1)->GetValue("Mean", "DAPI"), 7.5);
    EXPECT_EQ(joined->GetRow(2)->GetValue("Timepoint"), 2);
    EXPECT_GE(joined->FindColumn("Unused", ""), 0);
    EXPECT_EQ(joined->GetCounter(XDataMeasurementSession::kNextObjectID), 4u);
    EXPECT_EQ(joined->GetCounter(XDataMeasurementSession::kNextJoinedObject), 5u);
    // The parts are left as they were.
    EXPECT_EQ(late.GetRow(0)->GetID(), 1);
    EXPECT_EQ(early.GetRowCount(), 1u);
}

TEST(SessionJoining, OnlySessionsAreJoined) {
    XDataMeasurementSession session("Nuclei");
    XDataFolder folder("Nuclei");
    try {
        XLibraryMerger::JoinSessions({&session, &folder});
        FAIL() << "a folder was joined";
    } catch (const XException& e) {
        EXPECT_EQ(e.GetErrorNumber(), kErrWrongSampleClass);
    }
}
