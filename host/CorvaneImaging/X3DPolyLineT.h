#pragma once
// A graph of points: nodes, each with a unique ID, joined by lines. The node
// list keeps its order (tracks keep it in time order); lines keep the order
// they were added in and the order of their two ends. At most one line joins
// two nodes, and no line joins a node to itself.
#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "XPolyNode.h"

template <class Point>
class X3DPolyLineT {
public:
    using Node = XPolyNodeT<Point>;
    struct Line {
        UInt32 itsFirst = 0;
        UInt32 itsSecond = 0;
        bool operator==(const Line&) const = default;
    };
    static constexpr size_t kNoNode = static_cast<size_t>(-1);

    X3DPolyLineT() = default;
    virtual ~X3DPolyLineT() = default;
    X3DPolyLineT(const X3DPolyLineT&) = default;
    X3DPolyLineT(X3DPolyLineT&&) noexcept = default;
    X3DPolyLineT& operator=(const X3DPolyLineT&) = default;
    X3DPolyLineT& operator=(X3DPolyLineT&&) noexcept = default;

    // Appends a node with no lines; returns its new ID.
    virtual UInt32 AddNode(const Point& point) {
        itsNodes.push_back(GenerateNode(point));
        return itsNodes.back().GetID();
    }
    // Joins two nodes by a line from `first` to `second`. False (nothing
    // added) when a node is absent, both are the same node or they are
    // already joined.
    bool AddLine(UInt32 first, UInt32 second) {
        const size_t a = GetNodeIndex(first), b = GetNodeIndex(second);
        if (a == kNoNode || b == kNoNode || a == b) return false;
        // Looked up on the end with fewer lines, so that joining many nodes to one hub stays linear.
        const bool joined = itsNodes[a].GetLineCount() <= itsNodes[b].GetLineCount()
                                ? itsNodes[a].IsConnectedTo(second)
                                : itsNodes[b].IsConnectedTo(first);
        if (joined) return false;
        itsLines.push_back(GenerateLine(first, second));
        itsNodes[a].Connect(second);
        itsNodes[b].Connect(first);
        return true;
    }
    // Removes the line joining the two nodes, whichever its direction. False when there is none.
    bool DeleteLine(UInt32 one, UInt32 two) {
        auto it = std::find_if(itsLines.begin(), itsLines.end(), [&](const Line& line) {
            return (line.itsFirst == one && line.itsSecond == two) || (line.itsFirst == two && line.itsSecond == one);
        });
        if (it == itsLines.end()) return false;
        itsLines.erase(it);
        itsNodes[GetNodeIndex(one)].Disconnect(two);
        itsNodes[GetNodeIndex(two)].Disconnect(one);
        return true;
    }
    // Removes a node and every line touching it. False when it is absent.
    virtual bool DeleteNode(UInt32 id) {
        const size_t index = GetNodeIndex(id);
        if (index == kNoNode) return false;
        for (UInt32 other : itsNodes[index].GetConnectedIDs()) itsNodes[GetNodeIndex(other)].Disconnect(id);
        std::erase_if(itsLines, [id](const Line& line) { return line.itsFirst == id || line.itsSecond == id; });
        itsNodes.erase(itsNodes.begin() + static_cast<ptrdiff_t>(index));
        return true;
    }

    bool IsEmpty() const { return itsNodes.empty(); }
    size_t GetNodeCount() const { return itsNodes.size(); }
    const std::vector<Node>& GetNodes() const { return itsNodes; }
    // The node at a list index (which must be below GetNodeCount()).
    const Node& GetNode(size_t index) const { return itsNodes.at(index); }
    // The list index of a node ID, or kNoNode. Immediate while node n of the
    // list has ID n + 1 (nodes appended and never removed), a search otherwise.
    size_t GetNodeIndex(UInt32 id) const {
        if (id >= 1 && id - 1 < itsNodes.size() && itsNodes[id - 1].GetID() == id) return id - 1;
        for (size_t i = 0; i < itsNodes.size(); ++i)
            if (itsNodes[i].GetID() == id) return i;
        return kNoNode;
    }
    // The node with that ID, or null.
    const Node* FindNode(UInt32 id) const {
        const size_t index = GetNodeIndex(id);
        return index == kNoNode ? nullptr : &itsNodes[index];
    }
    const std::vector<Line>& GetLines() const { return itsLines; }
    size_t GetLineCount() const { return itsLines.size(); }
    // The ID the next new node will take.
    UInt32 GetNextNodeID() const { return itsNextNodeID; }

    bool operator==(const X3DPolyLineT& other) const {
        return itsNodes == other.itsNodes && itsLines == other.itsLines && itsNextNodeID == other.itsNextNodeID;
    }

protected:
    // A new node at `point` with no lines, taking the next node ID.
    virtual Node GenerateNode(const Point& point) { return Node(point, itsNextNodeID++); }
    virtual Line GenerateLine(UInt32 first, UInt32 second) { return Line{first, second}; }

    // Puts a node made by GenerateNode at a list index (at most the node count).
    void InsertNode(size_t index, Node node) {
        itsNodes.insert(itsNodes.begin() + static_cast<ptrdiff_t>(std::min(index, itsNodes.size())),
                        std::move(node));
    }

    // Replaces the whole graph with nodes (positions and IDs; their line lists
    // are rebuilt) and lines. Refuses, leaving the polyline unchanged, a graph
    // whose node IDs repeat or reach `nextNodeID`, or whose lines name absent
    // nodes, join a node to itself or join two nodes twice.
    bool Assign(const std::vector<Node>& nodes, const std::vector<Line>& lines, UInt32 nextNodeID) {
        std::vector<Node> fresh;
        fresh.reserve(nodes.size());
        std::unordered_map<UInt32, size_t> indexOf;
        indexOf.reserve(nodes.size());
        for (const Node& node : nodes) {
            if (node.GetID() >= nextNodeID || !indexOf.emplace(node.GetID(), fresh.size()).second) return false;
            fresh.emplace_back(node.GetPoint(), node.GetID());
        }
        for (const Line& line : lines) {
            auto a = indexOf.find(line.itsFirst), b = indexOf.find(line.itsSecond);
            if (a == indexOf.end() || b == indexOf.end() || a == b) return false;
            Node& first = fresh[a->second];
            Node& second = fresh[b->second];
            const bool joined = first.GetLineCount() <= second.GetLineCount() ? first.IsConnectedTo(line.itsSecond)
                                                                              : second.IsConnectedTo(line.itsFirst);
            if (joined) return false;
            first.Connect(line.itsSecond);
            second.Connect(line.itsFirst);
        }
        itsNodes = std::move(fresh);
        itsLines = lines;
        itsNextNodeID = nextNodeID;
        return true;
    }

private:
    std::vector<Node> itsNodes;
    std::vector<Line> itsLines;
    UInt32 itsNextNodeID = 1;
};
