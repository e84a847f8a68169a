// The feedback options dialog, run by a scripted runner: the values it opens
// with, what OK gives back and stores, the slider following "Show objects".
#include "FeedbackFixture.h"

#include "ModuleDialogs.h"
#include "WFeedbackOptionsDialog.h"
#include "XAppMessageCentre.h"
#include "XScriptedDialogRunner.h"
#include "XUserPrefsSaver.h"

using namespace feedback_test;

namespace {
// Counts both kinds of option message together.
struct OptionMessages : XListener {
    int itsCount = 0;
    OptionMessages() { Subscribe(XAppMessageCentre::GetAppMessageCentre()); }
    void HandleMessage(const XMessage& m) override {
        if (dynamic_cast<const XMeasureFeedbackHelper::XFeedbackOptionsChangedMessage*>(&m) ||
            dynamic_cast<const XMeasureFeedbackHelper::XFeedbackObjectOptionsChangedMessage*>(&m))
            ++itsCount;
    }
};

// Installs a scripted runner, so each dialog runs the test's script instead of waiting for a user.
// TearDown uninstalls it before the base fixture tears down.
class FeedbackOptionsDialogTest : public FeedbackTest {
protected:
    void SetUp() override {
        FeedbackTest::SetUp();
        itsRunner = &XScriptedDialogRunner::Install();
    }
    void TearDown() override {
        XDialogRunner::Install(nullptr);
        FeedbackTest::TearDown();
    }
    XScriptedDialogRunner* itsRunner = nullptr;
};
}  // namespace

TEST_F(FeedbackOptionsDialogTest, HalfOpacityOpensAt127AndOkStoresTheChangedValue) {
    // Removing the entry lets the last check show that OK wrote the opacity.
    XUserPrefsSaver().RemoveEntry(XMeasureFeedbackHelper::kPrefsSection, "FeedbackOpacity");
    OptionMessages messages;
    SInt32 opened = -1;
    // The script runs while the dialog is shown. It reads the slider's starting position and then
    // presses OK.
    itsRunner->Script([&](WDialog& d) {
        opened = d.GetPos(kCtlOpacitySlider);
        EXPECT_EQ(d.GetTitle(), "Measurements Feedback");
        d.SimulateClick(kIDOK);
    });
    EXPECT_TRUE(WFeedbackOptionsDialog::RunCommand());
    // The starting opacity 0.5 maps to 0.5 × 255 = 127.5, and the slider shows 127.
    EXPECT_EQ(opened, 127);
    // OK gives back 127 / 255 ≈ 0.498, which differs from 0.5. The opacity therefore changes even
    // though the slider was never moved.
    EXPECT_DOUBLE_EQ(XMeasureFeedbackHelper::GetFeedbackOpacity(), 127.0 / 255.0);
    EXPECT_EQ(messages.itsCount, 1) << "only the opacity changed";
    EXPECT_DOUBLE_EQ(XUserPrefsSaver().ReadDouble(XMeasureFeedbackHelper::kPrefsSection, "FeedbackOpacity", 0),
                     127.0 / 255.0);
}

TEST_F(FeedbackOptionsDialogTest, FullOpacityRoundTripsAndTheBoxesGiveTheFlags) {
    // The arguments are, in order, opacity, show IDs, show objects, show outlines and current
    // timepoint only, as the checks below show.
    WFeedbackOptionsDialog dialog(1.0, true, true, false, true);
    itsRunner->Script([&](WDialog& d) {
        // 1.0 × 255 = 255 exactly, so OK returns exactly 1.0.
        EXPECT_EQ(d.GetPos(kCtlOpacitySlider), 255);
        EXPECT_EQ(d.GetCheck(kCtlShowIDs), 1);
        EXPECT_EQ(d.GetCheck(kCtlShowObjects), 1);
        EXPECT_EQ(d.GetCheck(kCtlShowOutlines), 0);
        EXPECT_EQ(d.GetCheck(kCtlShowCurrentTpOnly), 1);
        d.SimulateCheck(kCtlShowIDs, 0);
        d.SimulateCheck(kCtlShowOutlines, 1);
        d.SimulateClick(kIDOK);
    });
    EXPECT_EQ(dialog.DoModal(), kIDOK);
    EXPECT_EQ(dialog.GetOpacity(), 1.0);
    EXPECT_FALSE(dialog.GetShowIDs());
    EXPECT_TRUE(dialog.GetShowObjects());
    EXPECT_TRUE(dialog.GetShowOutlines());
    EXPECT_TRUE(dialog.GetCurrentTpOnly());
}

TEST_F(FeedbackOptionsDialogTest, TheSliderFollowsShowObjectsAndKeepsItsPosition) {
    // Show objects is false, so the slider opens disabled.
    WFeedbackOptionsDialog dialog(0.2, true, false, true, false);
    itsRunner->Script([&](WDialog& d) {
        EXPECT_FALSE(d.IsItemEnabled(kCtlOpacitySlider));
        // SimulateSlider returns false when the slider is disabled, and the position stays put.
        EXPECT_FALSE(d.SimulateSlider(kCtlOpacitySlider, 200)) << "a disabled slider moved";
        d.SimulateClick(kCtlShowObjects);
        EXPECT_TRUE(d.IsItemEnabled(kCtlOpacitySlider));
        // Enabled now, so the slider moves to 200. It keeps that position after being disabled
        // again.
        d.SimulateSlider(kCtlOpacitySlider, 200);
        d.SimulateClick(kCtlShowObjects);
        EXPECT_FALSE(d.IsItemEnabled(kCtlOpacitySlider));
        d.SimulateClick(kIDOK);
    });
    dialog.DoModal();
    EXPECT_FALSE(dialog.GetShowObjects());
    // The opacity comes from the slider even while it is disabled: 200 / 255.
    EXPECT_DOUBLE_EQ(dialog.GetOpacity(), 200.0 / 255.0) << "read from the disabled slider";
}

TEST_F(FeedbackOptionsDialogTest, CancelChangesNothing) {
    XUserPrefsSaver().RemoveEntry(XMeasureFeedbackHelper::kPrefsSection, "ShowIDs");
    OptionMessages messages;
    itsRunner->Script([&](WDialog& d) {
        d.SimulateCheck(kCtlShowIDs, 0);
        d.SimulateSlider(kCtlOpacitySlider, 10);
        d.SimulateClick(kIDCANCEL);
    });
    // Cancel makes RunCommand return false and leaves opacity at its starting 0.5, with no message
    // and no stored entry.
    EXPECT_FALSE(WFeedbackOptionsDialog::RunCommand());
    EXPECT_TRUE(XMeasureFeedbackHelper::GetShowIDs());
    EXPECT_EQ(XMeasureFeedbackHelper::GetFeedbackOpacity(), 0.5);
    EXPECT_EQ(messages.itsCount, 0);
    EXPECT_FALSE(XUserPrefsSaver().EntryExists(XMeasureFeedbackHelper::kPrefsSection, "ShowIDs"));
}

TEST_F(FeedbackOptionsDialogTest, OkSetsTheChangedOptionsAndTheHelpersFollow) {
    UInt32 session = AddSession(itsImage);
    FakeDisplay& display = Open(itsImage);
    XMeasureFeedbackHelper helper;
    helper.SetFeedbackObjects({0}, session, itsImage);
    itsRunner->Script([&](WDialog& d) {
        // The click toggles Show objects from on to off.
        d.SimulateClick(kCtlShowObjects);  // off
        d.SimulateCheck(kCtlShowCurrentTpOnly, 1);
        d.SimulateClick(kIDOK);
    });
    EXPECT_TRUE(WFeedbackOptionsDialog::RunCommand());
    EXPECT_FALSE(XMeasureFeedbackHelper::GetShowObjects());
    EXPECT_TRUE(XMeasureFeedbackHelper::GetShowCurrentTpOnly());
    // Object 0 is at timepoint 3 and the display at 1: it is no longer shown.
    EXPECT_TRUE(display.itsXY.GetOverlays().empty());
    EXPECT_TRUE(display.itsRenderer.GetRegionFeedback().empty());
}
