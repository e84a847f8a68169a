// The feedback helper against fake displays: which records, renderables,
// overlays and renderer entries each selection, display change and option
// change leaves.
#include "FeedbackFixture.h"

#include <cmath>

#include "ErrorOf.h"
#include "WMeasurementsGeneralTable.h"
#include "WMeasurementsTrackTable.h"
#include "X3DTrack.h"
#include "XAppMessageCentre.h"
#include "XException.h"
#include "XGLRegionFeedback.h"
#include "XTrackMeasurementObject.h"
#include "XUserPrefsSaver.h"

using namespace feedback_test;

namespace {
// What one display shows.
struct Shown {
    // Counts of what one display holds: children of its 3D root, overlays on each of the XY, XZ
    // and YZ panes, and its renderer's region and polyline feedback entries. The defaulted ==
    // compares all six counts.
    size_t itsRootChildren, itsXY, itsXZ, itsYZ, itsRegions, itsLines;
    bool operator==(const Shown&) const = default;
};

// Takes a snapshot of the counts at the time of the call, so each expectation after a change needs
// a fresh call.
Shown ShownIn(FakeDisplay& d) {
    return {d.itsRoot.GetChildren().size(), d.itsXY.GetOverlays().size(), d.itsXZ.GetOverlays().size(),
            d.itsYZ.GetOverlays().size(), d.itsRenderer.GetRegionFeedback().size(),
            d.itsRenderer.GetPolyLineFeedback().size()};
}

// Google Test finds this overload by argument-dependent lookup, so a failed comparison prints the
// six counts instead of raw bytes.
void PrintTo(const Shown& s, std::ostream* os) {
    *os << "{root " << s.itsRootChildren << ", XY " << s.itsXY << ", XZ " << s.itsXZ << ", YZ " << s.itsYZ
        << ", regions " << s.itsRegions << ", lines " << s.itsLines << "}";
}

constexpr Shown kNothing{0, 0, 0, 0, 0, 0};

// Counts the option messages spoken through the application message centre.
struct OptionMessages : XListener {
    // One counter per message kind. Subscribing in the constructor means only messages sent after
    // the listener is built are counted.
    int itsOptions = 0, itsObjectOptions = 0;
    OptionMessages() { Subscribe(XAppMessageCentre::GetAppMessageCentre()); }
    void HandleMessage(const XMessage& m) override {
        if (dynamic_cast<const XMeasureFeedbackHelper::XFeedbackOptionsChangedMessage*>(&m)) ++itsOptions;
        if (dynamic_cast<const XMeasureFeedbackHelper::XFeedbackObjectOptionsChangedMessage*>(&m)) ++itsObjectOptions;
    }
};

// Collects five pointers per record, in the map's index order: the record, its 3D renderable, then
// its XY, XZ and YZ overlays. Equal vectors show that no record or part was recreated. The
// record's own pointer sits at each multiple of 5.
std::vector<const void*> Identities(const XMeasureFeedbackHelper& helper) {
    std::vector<const void*> ids;
    for (const auto& [index, record] : helper.GetRecords())
        ids.insert(ids.end(), {record.get(), record->its3D.get(), record->itsXY.get(), record->itsXZ.get(),
                               record->itsYZ.get()});
    return ids;
}
}  // namespace

TEST_F(FeedbackTest, TheSameSelectionAgainCreatesAndDestroysNothing) {
    UInt32 session = AddSession(itsImage);
    FakeDisplay& display = Open(itsImage);
    XMeasureFeedbackHelper helper;
    helper.SetFeedbackObjects({0, 2}, session, itsImage);
    // Objects 0 and 2 each get a renderable and one overlay per pane. The renderer holds one
    // region entry and one polyline entry, so one object is drawn as a region and the other as a
    // line.
    EXPECT_EQ(ShownIn(display), (Shown{2, 2, 2, 2, 1, 1}));
    const std::vector<const void*> before = Identities(helper);
    // Baseline renderer call counts, so the reselection below can be shown to add and remove
    // nothing.
    const int adds = display.itsRenderer.itsAdds, removes = display.itsRenderer.itsRemoves;

    // The same indices in another order count as the same selection.
    helper.SetFeedbackObjects({2, 0}, session, itsImage);
    EXPECT_EQ(Identities(helper), before);
    EXPECT_EQ(display.itsRenderer.itsAdds, adds);
    EXPECT_EQ(display.itsRenderer.itsRemoves, removes);
    EXPECT_EQ(ShownIn(display), (Shown{2, 2, 2, 2, 1, 1}));

    // One object more adds only that one's feedback.
    helper.SetFeedbackObjects({0, 1, 2}, session, itsImage);
    // Record 0 keeps its identity. Object 1 adds one region entry (regions 1 to 2), and the line
    // count stays at 1.
    EXPECT_EQ(helper.GetRecords().at(0).get(), before[0]);
    EXPECT_EQ(ShownIn(display), (Shown{3, 3, 3, 3, 2, 1}));
}

TEST_F(FeedbackTest, AnotherSessionOrPlaceholderFirstRemovesEveryRecord) {
    const UInt32 session = AddSession(itsImage), second = AddSession(itsImage);
    struct Case {
        const char* name;
        UInt32 session;
        UInt32 placeholder;
        Shown after;
    };
    // A second session on the same image still matches the display, so the new record shows there.
    // Another placeholder does not match the display's sample, so nothing is shown.
    for (const Case& c : {Case{"another session", second, itsImage, Shown{1, 1, 1, 1, 1, 0}},
                          Case{"another placeholder", session, itsOtherImage, kNothing}}) {
        SCOPED_TRACE(c.name);
        FakeDisplay& display = Open(itsImage);
        XMeasureFeedbackHelper helper;
        helper.SetFeedbackObjects({0}, session, itsImage);
        ASSERT_EQ(ShownIn(display), (Shown{1, 1, 1, 1, 1, 0}));
        helper.SetFeedbackObjects({0}, c.session, c.placeholder);
        EXPECT_EQ(helper.GetSessionID(), c.session);
        EXPECT_EQ(helper.GetPlaceholderID(), c.placeholder);
        ASSERT_EQ(helper.GetRecords().size(), 1u);
        // The only remove is the first record's region entry, which shows the record was dropped
        // even though index 0 is selected again.
        EXPECT_EQ(display.itsRenderer.itsRemoves, 1) << "the old record was kept";
        // The first selection made one add. A second add happens only if the new record reaches
        // the renderer: 1 + 1 = 2 for another session, 1 + 0 = 1 for another placeholder.
        EXPECT_EQ(display.itsRenderer.itsAdds, 1 + int(c.after.itsRegions));
        EXPECT_EQ(ShownIn(display), c.after);
        // Closing the view lets the next case open a fresh display, so its counts start from zero.
        XViewManager::GetManager().CloseView(&display);
    }
}

TEST_F(FeedbackTest, AnEmptySelectionRemovesEverythingAndUnbinds) {
    UInt32 session = AddSession(itsImage);
    FakeDisplay& display = Open(itsImage);
    XMeasureFeedbackHelper helper;
    helper.SetFeedbackObjects({0, 1, 2}, session, itsImage);
    helper.SetFeedbackObjects({}, session, itsImage);
    // A session ID of 0 after an empty selection is what unbound looks like from outside.
    EXPECT_EQ(helper.GetSessionID(), 0u);
    EXPECT_TRUE(helper.GetRecords().empty());
    EXPECT_EQ(ShownIn(display), kNothing);
    // Every renderer add was matched by a remove, so no entry is left behind.
    EXPECT_EQ(display.itsRenderer.itsRemoves, display.itsRenderer.itsAdds);

    // A later selection in the same session starts from scratch.
    helper.SetFeedbackObjects({1}, session, itsImage);
    EXPECT_EQ(helper.GetSessionID(), session);
    EXPECT_EQ(ShownIn(display), (Shown{1, 1, 1, 1, 1, 0}));
}

TEST_F(FeedbackTest, ADisplayOfAnotherSampleGetsNothingUntilItSwitches) {
    UInt32 session = AddSession(itsImage);
    FakeDisplay& same = Open(itsImage);
    FakeDisplay& other = Open(itsOtherImage);
    XMeasureFeedbackHelper helper;
    helper.SetFeedbackObjects({0, 3}, session, itsImage);
    EXPECT_EQ(ShownIn(same), (Shown{2, 2, 2, 2, 1, 1}));
    EXPECT_EQ(ShownIn(other), kNothing);

    // Changing the display's sample is enough for the helper to add its feedback there. No new
    // selection is made.
    other.SetSampleID(itsImage);
    EXPECT_EQ(ShownIn(other), (Shown{2, 2, 2, 2, 1, 1}));
    // Both displays share each object's renderable and overlays.
    EXPECT_EQ(other.itsRoot.GetChild(0), same.itsRoot.GetChild(0));
    EXPECT_EQ(other.itsXY.GetOverlays(), same.itsXY.GetOverlays());

    other.SetSampleID(itsOtherImage);
    EXPECT_EQ(ShownIn(other), kNothing);
    EXPECT_EQ(ShownIn(same), (Shown{2, 2, 2, 2, 1, 1}));
    // Coming back, it gets its renderer entries again.
    other.SetSampleID(itsImage);
    EXPECT_EQ(ShownIn(other), (Shown{2, 2, 2, 2, 1, 1}));
}

TEST_F(FeedbackTest, CurrentTimepointOnlyShowsAnObjectAtItsTimepointAndOneWithoutEverywhere) {
    UInt32 session = AddSession(itsImage);
    FakeDisplay& atOne = Open(itsImage);
    FakeDisplay& atThree = Open(itsImage);
    // atOne stays at the display's starting timepoint. Only atThree matches object 0.
    atThree.SetTimepoint(3);
    XMeasureFeedbackHelper::SetShowCurrentTpOnly(true);
    XMeasureFeedbackHelper helper;
    helper.SetFeedbackObjects({0, 1}, session, itsImage);  // object 0 at timepoint 3, object 1 without one
    EXPECT_EQ(atOne.itsXY.GetOverlays().size(), 1u);
    EXPECT_EQ(atThree.itsXY.GetOverlays().size(), 2u);
    // A record's display set holds only the displays it is currently shown on, not every display
    // of the sample.
    EXPECT_EQ(helper.GetRecords().at(0)->itsDisplays, (std::set<XVolumeDisplayProtocol*>{&atThree}));

    // Moving a display to the object's timepoint adds the object. Moving it away removes the
    // object.
    atOne.SetTimepoint(3);
    EXPECT_EQ(atOne.itsXY.GetOverlays().size(), 2u);
    atThree.SetTimepoint(2);
    EXPECT_EQ(atThree.itsXY.GetOverlays().size(), 1u);

    // With the filter off again every matching display shows every object.
    XMeasureFeedbackHelper::SetShowCurrentTpOnly(false);
    // Clearing the option brings object 0 back on atThree, which is at timepoint 2, without any
    // new selection.
    EXPECT_EQ(atThree.itsXY.GetOverlays().size(), 2u);
}

TEST_F(FeedbackTest, ADisplayGetsFeedbackOnlyInThePartsItHas) {
    UInt32 session = AddSession(itsImage);
    struct Case {
        const char* name;
        Parts parts;
        Shown shown;
        bool overlaysMade;
        bool renderableMade;
    };
    // Parts gives, in order, the 3D scene, the XY, XZ and YZ panes and the renderer, as the case
    // names show. Object 0 is a region, so no case expects a line entry.
    const Case cases[] = {
        {"only a 3D scene", {true, false, false, false, false}, {1, 0, 0, 0, 0, 0}, false, true},
        {"only an XY pane", {false, true, false, false, false}, {0, 1, 0, 0, 0, 0}, true, false},
        {"only a YZ pane", {false, false, false, true, false}, {0, 0, 0, 1, 0, 0}, true, false},
        {"only a renderer", {false, false, false, false, true}, {0, 0, 0, 0, 1, 0}, false, false},
        {"everything", {}, {1, 1, 1, 1, 1, 0}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDisplay& display = Open(itsImage, c.parts);
        XMeasureFeedbackHelper helper;
        helper.SetFeedbackObjects({0}, session, itsImage);
        EXPECT_EQ(ShownIn(display), c.shown);
        // A record exists even when the display has nothing to put it in, as in the renderer-only
        // case.
        const auto& record = *helper.GetRecords().at(0);
        // The three overlays are always made together.
        for (const auto* overlay : {record.itsXY.get(), record.itsXZ.get(), record.itsYZ.get()})
            EXPECT_EQ(overlay != nullptr, c.overlaysMade);
        EXPECT_EQ(record.its3D != nullptr, c.renderableMade);
        XViewManager::GetManager().CloseView(&display);
    }
}

TEST_F(FeedbackTest, RegionOptionsChooseTheRendererModeAndThe3DRegion) {
    UInt32 session = AddSession(itsImage);
    const X3DRegion region(X3DRect(1, 1, 0, 4, 3, 2));
    struct Case {
        bool objects, outlines;
        size_t rendererEntries;
        UInt32 mode;
        size_t faces;  // of the 3D region: the region's box has 6
    };
    // Objects with outlines give filled mode, and outlines alone give outline mode. With neither,
    // there is no renderer entry, but the 3D renderable is still made with 0 faces.
    for (const Case& c : {Case{true, true, 1, XVolumeRenderer::kModeFilled, 6},
                          Case{false, true, 1, XVolumeRenderer::kModeOutline, 6},
                          Case{false, false, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "objects " << c.objects << ", outlines " << c.outlines);
        // The options are static and are set before the display opens and the selection is made,
        // so the feedback is built under them.
        XMeasureFeedbackHelper::SetShowObjects(c.objects);
        XMeasureFeedbackHelper::SetShowOutlines(c.outlines);
        FakeDisplay& display = Open(itsImage);
        XMeasureFeedbackHelper helper;
        helper.SetFeedbackObjects({0}, session, itsImage);
        ASSERT_EQ(display.itsRenderer.GetRegionFeedback().size(), c.rendererEntries);
        if (c.rendererEntries) EXPECT_EQ(display.itsRenderer.GetRegionFeedback().begin()->second.itsMode, c.mode);
        // For a region object the 3D part is an XGLRegionFeedback. A null result stops the case
        // before GetFaceCount.
        auto* renderable = dynamic_cast<XGLRegionFeedback*>(helper.GetRecords().at(0)->its3D.get());
        ASSERT_NE(renderable, nullptr);
        EXPECT_EQ(renderable->GetFaceCount(), c.faces);
        // Overlays (and their labels) stay whatever the options.
        EXPECT_EQ(display.itsXY.GetOverlays().size(), 1u);
        XViewManager::GetManager().CloseView(&display);
    }
}

TEST_F(FeedbackTest, ObjectOptionsRebuildEveryRecordWhileTheOthersOnlyRedraw) {
    UInt32 session = AddSession(itsImage);
    FakeDisplay& display = Open(itsImage);
    XMeasureFeedbackHelper helper;
    helper.SetFeedbackObjects({0, 2}, session, itsImage);
    std::vector<const void*> before = Identities(helper);

    int redraws = display.itsRedraws;
    // Opacity and ShowIDs are plain options. Each one only redraws the display, hence redraws + 2
    // with identical records.
    XMeasureFeedbackHelper::SetFeedbackOpacity(0.25);
    XMeasureFeedbackHelper::SetShowIDs(false);
    EXPECT_EQ(Identities(helper), before);
    EXPECT_EQ(display.itsRedraws, redraws + 2);

    // ShowOutlines is an object option. Every record is rebuilt, and the display is redrawn once
    // more, hence redraws + 3.
    XMeasureFeedbackHelper::SetShowOutlines(false);
    EXPECT_EQ(helper.GetRecords().size(), 2u);
    const std::vector<const void*> after = Identities(helper);
    // Only the record pointers are compared: i = 0 and 5 for the two records.
    for (size_t i = 0; i < after.size(); i += 5) EXPECT_NE(after[i], before[i]) << "record " << i / 5 << " kept";
    EXPECT_EQ(ShownIn(display), (Shown{2, 2, 2, 2, 1, 1}));
    EXPECT_EQ(display.itsRedraws, redraws + 3);
}

TEST_F(FeedbackTest, ALineNamedWithTrackAndABlankIsDrawnInTheTrackStyle) {
    UInt32 session = AddSession(itsImage);
    FakeDisplay& display = Open(itsImage);
    XMeasureFeedbackHelper helper;
    // The two styles must differ in arrow mode, or the check below could not tell which style was
    // used.
    ASSERT_NE(helper.GetTrackStyle().GetArrowMode(), helper.GetMeasuredStyle().GetArrowMode());
    for (UInt32 index : {2u, 3u}) {  // "Track 5", "Track5"
        // Each selection replaces the previous one, so exactly one polyline entry is expected each
        // time.
        helper.SetFeedbackObjects({index}, session, itsImage);
        ASSERT_EQ(display.itsRenderer.GetPolyLineFeedback().size(), 1u);
        const auto& entry = display.itsRenderer.GetPolyLineFeedback().begin()->second;
        const XPolyLineDisplayHelper& expected = index == 2 ? helper.GetTrackStyle() : helper.GetMeasuredStyle();
        EXPECT_EQ(entry.itsStyle.GetArrowMode(), expected.GetArrowMode()) << "object " << index;
    }
}

TEST_F(FeedbackTest, SettingAnOptionSpeaksAndWritesOnlyWhenItChanges) {
    struct Case {
        const char* key;
        std::function<void()> same, changed;
        bool objectOption;
    };
    const Case cases[] = {
        {"FeedbackOpacity", [] { XMeasureFeedbackHelper::SetFeedbackOpacity(0.5); },
         [] { XMeasureFeedbackHelper::SetFeedbackOpacity(0.75); }, false},
        {"ShowIDs", [] { XMeasureFeedbackHelper::SetShowIDs(true); }, [] { XMeasureFeedbackHelper::SetShowIDs(false); },
         false},
        {"ShowCurrentTpOnly", [] { XMeasureFeedbackHelper::SetShowCurrentTpOnly(false); },
         [] { XMeasureFeedbackHelper::SetShowCurrentTpOnly(true); }, false},
        {"ShowObjects", [] { XMeasureFeedbackHelper::SetShowObjects(true); },
         [] { XMeasureFeedbackHelper::SetShowObjects(false); }, true},
        {"ShowOutlines", [] { XMeasureFeedbackHelper::SetShowOutlines(true); },
         [] { XMeasureFeedbackHelper::SetShowOutlines(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Removing the entry first lets EntryExists show whether the setter wrote anything.
        XUserPrefsSaver().RemoveEntry(XMeasureFeedbackHelper::kPrefsSection, c.key);
        // A fresh listener for each case, so its counts start at zero.
        OptionMessages messages;
        // The "same" value equals the option's current value, so the setter must neither write a
        // preference nor send a message.
        c.same();
        EXPECT_FALSE(XUserPrefsSaver().EntryExists(XMeasureFeedbackHelper::kPrefsSection, c.key));
        EXPECT_EQ(messages.itsOptions + messages.itsObjectOptions, 0);
        c.changed();
        EXPECT_TRUE(XUserPrefsSaver().EntryExists(XMeasureFeedbackHelper::kPrefsSection, c.key));
        // Opacity, ShowIDs and ShowCurrentTpOnly send the plain options message. ShowObjects and
        // ShowOutlines send only the object options message.
        EXPECT_EQ(messages.itsOptions, c.objectOption ? 0 : 1);
        EXPECT_EQ(messages.itsObjectOptions, c.objectOption ? 1 : 0);
    }
    // The values written by the last "changed" calls stay stored: opacity 0.75, and ShowOutlines
    // read back as 0.
    EXPECT_EQ(XUserPrefsSaver().ReadDouble(XMeasureFeedbackHelper::kPrefsSection, "FeedbackOpacity", 0), 0.75);
    EXPECT_EQ(XUserPrefsSaver().Read8Defaulted(XMeasureFeedbackHelper::kPrefsSection, "ShowOutlines", 1), 0);
    // Out of range is kept within 0..1.
    XMeasureFeedbackHelper::SetFeedbackOpacity(7.0);
    EXPECT_EQ(XMeasureFeedbackHelper::GetFeedbackOpacity(), 1.0);
}

// The selection is made before any display exists. Displays opened later still receive the
// feedback.
TEST_F(FeedbackTest, DisplaysAreFollowedAsTheyOpenAndClose) {
    UInt32 session = AddSession(itsImage);
    XMeasureFeedbackHelper helper;
    helper.SetFeedbackObjects({0, 2}, session, itsImage);
    FakeDisplay& first = Open(itsImage);
    EXPECT_EQ(ShownIn(first), (Shown{2, 2, 2, 2, 1, 1}));
    FakeDisplay& second = Open(itsImage);
    EXPECT_EQ(ShownIn(second), (Shown{2, 2, 2, 2, 1, 1}));
    EXPECT_EQ(helper.GetKnownDisplays().size(), 2u);

    // Closing a view removes it from the helper's known displays and from every record's display
    // set.
    XViewManager::GetManager().CloseView(&first);
    EXPECT_EQ(helper.GetKnownDisplays(), (std::set<XVolumeDisplayProtocol*>{&second}));
    for (const auto& [index, record] : helper.GetRecords())
        EXPECT_EQ(record->itsDisplays, (std::set<XVolumeDisplayProtocol*>{&second}));
    // The records still work on the display left, and go with the helper.
    helper.SetFeedbackObjects({2}, session, itsImage);
    // Only object 2, a line, remains: one polyline entry and no region entry.
    EXPECT_EQ(ShownIn(second), (Shown{1, 1, 1, 1, 0, 1}));
}

TEST_F(FeedbackTest, ADisplayClosingLeavesNoFeedbackBehind) {
    UInt32 session = AddSession(itsImage);
    auto helper = std::make_unique<XMeasureFeedbackHelper>();
    FakeDisplay& display = Open(itsImage);
    helper->SetFeedbackObjects({0, 2}, session, itsImage);
    // The helper goes first: its renderables and overlays leave the display.
    helper.reset();
    EXPECT_EQ(ShownIn(display), kNothing);
    // A display destroyed while a helper holds feedback in it is left alone.
    XMeasureFeedbackHelper other;
    other.SetFeedbackObjects({0}, session, itsImage);
    // The display is closed while the helper still has feedback in it. The next selection must
    // cope with no known displays.
    XViewManager::GetManager().CloseView(&display);
    other.SetFeedbackObjects({1}, session, itsImage);
    EXPECT_TRUE(other.GetKnownDisplays().empty());
}

TEST_F(FeedbackTest, FeedbackPolyLinesAreThoseOfTheShownLines) {
    UInt32 session = AddSession(itsImage);
    XMeasureFeedbackHelper helper;
    EXPECT_TRUE(helper.GetFeedbackPolyLines().itsPolyLines.empty());
    // Of objects 3, 0 and 2, only the two lines produce polylines. Object 0 gives none.
    helper.SetFeedbackObjects({3, 0, 2}, session, itsImage);
    XMeasureFeedbackHelper::FeedbackPolyLines lines = helper.GetFeedbackPolyLines();
    ASSERT_EQ(lines.itsPolyLines.size(), 2u);
    // The first polyline is object 2's own polyline in the session row (same address), so the
    // order follows the indices, not the selection.
    EXPECT_EQ(lines.itsPolyLines[0], &dynamic_cast<const XLineMeasurementObject*>((*lines.itsSession)->GetRow(2))->GetPolyLine());
    EXPECT_EQ(lines.itsPolyLines[1]->GetNodeCount(), 2u);
}

TEST_F(FeedbackTest, ASampleThatIsNoSessionIsRefused) {
    Open(itsImage);
    XMeasureFeedbackHelper helper;
    // itsOtherImage is passed as the session, but it is not a measurement session, so the call
    // fails with kErrWrongSampleClass and makes no record.
    EXPECT_EQ(ErrorOf([&] { helper.SetFeedbackObjects({0}, itsOtherImage, itsImage); }), kErrWrongSampleClass);
    EXPECT_TRUE(helper.GetRecords().empty());
}

TEST_F(FeedbackTest, TablesHandTheirSelectionAndTheTrackTableItsTracksToTheirHelpers) {
    X3DTrack path;
    path.AddNodeInTimeOrder(X3DPoint(0, 0, 0), 1, X3DPointF(0, 0, 0));
    path.AddNodeInTimeOrder(X3DPoint(1, 0, 0), 2, X3DPointF(1, 0, 0));
    XTrackMeasurementObject track(1, "t", path);
    // The track and region a share tracking ID 9. Region b has 4.
    track.SetValue(9, "Tracking ID");
    XRegionMeasurementObject a(2, "a", X3DRegion(X3DRect(0, 0, 0, 2, 2, 1)));
    XRegionMeasurementObject b(3, "b", X3DRegion(X3DRect(4, 4, 0, 6, 6, 1)));
    a.SetValue(9, "Tracking ID");
    b.SetValue(4, "Tracking ID");
    auto stored = std::make_unique<XDataMeasurementSession>("tracks");
    for (const XMeasurementObject* o : std::initializer_list<const XMeasurementObject*>{&track, &a, &b})
        stored->AddRow(*o);
    // The rows are added in the order track, a, b, so their session indices are 0, 1 and 2.
    UInt32 session = XSampleDB::GetDB().AddSample(std::move(stored), itsImage, -1, XSampleDB::kChildTypeDerived);
    FakeDisplay& display = Open(itsImage);

    WMeasurementsGeneralTable objects;
    WMeasurementsTrackTable tracks;
    objects.SetMeasureCellsOnBind(false);
    tracks.SetMeasureCellsOnBind(false);
    objects.BindSession(session, itsImage);
    tracks.BindSession(session, itsImage);
    // Row 1 of the objects table is b, yet its record key is 2. The table row and the session
    // index differ.
    objects.GetSelector().SelectRow(1);  // b
    EXPECT_EQ(objects.GetFeedbackHelper().GetRecords().size(), 1u);
    EXPECT_TRUE(objects.GetFeedbackHelper().GetRecords().contains(2));

    // Selecting the track replaces the objects table's selection with region a (index 1), the
    // region with the same tracking ID. Region b is dropped.
    tracks.GetSelector().SelectRow(0);  // the track with ID 9: its own feedback, and region a in the objects table's
    EXPECT_TRUE(tracks.GetFeedbackHelper().GetRecords().contains(0));
    ASSERT_EQ(objects.GetFeedbackHelper().GetRecords().size(), 1u);
    EXPECT_TRUE(objects.GetFeedbackHelper().GetRecords().contains(1));
    // One XY overlay for the track and one for region a.
    EXPECT_EQ(display.itsXY.GetOverlays().size(), 2u);
}
