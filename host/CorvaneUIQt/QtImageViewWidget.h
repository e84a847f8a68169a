#pragma once
// The window of an image view: XY, XZ and YZ panes through the view's cursor
// (click to move it, wheel to zoom, drag to pan, a slider per plane), the 3D
// pane (drag to rotate, wheel to zoom) with the volume's maximum-intensity
// projection and the feedback root (a note instead where the platform has
// no GL), and a timepoint slider. Channels are
// drawn in their colours with automatic contrast from their intensities.
#include <QWidget>
#include <functional>
#include <map>

#include "X3DPoint.h"

class QLabel;
class QSlider;
class XImageView;
class QtImagePaneWidget;
class QtScenePaneWidget;

class QtImageViewWidget : public QWidget {
public:
    // Called when the user clicks a voxel in a 2D pane (`add`: Ctrl held).
    using VoxelClickHandler = std::function<void(XImageView& view, const X3DPoint& voxel, bool add)>;
    static void SetVoxelClickHandler(VoxelClickHandler handler);

    QtImageViewWidget(XImageView& view, QWidget* parent = nullptr);
    ~QtImageViewWidget() override;

    XImageView& GetView() const { return itsView; }
    // Registers the widget as the window of every XImageView (once).
    static void RegisterFactory();

    // The colour of a channel (0-based) and its display range (automatic from the
    // volume's intensities until set).
    static UInt32 GetChannelColour(UInt32 channel);
    void SetChannelRange(UInt32 channel, double low, double high);
    std::pair<double, double> GetChannelRange(UInt32 channel);

    // Moves the cursor and the timepoint sliders to follow the view.
    void SyncControls();
    void VoxelClicked(const X3DPoint& voxel, bool add);

private:
    XImageView& itsView;
    QtImagePaneWidget* itsPanes[3] = {};
    QtScenePaneWidget* itsScene = nullptr;
    QSlider* itsTimepoint = nullptr;
    QLabel* itsTimepointLabel = nullptr;
    std::map<UInt32, std::pair<double, double>> itsRanges;  // per channel, for the current timepoint
    UInt32 itsRangesTimepoint = 0;
};
