// The progress dialog: shown only after the show-delay (on a test clock), and
// its Cancel stops the work with the library left byte for byte as it was.
#include <QProgressDialog>
#include <QTimer>

#include "DesktopFixture.h"
#include "QtFailureReport.h"
#include "QtProgressDisplay.h"
#include "XCommandIDs.h"
#include "XException.h"
#include "XProgress.h"

using namespace desktop_test;

namespace {
// A clock the test moves by hand.
struct TestClock {
    std::chrono::steady_clock::time_point itsNow = std::chrono::steady_clock::now();
    TestClock() {
        XProgress::SetClock([this] { return itsNow; });
    }
    ~TestClock() { XProgress::SetClock(nullptr); }
    void Advance(int milliseconds) { itsNow += std::chrono::milliseconds(milliseconds); }
};
}  // namespace

TEST_F(DesktopTest, TheProgressDialogAppearsOnlyAfterItsShowDelay) {
    TestClock clock;
    QtProgressDisplay display;
    XProgress::SetDisplay(&display);
    {
        XProgress progress(10, 1, 2000, false);
        progress.SetMessage("Working...");
        clock.Advance(1999);
        progress.Increment();
        EXPECT_EQ(display.GetDialog(), nullptr);
        clock.Advance(1);
        progress.Increment();
        ASSERT_NE(display.GetDialog(), nullptr);
        EXPECT_TRUE(display.GetDialog()->isVisible());
        EXPECT_EQ(display.GetDialog()->labelText(), QStringLiteral("Working..."));
        EXPECT_EQ(display.GetDialog()->value(), 200);  // 2 of 10, in thousandths
    }
    EXPECT_FALSE(display.GetDialog()->isVisible());  // the work ended
    {
        // Work that ends inside its delay never shows the dialog.
        XProgress quick(1, 1, 2000, false);
        clock.Advance(500);
        quick.Increment();
        EXPECT_FALSE(display.GetDialog()->isVisible());
    }
    XProgress::SetDisplay(nullptr);
}

TEST_F(DesktopTest, CancelInTheProgressDialogLeavesTheLibraryUnchanged) {
    AddSession("Many", 50);
    WMeasurementsView& view = OpenView();
    const std::filesystem::path library = XSampleDB::GetDB().GetPath();
    const std::string before = ReadFile(library);
    TestClock clock;
    itsWindow->RunCommand(kCmdEditSelectAll);
    // Long work: the clock passes the delay as soon as the work steps.
    XProgress::SetClock([&] { return clock.itsNow += std::chrono::milliseconds(2500); });
    bool cancelled = false;
    QTimer::singleShot(0, [&] {
        QProgressDialog* dialog = itsWindow->GetProgressDisplay().GetDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->cancel();
        cancelled = true;
    });
    QString reported;
    auto previous = QtFailureReport::Install([&](QWidget*, const QString& text) { reported = text; });
    itsWindow->RunCommand(kCmdEditClear);
    QtFailureReport::Install(previous);
    XProgress::SetClock(nullptr);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(reported.isEmpty()) << reported.toStdString();  // a cancel is no failure
    EXPECT_EQ(view.GetCurrentTable()->GetRowCount(), 50);
    EXPECT_FALSE(XSampleDB::GetDB().CanUndo() && XSampleDB::GetDB().GetUndoName() == "Delete Measurements");
    EXPECT_TRUE(ReadFile(library) == before);
    // The next command is not stopped by the earlier Cancel.
    EXPECT_TRUE(itsWindow->RunCommand(kCmdEditClear));
    EXPECT_EQ(view.GetCurrentTable()->GetRowCount(), 0);
}
