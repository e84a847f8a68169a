// The image view's window with the measurements view of the same image:
// a click on an object selects its row, Ctrl-click adds, the selection is
// drawn in the panes, a double-click on a row goes to the object.
#include "DesktopFixture.h"

#include "QtImageViewWidget.h"
#include "QtTableWidget.h"
#include "XDesktopApplication.h"
#include "XImageView.h"

using namespace desktop_test;

namespace {
// Adds a session of two regions under the fixture's folder and routes the image view's voxel
// clicks and the table's row double-clicks to the application. Both handlers capture this, so
// TearDown must clear them before the fixture goes away.
class ImageViewWindowTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        QtImageViewWidget::RegisterFactory();
        // Two regions: A at (0, 0)-(2, 2), B at (2, 2)-(4, 4).
        auto session = std::make_unique<XDataMeasurementSession>("Two");
        session->AddRow(XRegionMeasurementObject(1, "A", X3DRegion(X3DRect(0, 0, 0, 2, 2, 1))));
        session->AddRow(XRegionMeasurementObject(2, "B", X3DRegion(X3DRect(2, 2, 0, 4, 4, 1))));
        XSampleDB::GetDB().AddSample(std::move(session), itsFolder, -1, XSampleDB::kChildTypeDerived);
        QtImageViewWidget::SetVoxelClickHandler([this](XImageView& view, const X3DPoint& voxel, bool add) {
            XDesktopApplication::SelectObjectAt(*itsWindow, view, voxel, add);
        });
        QtTableWidget::SetRowDoubleClickHandler([this](WHeaderTableWnd& table, SInt32 row) {
            XDesktopApplication::GoToObject(*itsWindow, table, row);
        });
    }
    void TearDown() override {
        // The handlers are static and hold a lambda that captures this, so they are cleared before
        // the base teardown. This keeps a later test from calling into a destroyed fixture.
        QtImageViewWidget::SetVoxelClickHandler(nullptr);
        QtTableWidget::SetRowDoubleClickHandler(nullptr);
        DesktopTest::TearDown();
    }

    // Clicks the centre of a voxel in the XY pane.
    static void ClickVoxel(QWidget& pane, XImagePane& model, const X3DPoint& voxel, Qt::KeyboardModifiers keys = {}) {
        pane.repaint();  // lays the pane out
        // The canvas point of the voxel's centre is truncated to whole pixels for the simulated
        // click.
        const XPointF at = model.VoxelCentreToCanvas(voxel);
        QTest::mouseClick(&pane, Qt::LeftButton, keys, QPoint(int(at.x), int(at.y)));
    }
};
}  // namespace

TEST_F(ImageViewWindowTest, ClickingAnObjectSelectsItsRowAndTheSelectionIsDrawn) {
    WMeasurementsView& view = OpenView();
    XImageView* image = XDesktopApplication::OpenImageView(*itsWindow, itsImage);
    ASSERT_NE(image, nullptr);
    QApplication::processEvents();
    auto* widget = dynamic_cast<QtImageViewWidget*>(itsWindow->GetActiveViewWidget());
    ASSERT_NE(widget, nullptr);
    auto* pane = widget->findChild<QWidget*>(QStringLiteral("paneXY"));
    ASSERT_NE(pane, nullptr);

    // Voxel (3, 3, 0) lies only in B, which spans 2 to 4, so the selection is row 1. Rows are
    // 0-based, in the order the regions were added.
    ClickVoxel(*pane, *image->GetXYPane(), {3, 3, 0});
    EXPECT_EQ(image->GetCursor(), X3DPoint(3, 3, 0));
    EXPECT_EQ(view.GetCurrentTable()->GetSelectedObjects(), (std::vector<UInt32>{1}));
    EXPECT_EQ(image->GetXYPane()->GetOverlays().size(), 1u) << "the selected object is drawn";

    // Voxel (0, 1, 0) lies in A, so the Ctrl-click adds row 0 to the existing row 1, giving {0,
    // 1}.
    ClickVoxel(*pane, *image->GetXYPane(), {0, 1, 0}, Qt::ControlModifier);
    EXPECT_EQ(view.GetCurrentTable()->GetSelectedObjects(), (std::vector<UInt32>{0, 1}));
    EXPECT_EQ(image->GetXYPane()->GetOverlays().size(), 2u);
    // The feedback root holds one child per selected object, matching the two overlays.
    EXPECT_EQ(image->GetFeedbackRoot()->GetChildren().size(), 2u);
}

TEST_F(ImageViewWindowTest, DoubleClickingARowGoesToTheObject) {
    OpenView();
    QtTableWidget& table = Table();
    // Cell (1, 1) is on row 1, which is region B. No image view is open yet, so the double-click
    // has to open one.
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, table.CellCentre(1, 1));  // B
    QApplication::processEvents();
    auto* widget = dynamic_cast<QtImageViewWidget*>(itsWindow->GetActiveViewWidget());
    ASSERT_NE(widget, nullptr) << "the image view was not opened";
    // (3, 3, 0) is the midpoint of B's 2 to 4 span in x and y.
    EXPECT_EQ(widget->GetView().GetCursor(), X3DPoint(3, 3, 0));
}
