#pragma once
// Skeletal length and diameter of a region: the region is thinned to a
// one-voxel-wide skeleton, its ends are lengthened back to the region's edge,
// and the skeleton is walked with XPathFinder.
#include "XMaskVolume.h"
#include "XMeasurementStrategy.h"

class XProgress;

// Writes "Skeletal Length", "Skeletal Length (Cal.)", "Skeletal Diameter" and
// "Skeletal Diameter (Cal.)" of a region of one connected piece; a region of
// several pieces gets none of them.
class XRegionLengthMemntStgy : public XMeasurementStrategy {
public:
    static constexpr UInt32 kID = 3;

    XRegionLengthMemntStgy() : XMeasurementStrategy(kSourceData3D | kSourceData2D | kSourceDataVolume) {}

    XString GetName() const override { return "Skeletal Length"; }
    UInt32 GetID() const override { return kID; }
    // The object must be a region object (std::bad_cast otherwise).
    void Measure(XMeasurementObject& object, const XMeasurementContext& context) override;
};

// Thins a byte mask in place to its skeleton by directional template thinning
// (twelve orientations per pass, until a pass deletes nothing). The mask must
// have a clear one-voxel border, which is never written. Each sub-iteration
// is a step of `progress` (when given) and checks for Ctrl-C
// (XException(kErrInterrupted), the mask then half thinned).
void ThinToSkeleton(XMaskVolume& mask, XProgress* progress = nullptr);

// Lengthens every end point of the skeleton in a straight line, away from its
// neighbour, for as long as the grown region mask is set.
void ExtendEndPoints(XMaskVolume& skeleton, const XMaskVolume& region);
