#pragma once
// The regions of a label image, the intensity statistics of every label in
// a set of channel volumes and the sums behind every label's centroid, taken
// together in one pass in memory order instead of one walk per region. While
// the pass exists, XVolumeStatsTool answers a request for one of these
// volumes and one of these regions (the region itself or a copy of it) from
// the pass, and so does X3DRegion::CalculateCentroid for these regions; the
// values are those of the region's own walk bit for bit, since each label's
// voxels are added in the same order (planes, rows, x) in the same way.
// Every other request is walked as before.
#include <array>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "XLabelScanner.h"
#include "XVolume.h"
#include "XVolumeSelectionProtocol.h"
#include "XVolumeStatsTool.h"

class XLabelStatsPass {
public:
    // Scans component `component` of `labels` (XLabelScanner::ScanLabels) and,
    // when the pass is enabled, adds up each label's voxels in each channel
    // volume on the way. A channel may be null (no volume) and need not cover
    // the label image: the part outside it is left out, as a region's own
    // walk leaves it out. The pass keeps no voxel data: it answers for a
    // channel only while the data the channel's view kept alive still lives
    // (views without such an owner are never answered), and the voxels must
    // not be changed meanwhile.
    XLabelStatsPass(const XVolume& labels, std::vector<std::unique_ptr<XVolume>> channels, UInt32 component = 1);
    ~XLabelStatsPass();
    XLabelStatsPass(const XLabelStatsPass&) = delete;
    XLabelStatsPass& operator=(const XLabelStatsPass&) = delete;

    // The volumes of timepoint t of the source's channels that take part in measuring.
    static std::vector<std::unique_ptr<XVolume>> ChannelsOf(const XVolumeSelectionProtocol& source, UInt32 t);

    // The labels' regions in ascending label order, as ScanLabels gives them.
    const std::vector<XLabelScanner::LabelRegion>& GetRegions() const { return itsRegions; }

    // The statistics of `region` in `volume` (as XVolumeStatsTool's results,
    // one per component; none when no voxel of the region lies in the
    // volume) from a pass that covers both. False when none does.
    static bool Answer(const XVolume& volume, const X3DRegion& region, std::vector<XVolumeStatsTool::Result>& results);

    // The number of requests (statistics and position sums) answered from a
    // pass so far in this process.
    static UInt64 GetAnswerCount();

    // The sums of the x, y and z positions of the voxels of `region`, added up
    // as X3DRegion::CalculateCentroid adds them, from a pass that holds the
    // region. False when none does.
    static bool AnswerPositionSums(const X3DRegion& region, double& sx, double& sy, double& sz);

    // Whether new passes take statistics (default true); when not, a pass only
    // scans and every request is walked region by region (for comparisons).
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    // One channel volume's running statistics per label (defined with the pass).
    class XChannel;

private:
    class XCollector;

    // The label index (order of first appearance) of a region of the pass, or -1.
    SInt64 FindIndex(const X3DRegion& region) const;
    bool Find(const XVolume& volume, const X3DRegion& region, std::vector<XVolumeStatsTool::Result>& results) const;

    std::vector<XLabelScanner::LabelRegion> itsRegions;
    std::vector<std::unique_ptr<XChannel>> itsChannels;
    // Regions by their shared run lists (masked regions) or their boxes (full boxes).
    std::unordered_map<const void*, UInt32> itsByRuns;
    std::map<std::array<SInt32, 6>, UInt32> itsByBox;
    // The position sums of each label index.
    std::vector<std::array<double, 3>> itsPositionSums;
    // The position in itsRegions of each label index.
    std::vector<UInt32> itsIndexRegion;
    bool itsRegistered = false;
};
