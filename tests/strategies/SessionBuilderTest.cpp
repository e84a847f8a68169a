// The module's session services as the application reaches them: found by
// interface in the host data registry.
#include <gtest/gtest.h>

#include "XDataMeasurementSession.h"
#include "XDataRegistry.h"
#include "XException.h"
#include "XMeasurementSessionsProtocol.h"
#include "XNiceColours.h"
#include "XPolyLineMeasurementObject.h"
#include "XVolume.h"
#include "XVolumeSelectionProtocol.h"

namespace {

// A one-channel, one-timepoint source with no voxels; enough for objects measured with no strategy.
class EmptySource : public XVolumeSelectionProtocol {
public:
    UInt32 GetChannelCount() const override { return 1; }
    XString GetChannelName(UInt32) const override { return "C1"; }
    UInt32 GetTimepointCount() const override { return 1; }
    XTime GetTimepointTime(UInt32) const override { return XTime(); }
    // GetVolume returns null and the bounds are empty; only objects added with no strategy come
    // from this source.
    std::unique_ptr<XVolume> GetVolume(UInt32, UInt32) const override { return nullptr; }
    X3DRect GetDatasetBounds() const override { return X3DRect(); }
    void GetCalibration(double& x, double& y, double& z) const override { x = y = z = 1; }
};

// A strategy of some other library: the module cannot measure with it.
class ForeignStrategy : public XMeasurementStrategyProtocol {
public:
    // Built on the protocol alone; the builder refuses it with kErrBadArgument, as the second test
    // checks.
    XString GetName() const override { return "Foreign"; }
    UInt32 GetID() const override { return 99; }
    UInt32 GetRequiredSourceData() const override { return 0; }
    // ~0u claims every source-data flag, so the refusal cannot come from an unsupported data kind.
    UInt32 GetSupportedSourceData() const override { return ~0u; }
    bool SupportsSourceData(UInt32) const override { return true; }
};

// The two nodes are not joined by AddLine; the first test checks only the node count.
X3DPolyLine Line(SInt32 x) {
    X3DPolyLine line;
    line.AddNode(X3DPoint(x, 0, 0));
    line.AddNode(X3DPoint(x, 1, 0));
    return line;
}

XMeasurementSessionsProtocol& Sessions() {
    // A module that has not published the service leaves the lookup null, turned here into an
    // XException.
    XMeasurementSessionsProtocol* sessions = XDataRegistry::Find<XMeasurementSessionsProtocol>();
    if (!sessions) throw XException(kErrFile, "the module published no sessions");
    return *sessions;
}

}  // namespace

TEST(SessionBuilder, ObjectsTakeTheSessionsIDsInOrderAndTheSessionIsTakenOnce) {
    const EmptySource source;
    std::unique_ptr<XMeasurementSessionBuilderProtocol> builder = Sessions().NewSession("Traced");
    builder->AddPolyLine("First", Line(1), source, 1, {});
    builder->AddPolyLine("Second", Line(2), source, 1, {});
    EXPECT_EQ(builder->GetObjectCount(), 2u);

    // TakeSession hands the session out as a generic sample; the cast below checks its class.
    const std::unique_ptr<XDataSample> sample = builder->TakeSession();
    const auto* session = dynamic_cast<const XDataMeasurementSession*>(sample.get());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetName(), "Traced");
    ASSERT_EQ(session->GetRowCount(), 2u);
    for (size_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const auto* line = dynamic_cast<const XPolyLineMeasurementObject*>(session->GetRow(row));
        ASSERT_NE(line, nullptr);
        // IDs are 1 and 2 in the order of adding.
        EXPECT_EQ(line->GetID(), SInt32(row + 1));
        EXPECT_EQ(line->GetName(), row == 0 ? "First" : "Second");
        EXPECT_EQ(line->GetPolyLine().GetNodes().size(), 2u);
    }
    // Taken: the builder refuses further work instead of handing out a second session.
    EXPECT_THROW(builder->TakeSession(), XException);
    EXPECT_THROW(builder->AddPolyLine("Third", Line(3), source, 1, {}), XException);
}

TEST(SessionBuilder, AStrategyThatIsNotTheModulesIsRefusedAndNothingIsAdded) {
    const EmptySource source;
    ForeignStrategy foreign;
    std::unique_ptr<XMeasurementSessionBuilderProtocol> builder = Sessions().NewSession("Traced");
    try {
        builder->AddPolyLine("Line", Line(1), source, 1, {&foreign});
        FAIL() << "a foreign strategy was taken";
    } catch (const XException& e) {
        EXPECT_EQ(e.GetErrorNumber(), kErrBadArgument);
    }
    EXPECT_THROW(builder->AddRegions({{X3DRegion(), "Region"}}, source, 1, {&foreign}, {}), XException);
    // Both refusals happen before anything is stored: the count stays 0.
    EXPECT_EQ(builder->GetObjectCount(), 0u);
}

TEST(SessionBuilder, JoiningNoPartsGivesAnEmptySession) {
    // Joining an empty list still gives a session, with no rows, rather than null.
    const std::unique_ptr<XDataSample> joined = Sessions().JoinSessions({});
    const auto* empty = dynamic_cast<const XDataMeasurementSession*>(joined.get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetRowCount(), 0u);
}
