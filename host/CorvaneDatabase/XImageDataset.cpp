/*
 * Builds the measuring view of an image sample. The constructor snapshots the sample's path,
 * bounds, channel names, times and calibration. Open then replaces calibration axes with valid
 * values from the library's number children. Volumes come through GetStack, which opens the shared
 * image stack once under the mutex, checks it against the copied sample and caches it.
 * ReleaseTimepoint acts only on a stack that is already cached.
 */
#include "XImageDataset.h"

#include <cmath>
#include <fmt/format.h>

#include "XDBFindChild.h"
#include "XDBGetSample.h"
#include "XDataFloat.h"
#include "XException.h"
#include "XGetCalibrationTool.h"

XImageDataset::XImageDataset(const XImageSample& sample)
    : itsSampleID(sample.GetID()), itsPath(sample.GetImagePath()), itsBounds(sample.GetBounds()),
      itsChannelNames(sample.GetChannelNames()), itsMeasured(sample.GetChannelCount(), true),
      itsTimes(sample.GetTimes()) {
    // The copy of the sample is kept so GetStack can compare the file with the sample as it stood
    // when the dataset was made.
    itsSample.Copy(sample, 0);
    sample.GetCalibration(itsCalibration[0], itsCalibration[1], itsCalibration[2]);
}

std::unique_ptr<XImageDataset> XImageDataset::Open(UInt32 sampleID, XSampleDB* db) {
    XSampleDB& library = XResolveDB(db);
    XDBGetSample<XImageSample> sample(sampleID, 0, &library);
    auto dataset = std::make_unique<XImageDataset>(*sample);
    const char* const names[3] = {XGetCalibrationTool::kXName, XGetCalibrationTool::kYName,
                                  XGetCalibrationTool::kZName};
    // Only a finite value above zero replaces an axis. A missing or bad child keeps the sample's
    // own calibration, not the 1.0 that GetCalibrationValues would give.
    for (int axis = 0; axis < 3; ++axis) {
        const UInt32 child = XDBFindChild<XDataFloat>(sampleID, names[axis], 0, &library);
        if (!child) continue;
        const double value = XDBGetSample<XDataFloat>(child, 0, &library)->GetValue();
        if (std::isfinite(value) && value > 0) dataset->itsCalibration[axis] = value;
    }
    return dataset;
}

// Channels count from 1. A channel of 0 or beyond the count is reported as not measured.
// itsMeasured starts with one true entry per channel of the sample.
bool XImageDataset::IsChannelMeasured(UInt32 c) const {
    return c >= 1 && c <= itsMeasured.size() && itsMeasured[c - 1];
}

void XImageDataset::SetChannelMeasured(UInt32 c, bool measured) {
    // A channel outside 1..count is ignored.
    if (c >= 1 && c <= itsMeasured.size()) itsMeasured[c - 1] = measured;
}

XString XImageDataset::GetChannelName(UInt32 c) const {
    return c >= 1 && c <= itsChannelNames.size() ? itsChannelNames[c - 1] : XString();
}

XTime XImageDataset::GetTimepointTime(UInt32 t) const {
    return t >= 1 && t <= itsTimes.size() ? itsTimes[t - 1] : XTime();
}

void XImageDataset::GetCalibration(double& x, double& y, double& z) const {
    x = itsCalibration[0], y = itsCalibration[1], z = itsCalibration[2];
}

void XImageDataset::SetCalibration(double x, double y, double z) {
    // All three values are checked before any is stored, so a bad z leaves x and y as they were.
    for (double value : {x, y, z})
        if (!std::isfinite(value) || value <= 0)
            throw XException(kErrBadArgument, "a calibration must be a positive number of micrometres per voxel");
    itsCalibration[0] = x, itsCalibration[1] = y, itsCalibration[2] = z;
}

std::shared_ptr<XImageStack> XImageDataset::GetStack() const {
    // The lock spans opening and checking the file, so several first requests at once open it only
    // once and all get the same stack.
    std::lock_guard lock(itsMutex);
    if (itsStack) return itsStack;
    auto stack = XImageStack::OpenShared(itsPath);
    // A mismatch throws before anything is cached, so the next request opens and checks the file
    // again.
    if (!itsSample.Matches(stack->GetInfo())) {
        const XImageInfo& info = stack->GetInfo();
        throw XException(kErrImageFile,
                         XString::FromUTF8(fmt::format("{}: the file no longer matches its image sample: it holds {} x {} x {} "
                                             "voxels, {} channels, {} timepoints; the sample has {} x {} x {}, {}, {}",
                                             itsPath.string(), info.itsSizeX, info.itsSizeY, info.itsSizeZ,
                                             info.itsChannelCount, info.itsTimepointCount, itsSample.GetSizeX(),
                                             itsSample.GetSizeY(), itsSample.GetSizeZ(), itsSample.GetChannelCount(),
                                             itsSample.GetTimepointCount())));
    }
    itsStack = std::move(stack);
    return itsStack;
}

void XImageDataset::CheckFile() const { GetStack(); }

void XImageDataset::ReleaseTimepoint(UInt32 t) const {
    std::lock_guard lock(itsMutex);
    // Before the first volume request there is no stack, so there is nothing to release.
    if (itsStack) itsStack->Release(t);
}

std::unique_ptr<XVolume> XImageDataset::GetVolume(UInt32 t, UInt32 c) const {
    // The range is checked before the stack is asked for, so a request outside the dataset returns
    // null without opening the file; t = 0, for example, gives null.
    if (t < 1 || t > GetTimepointCount() || c < 1 || c > GetChannelCount()) return nullptr;
    return GetStack()->GetVolume(t, c);
}
