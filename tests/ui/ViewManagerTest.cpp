/*
 * Tests the view manager: choosing among view strategies by the fit each reports for a sample,
 * opening views with an initial sample change and activation, keeping the top view as views close,
 * and announcing openings and closings through the application message centre with the view as
 * speaker. Test views also offer a measurement selection with a fixed session, so listeners can
 * find that protocol from a message's speaker.
 */
#include <gtest/gtest.h>

#include "XAppMessageCentre.h"
#include "XMemntSelectionProtocol.h"
#include "XMessageViewClosing.h"
#include "XMessageViewOpening.h"
#include "XViewManager.h"

namespace {

// A view that offers a measurement selection, as the measurements view does.
class SelectionView : public XView, public XMemntSelectionProtocol {
public:
    // Records each flags value it is given, so the test can check that opening sends exactly one
    // change with all flags.
    void SampleChanged(UInt32 flags) override { itsChanges.push_back(flags); }
    void ViewActivatedSelf() override { ++itsActivations; }
    // Fixed answers, so a listener can tell from session 17 that it found this view's selection
    // protocol.
    void GetSelectedObjects(std::vector<UInt32>& indices) const override { indices = {2, 0}; }
    UInt32 GetSessionID() const override { return 17; }
    XMeasureFeedbackHelper* GetMeasurementSelection() const override { return nullptr; }
    std::vector<UInt32> itsChanges;
    int itsActivations = 0;
};

class EvenSampleStrategy : public XViewStrategy {
public:
    explicit EvenSampleStrategy(UInt32 fit) : itsFit(fit) {}
    // Only even sample IDs fit, with the score given at construction; odd IDs get 0, which the
    // manager treats as no fit.
    UInt32 CanViewSample(UInt32 sampleID) const override { return sampleID % 2 == 0 ? itsFit : 0; }
    std::unique_ptr<XView> CreateView() override { return std::make_unique<SelectionView>(); }
    UInt32 itsFit;
};

// Follows views as the feedback does: selection protocols found through the message's speaker.
class ViewFollower : public XListener {
public:
    void HandleMessage(const XMessage& message) override {
        // The speaker is the view, so a view that also offers the selection protocol is found by
        // casting it.
        auto* protocol = dynamic_cast<XMemntSelectionProtocol*>(message.GetSpeaker());
        if (dynamic_cast<const XMessageViewOpening*>(&message)) itsEvents.push_back(protocol ? "open 17" : "open");
        if (dynamic_cast<const XMessageViewClosing*>(&message)) itsEvents.push_back(protocol ? "close 17" : "close");
        if (protocol) itsSessions.push_back(protocol->GetSessionID());
    }
    std::vector<std::string> itsEvents;
    std::vector<UInt32> itsSessions;
};

}  // namespace

TEST(ViewManager, OpensWithTheBestStrategyAndAnnouncesViews) {
    XViewManager& manager = XViewManager::GetManager();
    ViewFollower follower;
    follower.Subscribe(XAppMessageCentre::GetAppMessageCentre());
    size_t before = manager.GetViewStrategies().size();
    manager.AddViewStrategy(std::make_unique<EvenSampleStrategy>(10));
    manager.AddViewStrategy(std::make_unique<EvenSampleStrategy>(160));
    ASSERT_EQ(manager.GetViewStrategies().size(), before + 2);
    // With fits of 10 and 160 for sample 4, the strategy added last wins.
    EXPECT_EQ(manager.FindBestStrategy(4), manager.GetViewStrategies().back().get());
    EXPECT_EQ(manager.FindBestStrategy(3), nullptr);
    // No strategy fits an odd sample, so no view opens.
    EXPECT_EQ(manager.OpenView(3), nullptr);

    XView* first = manager.OpenView(4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSampleID(), 4u);
    auto* shown = dynamic_cast<SelectionView*>(first);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->itsChanges, std::vector<UInt32>{XView::kAllFlags});
    EXPECT_EQ(shown->itsActivations, 1);
    XView* second = manager.OpenView(6);
    // The most recently opened view is on top; closing it uncovers the one opened before.
    EXPECT_EQ(manager.GetTopView(), second);
    manager.CloseView(second);
    EXPECT_EQ(manager.GetTopView(), first);
    manager.CloseView(first);
    EXPECT_EQ(manager.GetTopView(), nullptr);
    // Both views spoke as themselves, so every opening and closing carried the selection protocol.
    EXPECT_EQ(follower.itsEvents, (std::vector<std::string>{"open 17", "open 17", "close 17", "close 17"}));

    // Removing a strategy hands back the removed one, and the count returns to where it started.
    EXPECT_NE(manager.RemoveViewStrategy(manager.GetViewStrategies().back().get()), nullptr);
    EXPECT_NE(manager.RemoveViewStrategy(manager.GetViewStrategies().back().get()), nullptr);
    EXPECT_EQ(manager.GetViewStrategies().size(), before);
    // Removing null finds nothing and returns null.
    EXPECT_EQ(manager.RemoveViewStrategy(nullptr), nullptr);
}
