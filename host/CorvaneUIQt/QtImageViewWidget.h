#pragma once
// The window of an image view: XY, XZ and YZ panes through the view's cursor
// (click to move it, wheel to zoom, drag to pan, a slider per plane), the 3D
// pane (drag to rotate, wheel to zoom) with the volume's maximum-intensity
// projection and the feedback root (a note instead where the platform has
// no GL), and a timepoint slider. Channels are
// drawn in their colours with automatic contrast from their intensities.
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "X3DPoint.h"
#include "XImageView.h"
#include "XVolume.h"

class QLabel;
class QSlider;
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
    // The channels of the current timepoint composed into one width x height
    // picture: `sample(volume, x, y)` gives a channel's value at a pixel,
    // which adds the channel's colour in proportion to where the value lies
    // in the channel's display range.
    template <typename Sample>
    QImage ComposeChannels(int width, int height, Sample sample);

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

template <typename Sample>
QImage QtImageViewWidget::ComposeChannels(int width, int height, Sample sample) {
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(Qt::black);
    if (width <= 0 || height <= 0) return image;
    std::vector<float> sum(size_t(width) * size_t(height) * 3, 0.0f);
    for (UInt32 c = 0; c < itsView.GetChannelCount(); ++c) {
        const std::unique_ptr<XVolume> volume = itsView.GetVolume(itsView.GetCurrentTimepoint(), c + 1);
        if (!volume) continue;
        const auto [low, high] = GetChannelRange(c);
        const UInt32 colour = GetChannelColour(c);
        const float rgb[3] = {float((colour >> 16) & 0xFF), float((colour >> 8) & 0xFF), float(colour & 0xFF)};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float level = float(std::clamp((sample(*volume, x, y) - low) / (high - low), 0.0, 1.0));
                float* out = &sum[(size_t(y) * size_t(width) + size_t(x)) * 3];
                for (int k = 0; k < 3; ++k) out[k] += level * rgb[k];
            }
    }
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float* in = &sum[(size_t(y) * size_t(width) + size_t(x)) * 3];
            line[x] = qRgb(int(std::min(in[0], 255.0f)), int(std::min(in[1], 255.0f)), int(std::min(in[2], 255.0f)));
        }
    }
    return image;
}
