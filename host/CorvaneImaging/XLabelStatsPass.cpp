#include "XLabelStatsPass.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "XRunningVoxelStats.h"

namespace {
std::atomic<bool> ourEnabled{true};
// The passes that exist, newest last; the statistics tool looks here.
std::mutex ourActiveMutex;
std::vector<const XLabelStatsPass*> ourActive;
// Their number, read without the lock: most requests come when there is none.
std::atomic<size_t> ourActiveCount{0};
UInt64 ourAnswers = 0;

std::array<SInt32, 6> BoxKey(const X3DRect& r) {
    return {r.itsLeft, r.itsTop, r.itsFront, r.itsRight, r.itsBottom, r.itsBack};
}
}  // namespace

// One channel volume's running statistics per label and component. The
// channel keeps its data only while it is walked; afterwards it holds a weak
// reference to it, so that the data can be released as usual and an answer
// is given only while the very same data is alive.
class XLabelStatsPass::XChannel {
public:
    explicit XChannel(std::unique_ptr<XVolume> volume)
        : itsVolume(std::move(volume)), itsOwner(itsVolume->GetOwnerHandle()), itsBase(itsVolume->GetBase()),
          itsBounds(itsVolume->GetBounds()), itsType(itsVolume->GetType()),
          itsComponents(itsVolume->GetComponentCount()), itsRowStride(itsVolume->GetRowStride()),
          itsPlaneStride(itsVolume->GetPlaneStride()) {}
    virtual ~XChannel() = default;

    // Adds the voxels of a label's run in the current row that lie in the volume.
    virtual void AddRun(UInt32 index, SInt32 x0, SInt32 x1) = 0;
    // The statistics tool's results of label `index`: none when the label has no voxel in the volume.
    virtual void Collect(UInt32 index, std::vector<XVolumeStatsTool::Result>& results) const = 0;

    // Row y of plane z is next: its voxels, or none when the volume does not
    // reach it. And the memory is asked for the row kRowsAhead rows on (in the
    // volume's order): the runs of a row lie scattered over it, too sparse
    // for the processor to foresee; asked for whole and early, each row
    // arrives while earlier ones are added up, and reading all of it costs
    // no more than the bandwidth.
    void BeginRow(SInt32 y, SInt32 z) {
        if (z < itsBounds.itsFront || z >= itsBounds.itsBack || y < itsBounds.itsTop || y >= itsBounds.itsBottom) {
            itsRow = nullptr;
            return;
        }
        itsRow = itsBase + (z - itsBounds.itsFront) * itsPlaneStride + (y - itsBounds.itsTop) * itsRowStride;
        y += kRowsAhead;
        if (y >= itsBounds.itsBottom) {
            y -= itsBounds.GetHeight();
            if (++z >= itsBounds.itsBack) return;
        }
        const UInt8* ahead = itsBase + (z - itsBounds.itsFront) * itsPlaneStride + (y - itsBounds.itsTop) * itsRowStride;
        for (ptrdiff_t offset = 0; offset < itsRowBytes; offset += 64) __builtin_prefetch(ahead + offset);
    }

    const XVolume& GetVolume() const { return *itsVolume; }
    // The walk is over: the data is no longer kept.
    void Finish() { itsVolume.reset(); }

    // True when `volume` views the same, still living voxels as this channel did.
    bool IsSame(const XVolume& volume) const {
        if (volume.GetBase() != itsBase || volume.GetBounds() != itsBounds || volume.GetType() != itsType ||
            volume.GetComponentCount() != itsComponents || volume.GetRowStride() != itsRowStride ||
            volume.GetPlaneStride() != itsPlaneStride)
            return false;
        const std::shared_ptr<const void> alive = itsOwner.lock();
        return alive && alive == volume.GetOwnerHandle();
    }

protected:
    static constexpr SInt32 kRowsAhead = 6;
    std::unique_ptr<XVolume> itsVolume;
    // The current row's voxels from the box's left, or null outside the volume.
    const UInt8* itsRow = nullptr;
    std::weak_ptr<const void> itsOwner;
    const UInt8* itsBase;
    X3DRect itsBounds;
    XVoxelType itsType;
    UInt32 itsComponents;
    ptrdiff_t itsRowStride, itsPlaneStride;
    ptrdiff_t itsRowBytes = ptrdiff_t(itsBounds.GetWidth()) * itsVolume->GetVoxelStride();
};

namespace {
template <class T>
class XTypedChannel final : public XLabelStatsPass::XChannel {
public:
    explicit XTypedChannel(std::unique_ptr<XVolume> volume) : XChannel(std::move(volume)) {}

    void AddRun(UInt32 index, SInt32 x0, SInt32 x1) override {
        if (!itsRow) return;
        x0 = std::max(x0, itsBounds.itsLeft), x1 = std::min(x1, itsBounds.itsRight);
        if (x0 >= x1) return;
        const size_t first = size_t(index) * itsComponents;
        if (first >= itsRunning.size()) itsRunning.resize(std::max(first + itsComponents, itsRunning.size() * 2));
        const T* voxels = reinterpret_cast<const T*>(itsRow) + size_t(x0 - itsBounds.itsLeft) * itsComponents;
        XRunningVoxelStats<T>::AddRun(itsRunning.data() + first, voxels, x1 - x0, itsComponents,
                                      itsBounds.itsRight - x0);
    }

    void Collect(UInt32 index, std::vector<XVolumeStatsTool::Result>& results) const override {
        results.clear();
        const size_t first = size_t(index) * itsComponents;
        if (first >= itsRunning.size()) return;
        for (UInt32 c = 0; c < itsComponents; ++c) {
            const XRunningVoxelStats<T>& r = itsRunning[first + c];
            if (r.count == 0) {
                results.clear();
                return;
            }
            results.push_back({double(r.min), double(r.max), double(r.sum), r.count});
        }
    }

private:
    std::vector<XRunningVoxelStats<T>> itsRunning;
};

std::unique_ptr<XLabelStatsPass::XChannel> MakeChannel(std::unique_ptr<XVolume> volume) {
    switch (volume->GetType()) {
    case XVoxelType::kUInt8: return std::make_unique<XTypedChannel<UInt8>>(std::move(volume));
    case XVoxelType::kUInt16: return std::make_unique<XTypedChannel<UInt16>>(std::move(volume));
    case XVoxelType::kUInt32: return std::make_unique<XTypedChannel<UInt32>>(std::move(volume));
    case XVoxelType::kFloat32: return std::make_unique<XTypedChannel<float>>(std::move(volume));
    }
    return nullptr;
}
}  // namespace

// Hands each run the scan finds to every channel, notes each label's index,
// and adds up each label's voxel positions as the centroid does: exact
// integer sums within a row, added to the double sums row by row in the
// region's order.
class XLabelStatsPass::XCollector final : public XLabelScanner::RunObserver {
public:
    explicit XCollector(const std::vector<std::unique_ptr<XChannel>>& channels) : itsChannels(channels) {}

    struct XPositionSums {
        SInt32 y = 0, z = 0;
        SInt64 rowCount = 0, rowX = 0;
        double sx = 0, sy = 0, sz = 0;

        void FinishRow() {
            if (rowCount == 0) return;
            sx += double(rowX);
            sy += double(rowCount) * y;
            sz += double(rowCount) * z;
            rowCount = rowX = 0;
        }
    };

    void BeginRow(SInt32 y, SInt32 z) override {
        for (const std::unique_ptr<XChannel>& channel : itsChannels) channel->BeginRow(y, z);
    }
    void AddRun(UInt32 label, UInt32 index, SInt32 x0, SInt32 x1, SInt32 y, SInt32 z) override {
        if (index == itsLabels.size()) itsLabels.push_back(label), itsPositions.emplace_back();
        XPositionSums& p = itsPositions[index];
        if (p.y != y || p.z != z) p.FinishRow(), p.y = y, p.z = z;
        const SInt64 n = SInt64(x1) - x0;
        p.rowCount += n;
        p.rowX += (SInt64(x0) + SInt64(x1) - 1) * n / 2;
        for (const std::unique_ptr<XChannel>& channel : itsChannels) channel->AddRun(index, x0, x1);
    }
    // The label of each index.
    const std::vector<UInt32>& GetLabels() const { return itsLabels; }
    // The position sums of each index, every row finished.
    std::vector<XPositionSums> TakePositions() {
        for (XPositionSums& p : itsPositions) p.FinishRow();
        return std::move(itsPositions);
    }

private:
    const std::vector<std::unique_ptr<XChannel>>& itsChannels;
    std::vector<UInt32> itsLabels;
    std::vector<XPositionSums> itsPositions;
};

XLabelStatsPass::XLabelStatsPass(const XVolume& labels, std::vector<std::unique_ptr<XVolume>> channels,
                                 UInt32 component) {
    if (!ourEnabled) {
        itsRegions = XLabelScanner::ScanLabels(labels, component);
        return;
    }
    for (std::unique_ptr<XVolume>& volume : channels)
        if (volume) itsChannels.push_back(MakeChannel(std::move(volume)));
    XCollector collector(itsChannels);
    {
        std::vector<std::unique_ptr<XLock>> locks;
        for (const std::unique_ptr<XChannel>& channel : itsChannels)
            locks.push_back(std::make_unique<XLock>(channel->GetVolume(), kLockRead));
        itsRegions = XLabelScanner::ScanLabels(labels, component, &collector);
    }
    for (const std::unique_ptr<XChannel>& channel : itsChannels) channel->Finish();

    // Each region's label index, found by its shared run list or, for a full box, by its box.
    std::unordered_map<UInt32, UInt32> indexOfLabel;
    const std::vector<UInt32>& labelOf = collector.GetLabels();
    for (UInt32 i = 0; i < labelOf.size(); ++i) indexOfLabel.emplace(labelOf[i], i);
    for (const XLabelScanner::LabelRegion& r : itsRegions) {
        const UInt32 index = indexOfLabel.at(r.itsLabel);
        if (!r.itsRegion.HasMask()) itsByBox.emplace(BoxKey(r.itsRegion.GetBounds()), index);
        else if (const XRegionRuns* runs = r.itsRegion.GetRowRuns()) itsByRuns.emplace(runs, index);
    }
    for (const XCollector::XPositionSums& p : collector.TakePositions()) itsPositionSums.push_back({p.sx, p.sy, p.sz});
    itsIndexRegion.resize(labelOf.size());
    for (size_t i = 0; i < itsRegions.size(); ++i) itsIndexRegion[indexOfLabel.at(itsRegions[i].itsLabel)] = UInt32(i);

    std::lock_guard lock(ourActiveMutex);
    ourActive.push_back(this);
    ++ourActiveCount;
    itsRegistered = true;
}

XLabelStatsPass::~XLabelStatsPass() {
    if (!itsRegistered) return;
    std::lock_guard lock(ourActiveMutex);
    ourActive.erase(std::find(ourActive.begin(), ourActive.end(), this));
    --ourActiveCount;
}

SInt64 XLabelStatsPass::FindIndex(const X3DRegion& region) const {
    SInt64 index = -1;
    if (!region.HasMask()) {
        const auto it = itsByBox.find(BoxKey(region.GetBounds()));
        if (it != itsByBox.end()) index = it->second;
    } else if (const XRegionRuns* runs = region.GetRowRuns()) {
        const auto it = itsByRuns.find(runs);
        if (it != itsByRuns.end()) index = it->second;
    }
    if (index < 0) return -1;
    // The run list is shared only by copies of the region; its bounds and
    // count are checked all the same.
    const X3DRegion& own = itsRegions[itsIndexRegion[size_t(index)]].itsRegion;
    return own.GetBounds() == region.GetBounds() && own.GetVolume() == region.GetVolume() ? index : -1;
}

bool XLabelStatsPass::Find(const XVolume& volume, const X3DRegion& region,
                           std::vector<XVolumeStatsTool::Result>& results) const {
    for (const std::unique_ptr<XChannel>& channel : itsChannels) {
        if (!channel->IsSame(volume)) continue;
        const SInt64 index = FindIndex(region);
        if (index < 0) return false;
        channel->Collect(UInt32(index), results);
        return true;
    }
    return false;
}

bool XLabelStatsPass::Answer(const XVolume& volume, const X3DRegion& region,
                             std::vector<XVolumeStatsTool::Result>& results) {
    if (ourActiveCount == 0) return false;
    std::lock_guard lock(ourActiveMutex);
    for (auto it = ourActive.rbegin(); it != ourActive.rend(); ++it)
        if ((*it)->Find(volume, region, results)) {
            ++ourAnswers;
            return true;
        }
    return false;
}

std::vector<std::unique_ptr<XVolume>> XLabelStatsPass::ChannelsOf(const XVolumeSelectionProtocol& source, UInt32 t) {
    std::vector<std::unique_ptr<XVolume>> channels;
    for (UInt32 c = 1; c <= source.GetChannelCount(); ++c)
        if (source.IsChannelMeasured(c)) channels.push_back(source.GetVolume(t, c));
    return channels;
}

UInt64 XLabelStatsPass::GetAnswerCount() {
    std::lock_guard lock(ourActiveMutex);
    return ourAnswers;
}

bool XLabelStatsPass::AnswerPositionSums(const X3DRegion& region, double& sx, double& sy, double& sz) {
    if (ourActiveCount == 0) return false;
    std::lock_guard lock(ourActiveMutex);
    for (auto it = ourActive.rbegin(); it != ourActive.rend(); ++it) {
        const SInt64 index = (*it)->FindIndex(region);
        if (index < 0) continue;
        const std::array<double, 3>& sums = (*it)->itsPositionSums[size_t(index)];
        sx = sums[0], sy = sums[1], sz = sums[2];
        ++ourAnswers;
        return true;
    }
    return false;
}

void XLabelStatsPass::SetEnabled(bool enabled) { ourEnabled = enabled; }

bool XLabelStatsPass::IsEnabled() { return ourEnabled; }
