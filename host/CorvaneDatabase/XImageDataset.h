#pragma once
// The dataset of an image sample, as measuring sees it: its channels (all
// taking part unless switched off), timepoints and their times, the dataset
// bounds, the calibration, and the volume of each (timepoint, channel) as a
// view of planes loaded once and shared (XImageStack). Nothing is read from
// the file until a volume is first asked for; a file that has gone or no
// longer matches its sample is then an XException(kErrImageFile) naming it.
#include <memory>
#include <mutex>
#include <vector>

#include "XImageSample.h"
#include "XImageStack.h"
#include "XSampleDB.h"
#include "XVolumeSelectionProtocol.h"

class XImageDataset : public XVolumeSelectionProtocol {
public:
    // A dataset over the sample's file with the sample's calibration.
    explicit XImageDataset(const XImageSample& sample);
    // The dataset of a sample of the library, with the calibration of its
    // "um/pixel (X)", "(Y)" and "(Z)" children where they are set.
    // XException kErrNoSuchSample, or kErrWrongSampleClass when it is no image sample.
    static std::unique_ptr<XImageDataset> Open(UInt32 sampleID, XSampleDB* db = nullptr);

    UInt32 GetSampleID() const { return itsSampleID; }
    const std::filesystem::path& GetImagePath() const { return itsPath; }

    UInt32 GetChannelCount() const override { return UInt32(itsChannelNames.size()); }
    bool IsChannelMeasured(UInt32 c) const override;
    void SetChannelMeasured(UInt32 c, bool measured);
    XString GetChannelName(UInt32 c) const override;
    UInt32 GetTimepointCount() const override { return UInt32(itsTimes.size()); }
    XTime GetTimepointTime(UInt32 t) const override;
    // A view of the shared planes of (t, c), read from the file on first request;
    // null outside the dataset.
    std::unique_ptr<XVolume> GetVolume(UInt32 t, UInt32 c) const override;
    // Lets go of the volumes of timepoint t (read again when asked for).
    void ReleaseTimepoint(UInt32 t) const;
    X3DRect GetDatasetBounds() const override { return itsBounds; }
    void GetCalibration(double& x, double& y, double& z) const override;
    void SetCalibration(double x, double y, double z);

    // Opens the file now and checks it still matches the sample (what the
    // first volume request would do); XException(kErrImageFile) otherwise.
    void CheckFile() const;

private:
    std::shared_ptr<XImageStack> GetStack() const;

    UInt32 itsSampleID = 0;
    XImageSample itsSample;
    std::filesystem::path itsPath;
    X3DRect itsBounds;
    std::vector<XString> itsChannelNames;
    std::vector<bool> itsMeasured;
    std::vector<XTime> itsTimes;
    double itsCalibration[3] = {1.0, 1.0, 1.0};
    mutable std::mutex itsMutex;
    mutable std::shared_ptr<XImageStack> itsStack;
};
