/*
 * Implements XVolumeSelectionProtocol over maps keyed by timepoint and channel, both counted from
 * 1, so a test sets names, times, calibration and measured flags before handing the dataset to the
 * code under test. Entries a test leaves unset fall back to defaults: time (t - 1) seconds, and
 * measuring decided by the base class alone. GetVolume answers a new XVolume copy-constructed from
 * the stored one and counts every call, so tests can check how often data is read. The dataset
 * owns its volumes; a pointer returned by a setter stays valid until that (t, c) slot is replaced
 * or removed.
 */
#pragma once
// An in-memory dataset for measuring in tests: channels and timepoints of
// volumes made with XVolume::MakeOwned (or with named components), times and
// calibration set by the test.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "XVolumeSelectionProtocol.h"

class TestDataset : public XVolumeSelectionProtocol {
public:
    explicit TestDataset(const X3DRect& bounds, UInt32 channels = 1, UInt32 timepoints = 1,
                         XVoxelType type = XVoxelType::kUInt16)
        : itsBounds(bounds), itsChannels(channels), itsTimepoints(timepoints) {
        // Channels past the count have no entry, so GetChannelName answers an empty XString for
        // them.
        for (UInt32 c = 1; c <= channels; ++c) itsNames[c] = XString("Channel " + std::to_string(c));
        // Every (t, c) pair starts with its own blank volume over the dataset bounds, so GetVolume
        // answers non-null for it until RemoveVolume.
        for (UInt32 t = 1; t <= timepoints; ++t)
            for (UInt32 c = 1; c <= channels; ++c) itsVolumes[{t, c}] = XVolume::MakeOwned(bounds, type);
    }

    void SetCalibration(double x, double y, double z) { itsCalibration[0] = x, itsCalibration[1] = y, itsCalibration[2] = z; }
    void SetChannelName(UInt32 c, const XString& name) { itsNames[c] = name; }
    void SetMeasured(UInt32 c, bool measured) { itsMeasured[c] = measured; }
    void SetTime(UInt32 t, SInt64 ticks) { itsTimes[t] = ticks; }
    // The stored volume of (t, c), to fill with voxel values; null once removed.
    XVolume* GetStoredVolume(UInt32 t, UInt32 c) { return itsVolumes[{t, c}].get(); }
    // The key stays with a null volume, and GetVolume treats that entry like a missing one.
    void RemoveVolume(UInt32 t, UInt32 c) { itsVolumes[{t, c}].reset(); }
    // Replaces (t, c) by a volume over `bounds` with named interleaved components.
    XVolume* SetComponentVolume(UInt32 t, UInt32 c, const X3DRect& bounds, XVoxelType type,
                                std::vector<XString> componentNames) {
        const UInt32 n = UInt32(componentNames.size());
        // Components are interleaved, so the row stride is voxel size × components × width: 2
        // bytes, 3 components and width 12 give 72 bytes per row, and the plane is 72 × height.
        const ptrdiff_t row = ptrdiff_t(GetVoxelTypeSize(type)) * n * bounds.GetWidth();
        const ptrdiff_t plane = row * bounds.GetHeight();
        auto memory = std::make_shared<std::vector<UInt8>>(size_t(plane) * size_t(bounds.GetDepth()), 0);
        // The base is taken before the move; moving the shared_ptr leaves the vector and its data
        // address unchanged, so the pointer still addresses the buffer the volume holds.
        const void* base = memory->data();
        itsVolumes[{t, c}] = std::make_unique<XVolume>(bounds, type, n, std::move(memory), base, row, plane,
                                                        std::move(componentNames));
        return itsVolumes[{t, c}].get();
    }
    // Replaces (t, c) by a plain volume over other bounds.
    XVolume* SetVolumeBounds(UInt32 t, UInt32 c, const X3DRect& bounds, XVoxelType type = XVoxelType::kUInt16) {
        // These bounds may differ from the dataset's; GetDatasetBounds still answers the
        // constructor's box.
        itsVolumes[{t, c}] = XVolume::MakeOwned(bounds, type);
        return itsVolumes[{t, c}].get();
    }
    int GetVolumeRequests() const { return itsRequests; }

    UInt32 GetChannelCount() const override { return itsChannels; }
    // A channel counts as measured only when the base class agrees and no SetMeasured(c, false) is
    // stored.
    bool IsChannelMeasured(UInt32 c) const override {
        auto it = itsMeasured.find(c);
        return XVolumeSelectionProtocol::IsChannelMeasured(c) && (it == itsMeasured.end() || it->second);
    }
    XString GetChannelName(UInt32 c) const override {
        auto it = itsNames.find(c);
        return it == itsNames.end() ? XString() : it->second;
    }
    UInt32 GetTimepointCount() const override { return itsTimepoints; }
    XTime GetTimepointTime(UInt32 t) const override {
        auto it = itsTimes.find(t);
        // With no stored time, t = 1 gives 0 and t = 3 gives 2 seconds.
        return XTime(it == itsTimes.end() ? SInt64(t - 1) * XTime::kOneSecond : it->second);
    }
    std::unique_ptr<XVolume> GetVolume(UInt32 t, UInt32 c) const override {
        // Counted before the lookup, so a request for a missing or removed volume counts too.
        ++itsRequests;
        auto it = itsVolumes.find({t, c});
        if (it == itsVolumes.end() || !it->second) return nullptr;
        return std::make_unique<XVolume>(*it->second);
    }
    X3DRect GetDatasetBounds() const override { return itsBounds; }
    void GetCalibration(double& x, double& y, double& z) const override {
        x = itsCalibration[0], y = itsCalibration[1], z = itsCalibration[2];
    }

private:
    X3DRect itsBounds;
    UInt32 itsChannels, itsTimepoints;
    double itsCalibration[3] = {1.0, 1.0, 1.0};
    std::map<UInt32, XString> itsNames;
    std::map<UInt32, bool> itsMeasured;
    std::map<UInt32, SInt64> itsTimes;
    std::map<std::pair<UInt32, UInt32>, std::unique_ptr<XVolume>> itsVolumes;
    // Mutable so that the const GetVolume can count.
    mutable int itsRequests = 0;
};
