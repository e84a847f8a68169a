#pragma once
// A polyline through time: every node also carries the timepoint it belongs to
// and a floating-point position. The timepoint and position lists run in step
// with the node list (entry i belongs to node i) through every edit.
#include <vector>

#include "X3DPolyLine.h"

class X3DTrack : public X3DPolyLine {
public:
    static constexpr XVersion kVersion{116, 0};

    X3DTrack() = default;
    X3DTrack(const X3DTrack&) = default;
    X3DTrack(X3DTrack&&) noexcept = default;
    X3DTrack& operator=(const X3DTrack&) = default;
    X3DTrack& operator=(X3DTrack&&) noexcept = default;
    ~X3DTrack() override = default;

    XVersion GetVersion() const override { return kVersion; }
    std::unique_ptr<XStorable> Clone() const override;
    UInt64 GetStreamUsage() const override;
    // The polyline part, then the version word (116, 0), the timepoint of every
    // node and the position of every node as three 64-bit integers (the
    // fraction is not stored). A failed read keeps the old track.
    void ReadStream2(XStream& stream, UInt32 options) override;
    void WriteStream2(XStream& stream, UInt32 options) const override;

    // Inserts a node so that the nodes stay in ascending timepoint order (after
    // any nodes of the same timepoint), joined to its neighbours in time;
    // returns its ID.
    UInt32 AddNodeInTimeOrder(const X3DPoint& point, UInt32 timepoint, const X3DPointF& position);
    // A node added without a time gets timepoint 0 and its voxel point as position.
    UInt32 AddNode(const X3DPoint& point) override;
    // Removes the node with its timepoint, position and lines; false when absent.
    bool DeleteNode(UInt32 id) override;

    const std::vector<UInt32>& GetTimepoints() const { return itsTimepoints; }
    const std::vector<X3DPointF>& GetPositions() const { return itsPositions; }
    // The timepoints in ascending order, repeats kept.
    std::vector<UInt32> GetSortedTimepoints() const;
    // One position per distinct timepoint, in ascending timepoint order; of
    // nodes sharing a timepoint the first in the node list counts.
    std::vector<X3DPointF> GetPositionsInTimeOrder() const;

    bool operator==(const X3DTrack& other) const;

private:
    std::vector<UInt32> itsTimepoints;
    std::vector<X3DPointF> itsPositions;
};
