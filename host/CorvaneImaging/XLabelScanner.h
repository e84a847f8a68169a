#pragma once
// Turns a label image into regions: one region per non-zero label value, in
// one pass over the image. The pass collects each label's runs and bounds;
// each region's mask is then made inside its own box, so memory grows with
// the objects, not with the number of labels times the image.
#include <vector>

#include "X3DRegion.h"
#include "XVolume.h"

class XLabelScanner {
public:
    struct LabelRegion {
        UInt32 itsLabel = 0;
        X3DRegion itsRegion;
    };

    // The regions of component `component` (from 1) of an 8-, 16- or 32-bit
    // unsigned label volume, in ascending label order. XException
    // (kErrBadArgument) for floating-point volumes.
    static std::vector<LabelRegion> ScanLabels(const XVolume& labels, UInt32 component = 1);
};
