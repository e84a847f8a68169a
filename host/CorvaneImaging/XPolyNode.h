#pragma once
// A node of a polyline: its position, its ID, and the IDs of the nodes joined
// to it, one entry per line in the order the lines were added.
#include <algorithm>
#include <vector>

#include "X3DPoint.h"

template <class Point>
class X3DPolyLineT;

template <class Point>
class XPolyNodeT {
public:
    XPolyNodeT() = default;
    XPolyNodeT(const Point& point, UInt32 id) : itsPoint(point), itsID(id) {}
    virtual ~XPolyNodeT() = default;
    XPolyNodeT(const XPolyNodeT&) = default;
    XPolyNodeT(XPolyNodeT&&) noexcept = default;
    XPolyNodeT& operator=(const XPolyNodeT&) = default;
    XPolyNodeT& operator=(XPolyNodeT&&) noexcept = default;

    const Point& GetPoint() const { return itsPoint; }
    UInt32 GetID() const { return itsID; }
    // The nodes at the other end of this node's lines.
    const std::vector<UInt32>& GetConnectedIDs() const { return itsConnected; }
    // The number of lines touching the node.
    size_t GetLineCount() const { return itsConnected.size(); }
    bool IsConnectedTo(UInt32 id) const {
        return std::find(itsConnected.begin(), itsConnected.end(), id) != itsConnected.end();
    }

    bool operator==(const XPolyNodeT& other) const {
        return itsPoint == other.itsPoint && itsID == other.itsID && itsConnected == other.itsConnected;
    }

private:
    friend class X3DPolyLineT<Point>;

    void Connect(UInt32 id) { itsConnected.push_back(id); }
    void Disconnect(UInt32 id) { std::erase(itsConnected, id); }

    Point itsPoint{};
    UInt32 itsID = 0;
    std::vector<UInt32> itsConnected;
};

using XPolyNode = XPolyNodeT<X3DPoint>;
