// The strategy registry: its strategies, queries, messages and re-measuring.
#include <atomic>
#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "CorvaneInternalError.h"
#include "TestDataset.h"
#include "XAppMessageCentre.h"
#include "XDBGetMutableSample.h"
#include "XDBGetSample.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XDataRegistry.h"
#include "XEditLineFeedbackMessage.h"
#include "XException.h"
#include "XMeasurementClassRegistration.h"
#include "XMeasurementObject.h"
#include "XMeasurementStrategyManager.h"
#include "XMemntSelectionProtocol.h"
#include "XMessageViewClosing.h"
#include "XMessageViewOpening.h"
#include "XPolyLineMeasurementObject.h"
#include "XRegionMeasurementObject.h"
#include "XRegisterMeasurementStrategyMessage.h"
#include "XRemoveMeasurementStrategyMessage.h"
#include "XSampleDB.h"
#include "XTrackMeasurementObject.h"

namespace {
// IDs in list order, so a comparison checks both which strategies and in what order.
std::vector<UInt32> IDsOf(const std::vector<XMeasurementStrategy*>& strategies) {
    std::vector<UInt32> ids;
    for (const XMeasurementStrategy* s : strategies) ids.push_back(s->GetID());
    return ids;
}

// A strategy of another module; counts its destruction and its measurements.
class ForeignStrategy : public XMeasurementStrategy {
public:
    // Supports polylines and tracks; destroyed, if given, counts destructions, and writes names a
    // measurement that each Measure raises by one.
    ForeignStrategy(UInt32 id, int* destroyed = nullptr, const char* writes = nullptr)
        : XMeasurementStrategy(kSourceDataPolyLine | kSourceDataTrack), itsID(id), itsDestroyed(destroyed),
          itsWrites(writes) {}
    ~ForeignStrategy() override {
        if (itsDestroyed) ++*itsDestroyed;
    }
    XString GetName() const override { return "Foreign"; }
    UInt32 GetID() const override { return itsID; }
    void Measure(XMeasurementObject& object, const XMeasurementContext&) override {
        // In the re-measure test the stored 4 becomes 5.
        if (itsWrites) object.SetValue(object.GetValue(itsWrites) + 1, itsWrites);
    }

private:
    UInt32 itsID;
    int* itsDestroyed;
    const char* itsWrites;
};

// One expected row: ID, name, supported and required source-data flags, and whether the strategy
// is auxiliary.
struct StrategyRow {
    UInt32 id;
    const char* name;
    UInt32 supported;
    UInt32 required;
    bool auxiliary;
};

TEST(StrategyManager, NineStrategiesInOrder) {
    // IDs run 1 to 9 in list order; two strategies share the name "Timepoint" and only ID 1 is
    // auxiliary. Only the two intensity strategies, 4 and 5, have a required flag.
    const StrategyRow rows[] = {
        {1, "Timepoint", 0xC000000B, 0, true},
        {2, "Line Length", 0x00000006, 0, false},
        {3, "Skeletal Length", 0xC0000001, 0, false},
        {4, "Mean, Min, Max, Voxel Count, Volume, Sum, Standard Deviation", 0x80000001, 1, false},
        {5, "Mean, Min, Max, Pixel Count, Area, Sum", 0x40000001, 1, false},
        {6, "Centroid", 0xC0000001, 0, false},
        {7, "Surface Area", 0x80000001, 0, false},
        {8, "Perimeter", 0x40000001, 0, false},
        {9, "Timepoint", 0x00000004, 0, false},
    };
    XMeasurementStrategyManager manager;
    const auto strategies = manager.GetAllStrategies();
    ASSERT_EQ(strategies.size(), std::size(rows));
    for (size_t i = 0; i < strategies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(strategies[i]->GetID(), rows[i].id);
        EXPECT_EQ(strategies[i]->GetName(), rows[i].name);
        EXPECT_EQ(strategies[i]->GetSupportedSourceData(), rows[i].supported);
        EXPECT_EQ(strategies[i]->GetRequiredSourceData(), rows[i].required);
        EXPECT_EQ(strategies[i]->IsAuxiliary(), rows[i].auxiliary);
        // A new manager's strategies start unselected; the flag is kept per strategy object.
        EXPECT_FALSE(strategies[i]->IsSelected());
    }
    strategies[3]->SetSelected(true);
    EXPECT_TRUE(strategies[3]->IsSelected());
}

TEST(StrategyManager, ModuleRegistryIsPublishedByItsInterface) {
    using Registry = XMeasurementStrategyRegistryProtocol;
    // While no other manager lives, GetManager's manager is the one found by interface.
    XMeasurementStrategyManager& manager = XMeasurementStrategyManager::GetManager();
    EXPECT_EQ(XDataRegistry::Find<Registry>(), static_cast<Registry*>(&manager));
    {
        // A manager created later takes over the registry entry for its lifetime.
        XMeasurementStrategyManager local;
        EXPECT_EQ(XDataRegistry::Find<Registry>(), static_cast<Registry*>(&local));
    }
    // A registry that goes hands the entry back.
    EXPECT_EQ(XDataRegistry::Find<Registry>(), static_cast<Registry*>(&manager));
    // The interface lists the module's strategies, the same objects in the same order.
    const std::vector<XMeasurementStrategy*> strategies = manager.GetAllStrategies();
    const std::vector<XMeasurementStrategyProtocol*> listed = XDataRegistry::Find<Registry>()->ListStrategies();
    ASSERT_EQ(listed.size(), strategies.size());
    // Compared as protocol pointers: the listing returns the manager's own objects, not copies.
    for (size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i], static_cast<XMeasurementStrategyProtocol*>(strategies[i]));
}

TEST(StrategyManager, GetStrategiesByFlags) {
    XMeasurementStrategyManager manager;
    // Each query returns its matches in the manager's order; the combined 3D and volume query
    // gives the same seven as volume alone, and 0 gives nothing.
    const std::pair<UInt32, std::vector<UInt32>> cases[] = {
        {kSourceDataVolume, {1, 3, 4, 5, 6, 7, 8}},
        {kSourceDataTrack, {2, 9}},
        {kSourceDataPolyLine, {1, 2}},
        {kSourceDataExternal, {1}},
        {kSourceData2D, {1, 3, 5, 6, 8}},
        {kSourceData3D | kSourceDataVolume, {1, 3, 4, 5, 6, 7, 8}},
        {0, {}},
    };
    for (const auto& [flags, ids] : cases) EXPECT_EQ(IDsOf(manager.GetStrategies(flags)), ids) << std::hex << flags;
}

TEST(StrategyManager, RemoveStrategyTakesTheFirstWithTheID) {
    XMeasurementStrategyManager manager;
    // Index 7 holds ID 8, "Perimeter".
    XMeasurementStrategy* perimeter = manager.GetAllStrategies()[7];
    manager.RemoveStrategy(8);
    EXPECT_EQ(IDsOf(manager.GetAllStrategies()), (std::vector<UInt32>{1, 2, 3, 4, 5, 6, 7, 9}));
    EXPECT_EQ(perimeter->GetName(), "Perimeter");  // still alive for whoever holds it
    // A second removal of 8 and one of an unknown 42 change nothing and do not throw.
    manager.RemoveStrategy(8);
    manager.RemoveStrategy(42);
    EXPECT_EQ(manager.GetAllStrategies().size(), 8u);
}

TEST(StrategyManager, RegisterRemoveAndClosingMessages) {
    int destroyed = 0;
    {
        XMeasurementStrategyManager manager;
        XSpeaker otherModule;
        auto* first = new ForeignStrategy(12, &destroyed);
        // Both foreign strategies share ID 12.
        auto* second = new ForeignStrategy(12, &destroyed);
        using Owned = std::unique_ptr<XMeasurementStrategy>;
        manager.HandleMessage(XRegisterMeasurementStrategyMessage(&otherModule, Owned(first)));
        manager.HandleMessage(XRegisterMeasurementStrategyMessage(&otherModule, Owned(second)));
        manager.AddStrategy(std::unique_ptr<XMeasurementStrategy>(second));  // already listed
        // ID 12 appears only twice: the already-listed second is not listed a third time.
        EXPECT_EQ(IDsOf(manager.GetAllStrategies()), (std::vector<UInt32>{1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 12}));
        // The foreign strategies match the track query after the built-in 2 and 9.
        EXPECT_EQ(IDsOf(manager.GetStrategies(kSourceDataTrack)), (std::vector<UInt32>{2, 9, 12, 12}));

        manager.HandleMessage(XRemoveMeasurementStrategyMessage(&otherModule, 12));
        // The remove message takes first, the earlier of the two with ID 12; second stays at the
        // end.
        EXPECT_EQ(manager.GetAllStrategies().back(), second);
        // Removal does not destroy: first is still alive.
        EXPECT_EQ(destroyed, 0);

        manager.HandleMessage(XMessage(&otherModule));  // anything else is ignored
        EXPECT_EQ(manager.GetAllStrategies().size(), 10u);

        // App closing empties the list and destroys what the manager still holds.
        manager.HandleMessage(XAppClosingMessage(&XAppMessageCentre::GetAppMessageCentre()));
        EXPECT_TRUE(manager.GetAllStrategies().empty());
        EXPECT_EQ(destroyed, 1);  // `second`; the removed `first` outlives the closing
    }
    // Leaving the scope brings the count to 2, so first, removed earlier, is freed only then.
    EXPECT_EQ(destroyed, 2);
}

TEST(StrategyManager, NameMapHoldsTheMappedCatalogueNames) {
    // 44 names map to strategy IDs; IDs 11 to 18 belong to no built-in strategy and need another
    // module's registration, as the re-measure tests show.
    const auto map = XMeasurementStrategyManager::GetMeasurementNameMap();
    EXPECT_EQ(map.size(), 44u);
    const std::pair<const char*, UInt32> expected[] = {
        {"Timepoint", 1},       {"Time", 1},          {"Total Length", 2},          {"Calibrated Longest Length", 2},
        {"Displacement", 9},    {"TimeSpan", 9},      {"MeanderingIndex", 9},       {"Tracking ID", 9},
        {"Velocity vox.", 9},   {"Calibrated Velocity \xB5m", 9}, {"Calibrated Distance", 9},
        {"SegmentCount", 11},   {"MeanSegLengthCal", 12}, {"MeanAxSegDiamCal", 13}, {"MeanSegVolumeCal", 14},
        {"BranchPointCount", 15}, {"MeanLatBPDiam", 16}, {"EndPointCount", 17},     {"MeanAxEPDiamCal", 18},
    };
    for (auto [name, id] : expected) {
        auto it = map.find(name);
        ASSERT_NE(it, map.end()) << name;
        EXPECT_EQ(it->second, id) << name;
    }
    // Lookup is exact in case: "timepoint" is absent though "Timepoint" maps to 1.
    for (const char* unmapped : {"TrackVelocity", "CalTrackVelocity", "Skeletal Length", "Mean", "Voxel Count",
                                 "Surface Area", "Objects", "Parent ID", "timepoint"})
        EXPECT_EQ(map.count(unmapped), 0u) << unmapped;
}

// A library file per test with one session holding a track and a region.
class RemeasureTest : public testing::Test {
protected:
    void SetUp() override {
        // The static runs RegisterMeasurementClasses once per process, however many fixtures are
        // set up.
        static const bool registered = (RegisterMeasurementClasses(), true);
        (void)registered;
        static std::atomic<int> counter{0};
        // Process ID plus a counter gives each test its own directory, so library files never
        // clash.
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-strat-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        // Every test opens its own default library, closed again in TearDown.
        XSampleDB::OpenDefault(itsDir / "test.lmlib");

        auto session = std::make_unique<XDataMeasurementSession>("Session");
        X3DTrack track;
        track.AddNodeInTimeOrder({0, 0, 0}, 1, {0, 0, 0});
        track.AddNodeInTimeOrder({3, 4, 0}, 2, {3, 4, 0});
        XTrackMeasurementObject trackObject(5, "Track", track);
        // 99 is a value a re-measure must overwrite; "Mean" for DAPI maps to no strategy and must
        // survive.
        trackObject.SetValue(99, "Total Length");
        trackObject.SetValue(99, "TimeSpan");
        trackObject.SetValue(7, "Mean", "DAPI");
        session->AddRow(trackObject);
        XRegionMeasurementObject region(6, "Region", X3DRegion(X3DRect(0, 0, 0, 2, 2, 2)));
        region.SetValue(8, "Voxel Count");
        region.SetValue(1, "Mean", "DAPI");
        session->AddRow(region);
        // The returned ID addresses the session in every test.
        itsSessionID = XSampleDB::GetDB().AddSample(std::move(session), 0, -1, XSampleDB::kChildTypeDerived);
    }
    void TearDown() override {
        // The library is closed before its directory is removed; remove_all takes an error_code,
        // so a failing delete does not throw.
        XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    // The edited track: a third node added at timepoint 3.
    static XTrackMeasurementObject EditedTrack() {
        // Same ID 5, name and values as the stored track, plus a third node at timepoint 3.
        X3DTrack track;
        track.AddNodeInTimeOrder({0, 0, 0}, 1, {0, 0, 0});
        track.AddNodeInTimeOrder({3, 4, 0}, 2, {3, 4, 0});
        track.AddNodeInTimeOrder({3, 4, 12}, 3, {3, 4, 12});
        XTrackMeasurementObject object(5, "Track", track);
        object.SetValue(99, "Total Length");
        object.SetValue(99, "TimeSpan");
        object.SetValue(7, "Mean", "DAPI");
        return object;
    }

    std::filesystem::path itsDir;
    UInt32 itsSessionID = 0;
};

TEST_F(RemeasureTest, StrategiesUsedFollowTheSortedMeasurementNames) {
    XMeasurementStrategyManager manager;
    XDBGetSample<XDataMeasurementSession> session(itsSessionID);
    // Track 5 holds Total Length, mapped to 2, and TimeSpan, mapped to 9; DAPI's Mean maps to
    // nothing. Region 6 and the unknown ID 77 give empty lists.
    EXPECT_EQ(IDsOf(manager.GetStrategiesUsedBy(5, *session)), (std::vector<UInt32>{2, 9}));
    EXPECT_TRUE(manager.GetStrategiesUsedBy(6, *session).empty());
    EXPECT_TRUE(manager.GetStrategiesUsedBy(77, *session).empty());
    manager.RemoveStrategy(2);
    // With strategy 2 gone, the mapped name Total Length has no strategy and the query raises
    // 11779.
    try {
        manager.GetStrategiesUsedBy(5, *session);
        ADD_FAILURE() << "no exception";
    } catch (const XException& e) {
        EXPECT_EQ(e.GetErrorNumber(), 11779);
    }
}

TEST_F(RemeasureTest, EditedTrackIsMeasuredAgainAndStored) {
    XMeasurementStrategyManager manager;
    TestDataset dataset(X3DRect(0, 0, 0, 20, 20, 20), 1, 3);
    const XTrackMeasurementObject edited = EditedTrack();
    // The message carries object ID 5, the session ID, the edited object and the context to
    // measure with.
    manager.HandleMessage(
        XEditLineFeedbackMessage(nullptr, 5, itsSessionID, &edited, XMeasurementContext(&dataset, 1)));

    XDBGetSample<XDataMeasurementSession> session(itsSessionID);
    ASSERT_EQ(session->GetRowCount(), 2u);
    const auto* track = dynamic_cast<const XTrackMeasurementObject*>(session->GetRow(0));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetTrack().GetNodeCount(), 3u);
    // 17 = 5 from (0, 0, 0) to (3, 4, 0) plus 12 up to z = 12; the velocity 8.5 is half of it,
    // written though the stored track had none.
    EXPECT_DOUBLE_EQ(track->GetValue("Total Length"), 17);
    EXPECT_EQ(track->GetValue("TimeSpan"), 3);
    EXPECT_DOUBLE_EQ(track->GetValue("TrackVelocity"), 8.5);
    // The unmapped DAPI mean is kept, and the region in row 1 is untouched.
    EXPECT_EQ(track->GetValue("Mean", "DAPI"), 7);
    EXPECT_EQ(session->GetRow(1)->GetID(), 6);
}

TEST_F(RemeasureTest, UnknownStrategyLeavesTheSessionUnchanged) {
    {
        XDBGetMutableSample<XDataMeasurementSession> session(itsSessionID);
        // SegmentCount maps to strategy 11, which no built-in strategy provides.
        session->GetRow(0)->SetValue(4, "SegmentCount");
        session.Commit();
    }
    XMeasurementStrategyManager manager;
    TestDataset dataset(X3DRect(0, 0, 0, 20, 20, 20), 1, 3);
    XTrackMeasurementObject edited = EditedTrack();
    edited.SetValue(4, "SegmentCount");
    try {
        manager.HandleMessage(
            XEditLineFeedbackMessage(nullptr, 5, itsSessionID, &edited, XMeasurementContext(&dataset, 1)));
        ADD_FAILURE() << "no exception";
    } catch (const XException& e) {
        EXPECT_EQ(e.GetErrorNumber(), 11779);
    }
    // The failed edit changed nothing: the old 99 and the two nodes remain.
    XDBGetSample<XDataMeasurementSession> session(itsSessionID);
    EXPECT_EQ(session->GetRow(0)->GetValue("Total Length"), 99);
    EXPECT_EQ(dynamic_cast<const XTrackMeasurementObject*>(session->GetRow(0))->GetTrack().GetNodeCount(), 2u);

    // Once another module registers strategy 11 the same edit goes through.
    manager.AddStrategy(std::make_unique<ForeignStrategy>(11, nullptr, "SegmentCount"));
    manager.HandleMessage(XEditLineFeedbackMessage(nullptr, 5, itsSessionID, &edited, XMeasurementContext(&dataset, 1)));
    XDBGetSample<XDataMeasurementSession> after(itsSessionID);
    // The foreign strategy raised 4 to 5 and the built-in ones measured the new track.
    EXPECT_EQ(after->GetRow(0)->GetValue("SegmentCount"), 5);
    EXPECT_DOUBLE_EQ(after->GetRow(0)->GetValue("Total Length"), 17);
}

TEST_F(RemeasureTest, ObjectWithoutMappedNamesIsStoredUnchanged) {
    XMeasurementStrategyManager manager;
    TestDataset dataset(X3DRect(0, 0, 0, 20, 20, 20));
    XRegionMeasurementObject edited(6, "Region", X3DRegion(X3DRect(0, 0, 0, 3, 3, 3)));
    edited.SetValue(8, "Voxel Count");
    // The region's names map to no strategy.
    manager.HandleMessage(XEditLineFeedbackMessage(nullptr, 6, itsSessionID, &edited, XMeasurementContext(&dataset, 1)));
    XDBGetSample<XDataMeasurementSession> session(itsSessionID);
    const auto* region = dynamic_cast<const XRegionMeasurementObject*>(session->GetRow(1));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->GetRegion().GetVolume(), 27u);  // the edit is stored
    EXPECT_EQ(region->GetValue("Voxel Count"), 8);    // but nothing was measured
}

TEST_F(RemeasureTest, SampleOfAnotherClassRaises2210) {
    XMeasurementStrategyManager manager;
    const UInt32 folder = XSampleDB::GetDB().AddSample(std::make_unique<XDataFolder>("Folder"), 0, -1,
                                                       XSampleDB::kChildTypeNormal);
    const XTrackMeasurementObject edited = EditedTrack();
    try {
        // A folder is not a measurement session, so the edit raises kErrWrongSampleClass.
        manager.HandleMessage(XEditLineFeedbackMessage(nullptr, 5, folder, &edited, XMeasurementContext()));
        ADD_FAILURE() << "no exception";
    } catch (const XException& e) {
        EXPECT_EQ(e.GetErrorNumber(), kErrWrongSampleClass);
    }
}

// A view that offers a measurement selection and speaks edits.
class SelectionView : public XView, public XMemntSelectionProtocol {
public:
    // Empty answers suffice; the manager's subscription depends on the view offering the protocol.
    void GetSelectedObjects(std::vector<UInt32>& indices) const override { indices.clear(); }
    UInt32 GetSessionID() const override { return 0; }
    XMeasureFeedbackHelper* GetMeasurementSelection() const override { return nullptr; }
};

TEST(StrategyManager, FollowsSelectionViewsOpeningAndClosing) {
    XMeasurementStrategyManager manager;
    SelectionView selecting;
    XView plain;
    manager.HandleMessage(XMessageViewOpening(&plain));
    manager.HandleMessage(XMessageViewOpening(&selecting));
    XMemntSelectionProtocol& protocol = selecting;
    // The manager subscribes to the view as XMemntSelectionProtocol, not as the view's own
    // speaker, and ignores views without the protocol.
    EXPECT_TRUE(manager.IsSubscribedTo(protocol));
    EXPECT_FALSE(manager.IsSubscribedTo(static_cast<XSpeaker&>(static_cast<XView&>(selecting))));
    EXPECT_FALSE(manager.IsSubscribedTo(plain));
    manager.HandleMessage(XMessageViewClosing(&selecting));
    // Closing the view ends the subscription.
    EXPECT_FALSE(manager.IsSubscribedTo(protocol));
}

// A strategy whose per-channel loop is entered without asking for volume data.
class NoVolumeStrategy : public XMeasurementStrategy {
public:
    // Built with the volume flag, yet GetRequiredSourceData lacks it, as the report below shows.
    NoVolumeStrategy() : XMeasurementStrategy(kSourceDataVolume) {}
    XString GetName() const override { return "Channels"; }
    UInt32 GetID() const override { return 30; }
    void MeasureChannel(XMeasurementObject& object, const XMeasurementContext&, const XVolume* volume,
                        const XString& channelName) override {
        // 1 records that a volume came with the channel, 0 that it was null.
        object.SetValue(volume ? 1 : 0, "Seen", channelName);
    }
};

TEST(StrategyBase, ChannelLoopReportsMissingVolumeRequirementAndStillRuns) {
    std::vector<std::string> reports;
    XInternalErrorWatch watch([&](const XInternalErrorReport& r) {
        reports.push_back(std::string(r.expression) + "|" + r.file + "|" + std::to_string(r.line));
    });
    TestDataset dataset(X3DRect(0, 0, 0, 4, 4, 4), 3);
    dataset.RemoveVolume(1, 2);
    XRegionMeasurementObject object(1, "Region", X3DRegion(X3DRect(0, 0, 0, 2, 2, 2)));
    NoVolumeStrategy().Measure(object, XMeasurementContext(&dataset, 1));
    // One report for the whole loop, not one per channel.
    EXPECT_EQ(reports, (std::vector<std::string>{"GetRequiredSourceData() & kSourceDataVolume|XMeasurementStrategy|53"}));
    EXPECT_EQ(object.GetValue("Seen", "Channel 1"), 1);
    // Channel 2, whose volume was removed, is skipped: no value, not 0.
    EXPECT_TRUE(std::isnan(object.GetValue("Seen", "Channel 2")));
    EXPECT_EQ(object.GetValue("Seen", "Channel 3"), 1);
}
}  // namespace

namespace {
TEST_F(RemeasureTest, EditedPolylineSkipsStrategiesForOtherKinds) {
    X3DPolyLine line;
    const UInt32 start = line.AddNode({0, 0, 0});
    const UInt32 bend = line.AddNode({3, 4, 0});
    line.AddLine(start, bend);
    UInt32 lineID = 0;
    {
        XDBGetMutableSample<XDataMeasurementSession> session(itsSessionID);
        XPolyLineMeasurementObject object(9, "Line", line);
        object.SetValue(5, "Total Length");
        object.SetValue(3, "Tracking ID");  // maps to the track strategy
        session->AddRow(object);
        session.Commit();
        // The line is ID 9 and lands in row 2, after the track and the region.
        lineID = 9;
    }
    XMeasurementStrategyManager manager;
    line.AddLine(bend, line.AddNode({3, 4, 12}));
    XPolyLineMeasurementObject edited(9, "Line", line);
    edited.SetValue(5, "Total Length");
    edited.SetValue(3, "Tracking ID");
    TestDataset dataset(X3DRect(0, 0, 0, 20, 20, 20));
    // The edited line has a third node at z = 12.
    manager.HandleMessage(
        XEditLineFeedbackMessage(nullptr, lineID, itsSessionID, &edited, XMeasurementContext(&dataset, 1)));
    XDBGetSample<XDataMeasurementSession> session(itsSessionID);
    // Total Length is measured again, 5 + 12 = 17, while Tracking ID keeps 3: the track strategy
    // is skipped for a polyline, with no error.
    EXPECT_DOUBLE_EQ(session->GetRow(2)->GetValue("Total Length"), 17);
    EXPECT_EQ(session->GetRow(2)->GetValue("Tracking ID"), 3);
}
}  // namespace

namespace {
TEST(StrategyManager, ModuleRegistryHearsOtherModulesThroughTheMessageCentre) {
    // The process-wide manager, reached here only through messages spoken by the app message
    // centre.
    XMeasurementStrategyManager& manager = XMeasurementStrategyManager::GetManager();
    const size_t before = manager.GetAllStrategies().size();
    int destroyed = 0;
    auto* foreign = new ForeignStrategy(17, &destroyed);
    XAppMessageCentre& centre = XAppMessageCentre::GetAppMessageCentre();
    // The centre delivers the registration, and the manager appends the strategy.
    centre.SpeakMessage(XRegisterMeasurementStrategyMessage(&centre, std::unique_ptr<XMeasurementStrategy>(foreign)));
    ASSERT_EQ(manager.GetAllStrategies().size(), before + 1);
    EXPECT_EQ(manager.GetAllStrategies().back(), foreign);
    centre.SpeakMessage(XRemoveMeasurementStrategyMessage(&centre, 17));
    EXPECT_EQ(manager.GetAllStrategies().size(), before);
    // Removal through the centre also leaves the strategy alive.
    EXPECT_EQ(destroyed, 0);
}
}  // namespace

namespace {
TEST(StrategyManager, ARegisterMessageFreesItsStrategyOnceWhetherClonedOrNeverDelivered) {
    int destroyed = 0;
    {
        XSpeaker otherModule;
        XRegisterMeasurementStrategyMessage unheard(&otherModule, std::make_unique<ForeignStrategy>(21, &destroyed));
        // The count ends at 1, not 2: original and clone share one strategy.
        std::unique_ptr<XMessage> copy = unheard.Clone();
    }
    EXPECT_EQ(destroyed, 1);  // never delivered: freed with the last copy

    destroyed = 0;
    {
        XMeasurementStrategyManager manager;
        XSpeaker otherModule;
        auto* strategy = new ForeignStrategy(22, &destroyed);
        XRegisterMeasurementStrategyMessage message(&otherModule, std::unique_ptr<XMeasurementStrategy>(strategy));
        std::unique_ptr<XMessage> copy = message.Clone();
        // Handling the clone takes the strategy from the shared slot; the original, handled next,
        // then has none.
        manager.HandleMessage(*copy);
        manager.HandleMessage(message);  // the strategy was taken: nothing more to add
        EXPECT_EQ(manager.GetAllStrategies().back(), strategy);
        EXPECT_EQ(manager.GetAllStrategies().size(), 10u);
        EXPECT_EQ(message.GetStrategy(), nullptr);
        copy.reset();
        EXPECT_EQ(destroyed, 0);  // the registry owns it now
    }
    // The manager frees it when it goes at the end of the scope.
    EXPECT_EQ(destroyed, 1);
}
}  // namespace
