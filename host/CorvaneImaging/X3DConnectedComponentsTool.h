#pragma once
// Splits a region into its connected components. Two voxels are connected
// when they share a face, an edge or a corner (26-connectivity) unless
// another connectivity is chosen.
#include <memory>
#include <vector>

#include "X3DRegion.h"
#include "XRunComponents.h"

class X3DConnectedComponentsTool {
public:
    // Connectivity 6, 18 or 26.
    explicit X3DConnectedComponentsTool(UInt32 connectivity = 26);
    ~X3DConnectedComponentsTool();

    // Finds the components of `region`; returns their number (0 for an empty region).
    UInt32 ApplyTool(const X3DRegion& region);
    UInt32 GetComponentCount() const { return itsCount; }
    // The components found by the last ApplyTool, in order of their first voxel
    // (z, then y, then x); made on the first call.
    const std::vector<X3DRegion>& GetComponents() const;

private:
    UInt32 itsConnectivity;
    UInt32 itsCount = 0;
    std::unique_ptr<XRunComponents> itsRuns;
    mutable std::vector<X3DRegion> itsComponents;
    mutable bool itsComponentsMade = true;
};
