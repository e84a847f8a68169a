// The measurements view's dialog commands as Qt dialogs on the offscreen
// platform: each command opens its dialog built from its template, and its
// OK changes what it should.
#include <QComboBox>
#include <algorithm>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdlib>
#include <sys/wait.h>

#include "DesktopFixture.h"
#include "QtFailureReport.h"
#include "ViewDialogs.h"

using namespace desktop_test;

namespace {

// Looks up a dialog control by the object name "control" followed by its numeric ID. It yields
// null when no child of that type has the name.
template <class Widget>
Widget* Control(QWidget* dialog, SInt32 id) {
    return dialog->findChild<Widget*>(QStringLiteral("control%1").arg(id));
}

// Collects every failure report into itsReported instead of showing it. The previous sink is
// restored in TearDown, so later tests report as before.
class ViewDialogsDesktopTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        itsPreviousSink = QtFailureReport::Install([this](QWidget*, const QString& text) { itsReported += text; });
    }
    void TearDown() override {
        QtFailureReport::Install(itsPreviousSink);
        DesktopTest::TearDown();
    }

    // Runs a command of the window; `act` runs in the modal dialog it opens.
    // Answers whether a dialog with the title opened.
    bool RunWithDialog(UInt32 command, const QString& title, const std::function<void(QWidget*)>& act) {
        bool seen = false;
        // A zero-delay timer fires only once an event loop runs. Here that is the modal dialog's
        // loop inside RunCommand, so act runs while the dialog is open. seen is captured by
        // reference and read after RunCommand returns.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            // With no modal widget, act is skipped and the call answers false.
            if (!dialog) return;
            seen = dialog->windowTitle() == title;
            act(dialog);
        });
        itsWindow->UpdateActions();
        itsWindow->RunCommand(command);
        return seen;
    }

    QString itsReported;
    QtFailureReport::Sink itsPreviousSink;
};

}  // namespace

TEST_F(ViewDialogsDesktopTest, ColumnsHidesTheUncheckedColumn) {
    AddSession("S", 2);
    WMeasurementsView& view = OpenView();
    EXPECT_TRUE(RunWithDialog(kCmdColumns, QStringLiteral("Hide / Show Columns"), [](QWidget* dialog) {
        auto* list = Control<QListWidget>(dialog, kCtlColumnList);
        ASSERT_NE(list, nullptr);
        // Four columns are listed here. After Voxel Count is hidden, the three left are Color, ID
        // and Name.
        ASSERT_EQ(list->count(), 4);
        // Rows follow the user's column layout, which other tests may have rearranged.
        const QList<QListWidgetItem*> found = list->findItems(QStringLiteral("Voxel Count"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found[0]->checkState(), Qt::Checked);
        found[0]->setCheckState(Qt::Unchecked);
        QTest::mouseClick(Control<QPushButton>(dialog, kIDOK), Qt::LeftButton);
    }));
    const WMeasurementsSessionTable& table = *view.GetCurrentTable();
    std::vector<std::string> headings;
    for (SInt32 c = 0; c < table.GetColumnCount(); ++c) headings.push_back(table.GetColumnHeading(c));
    // Headings are sorted so the check does not depend on the column order.
    std::sort(headings.begin(), headings.end());
    EXPECT_EQ(headings, (std::vector<std::string>{"Color", "ID", "Name"}));
    EXPECT_TRUE(itsReported.isEmpty()) << itsReported.toStdString();
}

TEST_F(ViewDialogsDesktopTest, ChangeObjectColorsGivesTheSelectionRainbowColours) {
    const UInt32 session = AddSession("S", 3);
    WMeasurementsView& view = OpenView();
    // Selects rows 2 and 0 of the three. Row 1 stays unselected, so only the selected rows are
    // checked afterwards.
    view.GetObjectsTable().SelectObjects({2, 0});
    EXPECT_TRUE(RunWithDialog(kCmdChangeColours, QStringLiteral("Change color of selected objects"), [](QWidget* dialog) {
        auto* rainbow = Control<QRadioButton>(dialog, kCtlRainbowColours);
        auto* colour = Control<QPushButton>(dialog, kCtlColourButton);
        ASSERT_NE(rainbow, nullptr);
        ASSERT_NE(colour, nullptr);
        // Choosing Custom enables the colour button and choosing Rainbow disables it again. This
        // checks that the radio buttons drive the button's enabled state.
        QTest::mouseClick(Control<QRadioButton>(dialog, kCtlCustomColour), Qt::LeftButton);
        EXPECT_TRUE(colour->isEnabled());
        QTest::mouseClick(rainbow, Qt::LeftButton);
        EXPECT_TRUE(rainbow->isChecked());
        EXPECT_FALSE(colour->isEnabled());
        QTest::mouseClick(Control<QPushButton>(dialog, kIDOK), Qt::LeftButton);
    }));
    XDBGetSample<XDataMeasurementSession> changed(session);
    // The expected colour is built from opaque black through the same wavelength conversion, so no
    // literal green values are needed.
    XARGB32Colour green(255, 0, 0, 0);
    green.SetWavelength(550);
    // Row 0 gets opaque red (ARGB 255, 255, 0, 0) and row 2 the 550 colour.
    EXPECT_EQ(changed->GetRow(0)->GetColour(), XARGB32Colour(255, 255, 0, 0));
    EXPECT_EQ(changed->GetRow(2)->GetColour(), green);
    EXPECT_EQ(XSampleDB::GetDB().GetUndoName(), "Change Object Colors");
}

TEST_F(ViewDialogsDesktopTest, SessionArithmeticShowsTheDescriptionAndCalculates) {
    // The comma operator just adds two sessions, A and B, each with two rows.
    AddSession("A", 2), AddSession("B", 2);
    WMeasurementsView& view = OpenView();
    EXPECT_TRUE(RunWithDialog(kCmdSessionArithmetic, QStringLiteral("Measurement Session Arithmetic"), [](QWidget* dialog) {
        auto* one = Control<QComboBox>(dialog, kCtlArithmeticSessionOne);
        auto* operation = Control<QComboBox>(dialog, kCtlArithmeticOperation);
        auto* description = Control<QPlainTextEdit>(dialog, kCtlArithmeticDescription);
        ASSERT_NE(one, nullptr);
        ASSERT_NE(operation, nullptr);
        ASSERT_NE(description, nullptr);
        EXPECT_TRUE(description->isReadOnly());
        EXPECT_EQ(one->count(), 2);
        EXPECT_EQ(operation->currentText(), QStringLiteral("Merge sessions"));
        EXPECT_TRUE(description->toPlainText().startsWith(QStringLiteral("\nMerge Sessions\n\n")))
            << description->toPlainText().toStdString();
        EXPECT_TRUE(description->toPlainText().contains(QStringLiteral("\"A\" merged with \"B\"")));
        // Choosing another operator rewrites the description.
        operation->setCurrentIndex(3);
        // QComboBox::setCurrentIndex does not emit activated, which fires only on user choice. The
        // signal is emitted by hand so the dialog rewrites its description.
        emit operation->activated(3);
        EXPECT_TRUE(description->toPlainText().startsWith(QStringLiteral("\nSubtract Sessions\n")));
        // Index 0 is set back to Merge before OK, so the result checked below is the merged
        // session.
        operation->setCurrentIndex(0);
        emit operation->activated(0);
        QTest::mouseClick(Control<QPushButton>(dialog, kIDOK), Qt::LeftButton);
    }));
    // The merge adds a third session after A and B, named from the two inputs.
    ASSERT_EQ(view.GetSessionIDs().size(), 3u);
    EXPECT_EQ(XSampleDB::GetDB().GetSampleName(view.GetSessionIDs()[2]), "\"A\" merged with \"B\"");
    EXPECT_TRUE(itsReported.isEmpty()) << itsReported.toStdString();
}

TEST_F(ViewDialogsDesktopTest, JoinObjectsAddsTheJoinedObject) {
    const UInt32 session = AddSession("S", 3);
    WMeasurementsView& view = OpenView();
    view.GetObjectsTable().SelectObjects({0, 2});
    itsWindow->UpdateActions();
    // Join Objects runs without a dialog. Joining rows 0 and 2 keeps the originals and appends one
    // row, so three rows become four.
    EXPECT_TRUE(itsWindow->RunCommand(kCmdJoinObjects));
    XDBGetSample<XDataMeasurementSession> joined(session);
    ASSERT_EQ(joined->GetRowCount(), 4u);
    EXPECT_EQ(joined->GetRow(3)->GetName(), "Joined Region 1");
}

TEST_F(ViewDialogsDesktopTest, ScreenshotsShowACommandsDialogAndChangeNothing) {
    AddSession("A", 2), AddSession("B", 2);
    const std::filesystem::path library = XSampleDB::GetDB().GetPath();
    const XString lastStep = XSampleDB::GetDB().GetUndoName();
    // The library is closed while child processes use its file, then reopened at the end for the
    // checks.
    XSampleDB::CloseDefault();
    auto run = [&](const std::string& arguments) {
        // env -u removes QT_QPA_PLATFORM so the child does not inherit the test's platform
        // setting. Its stderr goes to err.txt, which is printed when an assertion fails.
        const std::string command = "env -u QT_QPA_PLATFORM " LM_BIN_DIR "/legacy-measurements-desktop --library '" +
                                    library.string() + "' --show A --size 900x600 " + arguments + " 2>" +
                                    (itsDir / "err.txt").string();
        const int status = std::system(command.c_str());
        // Gives the child's exit code, or -1 when it did not exit normally, such as when killed by
        // a signal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::filesystem::path plain = itsDir / "plain.png", dialog = itsDir / "dialog.png";
    ASSERT_EQ(run("--screenshot '" + plain.string() + "'"), 0) << ReadFile(itsDir / "err.txt");
    ASSERT_EQ(run("--dialog 'Session Ar&ithmetic...' --screenshot '" + dialog.string() + "'"), 0)
        << ReadFile(itsDir / "err.txt");
    const QImage plainImage(QString::fromStdString(plain.string())), dialogImage(QString::fromStdString(dialog.string()));
    EXPECT_EQ(dialogImage.size(), QSize(900, 600));
    // The screenshot with the dialog must differ from the plain one taken at the same 900x600
    // size.
    EXPECT_NE(plainImage, dialogImage);
    // An unknown command name makes the program exit with 1 and name the command on stderr.
    EXPECT_EQ(run("--dialog 'Nothing Like It' --screenshot x.png"), 1);
    EXPECT_NE(ReadFile(itsDir / "err.txt").find("no command \"Nothing Like It\""), std::string::npos)
        << ReadFile(itsDir / "err.txt");

    // The dialog was cancelled: still two sessions and no new undo step.
    XSampleDB::OpenDefault(library);
    EXPECT_EQ(XDataMeasurementSession::GetSessionIDs(itsImage).size(), 2u);
    EXPECT_EQ(XSampleDB::GetDB().GetUndoName(), lastStep);
}
