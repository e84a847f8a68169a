/*
 * Builds an image view's window: three pane widgets and, when GL contexts can be made, a scene
 * widget in a 2 x 2 grid, plus a timepoint slider and a channel legend. The view's and panes'
 * refresh callbacks are bound to widget updates and cleared again in the destructor, so the view
 * never calls into destroyed widgets. Channel display ranges are computed lazily from the volumes
 * and cached per timepoint; ComposeChannels reads them. A voxel click moves the cursor and then
 * reaches one handler shared by every instance.
 */
#include "QtImageViewWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QOpenGLContext>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "QtImagePaneWidget.h"
#include "QtScenePaneWidget.h"
#include "QtViewWidgets.h"
#include "XImageView.h"

namespace {
// Whether the platform gives GL contexts (the offscreen platform does not).
bool CanMakeGLContext() {
    // The probe runs once per process and its result is reused.
    static const bool ourCan = [] {
        QOpenGLContext context;
        return context.create();
    }();
    return ourCan;
}

QtImageViewWidget::VoxelClickHandler& ClickHandler() {
    static QtImageViewWidget::VoxelClickHandler ourHandler;
    return ourHandler;
}
}  // namespace

void QtImageViewWidget::SetVoxelClickHandler(VoxelClickHandler handler) { ClickHandler() = std::move(handler); }

void QtImageViewWidget::RegisterFactory() {
    // The flag makes repeated calls register only one factory.
    static bool ourRegistered = false;
    if (ourRegistered) return;
    ourRegistered = true;
    QtViewWidgets::Register([](XView& view, QWidget* parent) -> QWidget* {
        auto* image = dynamic_cast<XImageView*>(&view);
        // The factory returns null for a view that is not an XImageView.
        return image ? new QtImageViewWidget(*image, parent) : nullptr;
    });
}

UInt32 QtImageViewWidget::GetChannelColour(UInt32 channel) {
    static const UInt32 kColours[] = {0xFF4080FF, 0xFF40FF40, 0xFFFF40FF, 0xFFFFFF40, 0xFF40FFFF, 0xFFFF8040};
    // Channel indices wrap modulo 6, so channel 6 reuses channel 0's colour.
    return kColours[channel % 6];
}

QtImageViewWidget::QtImageViewWidget(XImageView& view, QWidget* parent) : QWidget(parent), itsView(view) {
    auto* grid = new QGridLayout;
    XImagePane* panes[3] = {view.GetXYPane(), view.GetYZPane(), view.GetXZPane()};
    // The positions are (row, column): XY at top left, YZ at top right and XZ at bottom left,
    // leaving bottom right for the scene or the note.
    const QPoint places[3] = {{0, 0}, {0, 1}, {1, 0}};
    for (int i = 0; i < 3; ++i) {
        itsPanes[i] = new QtImagePaneWidget(*this, *panes[i], this);
        grid->addWidget(itsPanes[i], places[i].x(), places[i].y());
        panes[i]->SetRefreshHandler([pane = itsPanes[i]](bool) { pane->update(); });
    }
    if (CanMakeGLContext()) {
        itsScene = new QtScenePaneWidget(*this, this);
        grid->addWidget(itsScene, 1, 1);
        view.GetFeedbackRoot()->SetSceneRefresher([scene = itsScene](bool) { scene->update(); });
    } else {
        auto* none = new QLabel(QStringLiteral("The 3D pane needs OpenGL, which this display does not offer."), this);
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        grid->addWidget(none, 1, 1);
    }

    itsTimepoint = new QSlider(Qt::Horizontal, this);
    itsTimepoint->setObjectName(QStringLiteral("timepoint"));
    itsTimepointLabel = new QLabel(this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Timepoint"), this));
    bottom->addWidget(itsTimepoint, 1);
    bottom->addWidget(itsTimepointLabel);
    QString channels;
    for (UInt32 c = 0; c < view.GetChannelCount(); ++c)
        channels += QStringLiteral("  <span style='color:#%1'>&#9632;</span> %2")
                        .arg(GetChannelColour(c) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                        .arg(QString::fromStdString(view.GetChannelName(c + 1).ToUTF8()));
    bottom->addWidget(new QLabel(channels, this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(bottom);
    QObject::connect(itsTimepoint, &QSlider::valueChanged, this, [this](int value) {
        itsView.SetCurrentTimepoint(UInt32(value));
        // After the view's timepoint changes, SyncControls refreshes the label and every pane.
        SyncControls();
    });
    view.SetRedrawHandler([this](bool) {
        for (QtImagePaneWidget* pane : itsPanes) pane->update();
        if (itsScene) itsScene->update();
    });
    SyncControls();
}

QtImageViewWidget::~QtImageViewWidget() {
    // These handlers capture this widget or its children, so they must be cleared before
    // destruction.
    for (XImagePane* pane : {itsView.GetXYPane(), itsView.GetXZPane(), itsView.GetYZPane()}) pane->SetRefreshHandler(nullptr);
    itsView.GetFeedbackRoot()->SetSceneRefresher(nullptr);
    itsView.SetRedrawHandler(nullptr);
}

void QtImageViewWidget::SyncControls() {
    // Without the blocker, setValue would re-enter the valueChanged handler.
    const QSignalBlocker block(itsTimepoint);
    // The range is at least 1 to 1, even when the view has no timepoints.
    itsTimepoint->setRange(1, int(std::max<UInt32>(itsView.GetTimepointCount(), 1)));
    itsTimepoint->setValue(int(itsView.GetCurrentTimepoint()));
    itsTimepointLabel->setText(QStringLiteral("%1 / %2").arg(itsView.GetCurrentTimepoint()).arg(itsView.GetTimepointCount()));
    for (QtImagePaneWidget* pane : itsPanes) pane->update();
    if (!itsScene) return;
    itsScene->InvalidateProjection();
    itsScene->update();
}

void QtImageViewWidget::SetChannelRange(UInt32 channel, double low, double high) {
    // High is kept above low so ComposeChannels never divides by zero; for example, (5, 5) is
    // stored as (5, 5 + 1e-9).
    itsRanges[channel] = {low, std::max(high, low + 1e-9)};
    SyncControls();
}

std::pair<double, double> QtImageViewWidget::GetChannelRange(UInt32 channel) {
    // A timepoint change clears every cached range, including ranges set through SetChannelRange.
    if (itsRangesTimepoint != itsView.GetCurrentTimepoint()) {
        itsRanges.clear();
        itsRangesTimepoint = itsView.GetCurrentTimepoint();
    }
    auto found = itsRanges.find(channel);
    if (found != itsRanges.end()) return found->second;
    // Automatic contrast: the intensities of every other voxel along x and y.
    double low = 0, high = 1;
    // Without a volume the range stays 0 to 1.
    if (std::unique_ptr<XVolume> volume = itsView.GetVolume(itsView.GetCurrentTimepoint(), channel + 1)) {
        const X3DRect b = volume->GetBounds();
        // Low and high are seeded from the first voxel and then widened over every second x and y
        // on every z slice. For example, 512 x 512 x 10 voxels take 256 x 256 x 10 samples.
        low = high = volume->GetValue(b.itsLeft, b.itsTop, b.itsFront);
        for (SInt32 z = b.itsFront; z < b.itsBack; ++z)
            for (SInt32 y = b.itsTop; y < b.itsBottom; y += 2)
                for (SInt32 x = b.itsLeft; x < b.itsRight; x += 2) {
                    const double v = volume->GetValue(x, y, z);
                    low = std::min(low, v), high = std::max(high, v);
                }
    }
    return itsRanges[channel] = {low, std::max(high, low + 1e-9)};
}

void QtImageViewWidget::VoxelClicked(const X3DPoint& voxel, bool add) {
    // The cursor moves first, so the handler sees the new position.
    itsView.SetCursor(voxel);
    if (ClickHandler()) ClickHandler()(itsView, voxel, add);
}
