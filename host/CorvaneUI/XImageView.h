#pragma once
// A view showing an image sample without a window. It offers the sample's
// dataset (channels, timepoints, volumes, calibration) as the view's
// XVolumeSelectionProtocol, for whatever measures against the top view.
#include <memory>

#include "XImageDataset.h"
#include "XView.h"
#include "XVolumeSelectionProtocol.h"

class XImageView : public XView, public XVolumeSelectionProtocol {
public:
    // A view on an image sample of the default library. XException
    // kErrNoSuchSample, or kErrWrongSampleClass when it is no image sample.
    explicit XImageView(UInt32 imageSampleID);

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

private:
    std::unique_ptr<XImageDataset> itsDataset;
};
