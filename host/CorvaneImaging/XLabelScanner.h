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

    // Told of every run of a non-zero label as the scan finds it, in memory
    // order (planes, then rows, then x), with the label's index among the
    // labels in order of first appearance (0, 1, 2, ...).
    class RunObserver {
    public:
        virtual ~RunObserver() = default;
        // Row y of plane z is about to be scanned.
        virtual void BeginRow(SInt32 y, SInt32 z) {}
        virtual void AddRun(UInt32 label, UInt32 index, SInt32 x0, SInt32 x1, SInt32 y, SInt32 z) = 0;
    };

    // The regions of component `component` (from 1) of an 8-, 16- or 32-bit
    // unsigned label volume, in ascending label order. XException
    // (kErrBadArgument) for floating-point volumes.
    static std::vector<LabelRegion> ScanLabels(const XVolume& labels, UInt32 component = 1);
    // The same, telling `observer` (when not null) of each run on the way.
    static std::vector<LabelRegion> ScanLabels(const XVolume& labels, UInt32 component, RunObserver* observer);
};
