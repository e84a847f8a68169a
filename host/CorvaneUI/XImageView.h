#pragma once
// A view showing an image sample, without a window of its own: the display
// model a window draws. It offers the sample's dataset (channels,
// timepoints, volumes, calibration) as the view's XVolumeSelectionProtocol,
// and as an XVolumeDisplayProtocol its current timepoint, a cursor through
// which its XY, XZ and YZ panes cut, the root of its 3D scene and its
// volume renderer. A change of sample or timepoint is spoken as an
// XVDPSampleChangedMessage by the view.
#include <functional>
#include <memory>

#include "X3DPoint.h"
#include "XGLRenderable.h"
#include "XImageDataset.h"
#include "XImagePane.h"
#include "XView.h"
#include "XVolumeDisplayProtocol.h"
#include "XVolumeRenderer.h"
#include "XVolumeSelectionProtocol.h"

class XImageView : public XView, public XVolumeSelectionProtocol, public XVolumeDisplayProtocol {
public:
    // A view on an image sample of the default library. XException
    // kErrNoSuchSample, or kErrWrongSampleClass when it is no image sample.
    explicit XImageView(UInt32 imageSampleID);
    // A view showing nothing until it is given a sample.
    XImageView() = default;

    // Follows the view to another sample: its dataset when it is an image
    // sample, else none (no channels, timepoints or volumes).
    void SampleChanged(UInt32 flags) override;
    // The dataset shown, or null.
    const XImageDataset* GetDataset() const { return itsDataset.get(); }

    UInt32 GetChannelCount() const override;
    bool IsChannelMeasured(UInt32 c) const override;
    XString GetChannelName(UInt32 c) const override;
    UInt32 GetTimepointCount() const override;
    XTime GetTimepointTime(UInt32 t) const override;
    std::unique_ptr<XVolume> GetVolume(UInt32 t, UInt32 c) const override;
    X3DRect GetDatasetBounds() const override;
    void GetCalibration(double& x, double& y, double& z) const override;

    // The shown timepoint, kept within 1 .. the timepoint count.
    void SetCurrentTimepoint(UInt32 timepoint);
    // The voxel the three panes cut through, kept inside the dataset (at
    // first its middle).
    const X3DPoint& GetCursor() const { return itsCursor; }
    void SetCursor(const X3DPoint& cursor);
    // Called by Redraw (the window repaints).
    void SetRedrawHandler(std::function<void(bool now)> handler) { itsRedrawHandler = std::move(handler); }

    UInt32 GetCurrentTimepoint() const override { return itsTimepoint; }
    UInt32 GetDisplayedSampleID() const override { return GetSampleID(); }
    void Redraw(bool now) override;
    XSpeaker& GetDisplaySpeaker() override { return *this; }
    XGLRenderable* GetFeedbackRoot() override { return &itsFeedbackRoot; }
    XImagePane* GetXYPane() override { return &itsXYPane; }
    XImagePane* GetXZPane() override { return &itsXZPane; }
    XImagePane* GetYZPane() override { return &itsYZPane; }
    XVolumeRenderer* GetVolumeRenderer() override { return &itsVolumeRenderer; }

private:
    void ClampCursor();
    // The cursor at the middle of the dataset.
    void CentreCursor();

    std::unique_ptr<XImageDataset> itsDataset;
    UInt32 itsTimepoint = 1;
    X3DPoint itsCursor;
    XGLRenderable itsFeedbackRoot;
    XImagePane itsXYPane{XImagePane::Plane::kXY};
    XImagePane itsXZPane{XImagePane::Plane::kXZ};
    XImagePane itsYZPane{XImagePane::Plane::kYZ};
    XVolumeRenderer itsVolumeRenderer;
    std::function<void(bool)> itsRedrawHandler;
};
