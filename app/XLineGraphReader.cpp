/*
 * Reads line graphs, sets of 3-D nodes joined by segments, from SWC or JSON text and passes each
 * one to a receiver as soon as it is complete. The SWC path reads every node first, resolves
 * parent ids to indices, finds each node's root while refusing cycles, then splits the nodes into
 * one graph per root with segments from parent to child. The JSON path streams the text through a
 * SAX handler that follows a fixed shape and delivers one graph per entry of the "lines" list
 * after checking its segments. Every refusal is an XException of kErrFile whose text begins with
 * where it happened.
 */
#include "XLineGraphReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "XException.h"

namespace {

// 1,048,576 bytes; a longer SWC line is refused before it is split into fields.
constexpr size_t kMaxLineBytes = 1 << 20;
constexpr UInt32 kNone = 0xFFFFFFFFu;
// Node indices are 32-bit; one value is kept free as "none".
constexpr UInt64 kMaxNodes = 0xFFFFFFFEu;

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw XException(kErrFile, XString::FromUTF8(where + ": " + what));
}

std::string AtLine(const std::string& source, UInt64 line) { return fmt::format("{}, line {}", source, line); }

// std::from_chars accepts no leading '+', so one is dropped here. A lone "+" is kept so that it
// still fails, and "++1" keeps one '+' and fails as well.
std::string_view WithoutPlus(std::string_view text) {
    if (text.size() > 1 && text.front() == '+') text.remove_prefix(1);
    return text;
}

// A finite number taking the whole text.
std::optional<double> ParseNumber(std::string_view text) {
    text = WithoutPlus(text);
    double value = 0;
    // from_chars must consume the whole text, so "1.5x" fails; it does accept "inf" and "nan",
    // which the isfinite test then refuses.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<SInt64> ParseWhole(std::string_view text) {
    text = WithoutPlus(text);
    SInt64 value = 0;
    // An integer beyond the SInt64 range gives result_out_of_range and is refused, as is "3.0",
    // because the '.' is left over.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// ---------------------------------------------------------------- SWC

struct SwcNode {
    SInt64 itsID;
    SInt64 itsParent;  // -1 for a root
    std::array<double, 3> itsPosition;
    // The 1-based file line the node came from, used in messages.
    UInt64 itsLine;
};

// One node per line that is not blank, with seven fields separated by whitespace; type and radius
// must parse as numbers but are not kept.
std::vector<SwcNode> ReadSwcNodes(std::istream& in, const std::string& source) {
    static const char* const kFieldNames[] = {"id", "type", "x", "y", "z", "radius", "parent"};
    std::vector<SwcNode> nodes;
    std::string text;
    std::vector<std::string_view> fields;
    UInt64 line = 0;
    while (std::getline(in, text)) {
        // Counted before blank and comment-only lines are skipped, so the line numbers in messages
        // match the file.
        ++line;
        if (text.size() > kMaxLineBytes) Fail(AtLine(source, line), "the line is longer than a megabyte");
        std::string_view rest(text);
        // Everything from '#' on is a comment, whether the '#' starts the line or follows the
        // fields.
        rest = rest.substr(0, rest.find('#'));
        fields.clear();
        while (true) {
            // '\r' counts as a separator, so CRLF lines read in binary mode leave no '\r' on the
            // parent field.
            const size_t start = rest.find_first_not_of(" \t\r");
            if (start == std::string_view::npos) break;
            rest.remove_prefix(start);
            const size_t end = std::min(rest.find_first_of(" \t\r"), rest.size());
            fields.push_back(rest.substr(0, end));
            rest.remove_prefix(end);
        }
        if (fields.empty()) continue;
        const std::string where = AtLine(source, line);
        if (fields.size() != 7)
            Fail(where, fmt::format("{} field{} where a node has 7: id type x y z radius parent", fields.size(),
                                    fields.size() == 1 ? "" : "s"));
        SwcNode node{};
        node.itsLine = line;
        const std::optional<SInt64> id = ParseWhole(fields[0]);
        if (!id || *id < 0) Fail(where, fmt::format("the id \"{}\" is not a whole number of 0 or more", fields[0]));
        node.itsID = *id;
        for (size_t f = 1; f < 6; ++f) {
            const std::optional<double> value = ParseNumber(fields[f]);
            if (!value) Fail(where, fmt::format("the {} \"{}\" is not a number", kFieldNames[f], fields[f]));
            // Fields 2 to 4 are x, y and z; fields 1 and 5 are only checked.
            if (f >= 2 && f <= 4) node.itsPosition[f - 2] = *value;
        }
        const std::optional<SInt64> parent = ParseWhole(fields[6]);
        // -1 is the only negative value allowed; whether a non-negative parent exists is checked
        // later, in FindParents.
        if (!parent || *parent < -1)
            Fail(where, fmt::format("the parent \"{}\" is neither -1 (a root) nor a node's id", fields[6]));
        node.itsParent = *parent;
        // Checked before the push, so at most kMaxNodes nodes are read and no index can equal
        // kNone.
        if (nodes.size() == kMaxNodes) Fail(where, fmt::format("more than {} nodes", kMaxNodes));
        nodes.push_back(node);
    }
    // getline stops at end of file and on failure alike; only bad() separates a read error from a
    // normal end.
    if (in.bad()) Fail(AtLine(source, line), "reading stopped");
    if (nodes.empty()) Fail(source, "the file holds no nodes");
    return nodes;
}

// Each node's parent as a node index (kNone for a root). Ids given twice and
// parents that do not exist are refused, the first in the file first.
std::vector<UInt32> FindParents(const std::vector<SwcNode>& nodes, const std::string& source) {
    // Pairs of (id, index) sorted by id and then by index, so equal ids form runs in file order;
    // the same array later serves parent lookups by binary search.
    std::vector<std::pair<SInt64, UInt32>> byID(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) byID[i] = {nodes[i].itsID, UInt32(i)};
    std::sort(byID.begin(), byID.end());
    // repeat becomes the lowest index that repeats an earlier id, and first the index where that
    // id first appears. Example: ids 5, 7, 5, 7 sort to (5,0), (5,2), (7,1), (7,3); the repeats
    // are 2 and 3, so node 2 is reported with node 0 as the first.
    size_t repeat = nodes.size(), first = 0;
    for (size_t k = 1, runStart = 0; k < byID.size(); ++k) {
        if (byID[k].first != byID[k - 1].first) {
            runStart = k;
            continue;
        }
        if (byID[k].second < repeat) repeat = byID[k].second, first = byID[runStart].second;
    }
    if (repeat < nodes.size())
        Fail(AtLine(source, nodes[repeat].itsLine), fmt::format("the id {} is given again (first at line {})",
                                                                nodes[repeat].itsID, nodes[first].itsLine));

    std::vector<UInt32> parents(nodes.size(), kNone);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const SwcNode& node = nodes[i];
        if (node.itsParent == -1) continue;
        // Ids are unique by this point, so the first pair not below (parent, 0) is the only
        // possible match.
        const auto it = std::lower_bound(byID.begin(), byID.end(), std::pair<SInt64, UInt32>(node.itsParent, 0));
        if (it == byID.end() || it->first != node.itsParent)
            Fail(AtLine(source, node.itsLine),
                 fmt::format("the parent {} of node {} does not exist", node.itsParent, node.itsID));
        // Caught here with a plainer message; FindRoots would otherwise report it as a cycle of
        // one node.
        if (it->second == i) Fail(AtLine(source, node.itsLine), fmt::format("node {} is its own parent", node.itsID));
        parents[i] = it->second;
    }
    return parents;
}

// start lies on the cycle, because FindRoots calls this only for a node met twice in one walk, so
// following parents leads back to it. The message names the cycle member earliest in the file and
// lists ids from start: at most five, with "..." in sixth place when the cycle has six or more.
[[noreturn]] void FailCycle(const std::vector<SwcNode>& nodes, const std::vector<UInt32>& parents, UInt32 start,
                            const std::string& source) {
    std::vector<UInt32> cycle;
    UInt32 node = start;
    do {
        cycle.push_back(node);
        node = parents[node];
    } while (node != start);
    const UInt32 earliest = *std::min_element(cycle.begin(), cycle.end());
    std::string ids;
    for (size_t k = 0; k < cycle.size() && k < 6; ++k)
        ids += fmt::format("{}{}", k ? ", " : "", k == 5 ? std::string("...") : std::to_string(nodes[cycle[k]].itsID));
    Fail(AtLine(source, nodes[earliest].itsLine),
         fmt::format("node {} is in a cycle of parents ({}) that leads to no root", nodes[earliest].itsID, ids));
}

// The root of every node, in one walk up from each node; a cycle of parents is refused.
std::vector<UInt32> FindRoots(const std::vector<SwcNode>& nodes, const std::vector<UInt32>& parents,
                              const std::string& source) {
    // kOnWalk marks nodes of the current walk only. Every walk ends by marking its nodes kDone, so
    // meeting a kOnWalk node can only mean a cycle.
    enum : UInt8 { kUnseen, kOnWalk, kDone };
    std::vector<UInt8> state(nodes.size(), kUnseen);
    std::vector<UInt32> roots(nodes.size(), kNone), walk;
    for (UInt32 i = 0; i < nodes.size(); ++i) {
        walk.clear();
        UInt32 node = i, root = kNone;
        while (true) {
            // A node that is done already knows its root, which cuts the walk short; each node is
            // walked once, so the whole pass is linear in the node count.
            if (state[node] == kDone) {
                root = roots[node];
                break;
            }
            if (state[node] == kOnWalk) FailCycle(nodes, parents, node, source);
            state[node] = kOnWalk;
            walk.push_back(node);
            if (parents[node] == kNone) {
                root = node;
                break;
            }
            node = parents[node];
        }
        for (UInt32 w : walk) roots[w] = root, state[w] = kDone;
    }
    return roots;
}

void ReadSwc(std::istream& in, const std::string& source, const XLineGraphReader::Receiver& receive) {
    const std::vector<SwcNode> nodes = ReadSwcNodes(in, source);
    const std::vector<UInt32> parents = FindParents(nodes, source);
    std::vector<UInt32> roots = FindRoots(nodes, parents, source);

    // Trees numbered in the order of their roots; each tree's nodes in file order.
    std::vector<UInt32> treeOfRoot(nodes.size(), kNone), starts{0};
    for (UInt32 i = 0; i < nodes.size(); ++i)
        if (parents[i] == kNone) treeOfRoot[i] = UInt32(starts.size() - 1), starts.push_back(0);
    for (UInt32 i = 0; i < nodes.size(); ++i) ++starts[treeOfRoot[roots[i]] + 1];
    for (size_t t = 1; t < starts.size(); ++t) starts[t] += starts[t - 1];
    std::vector<UInt32> order(nodes.size()), local(nodes.size());
    {
        // next holds each tree's next free position; local is a node's index within its own tree,
        // the index that segments are written in.
        std::vector<UInt32> next(starts.begin(), starts.end() - 1);
        for (UInt32 i = 0; i < nodes.size(); ++i) {
            const UInt32 tree = treeOfRoot[roots[i]];
            local[i] = next[tree] - starts[tree];
            order[next[tree]++] = i;
        }
    }
    // Not needed once tree numbers and local indices are known; releasing it before the graphs are
    // built lowers peak memory for large files.
    roots.clear();
    roots.shrink_to_fit();

    for (size_t tree = 0; tree + 1 < starts.size(); ++tree) {
        XLineGraphReader::Graph graph;
        graph.itsSource = source;
        const size_t count = starts[tree + 1] - starts[tree];
        graph.itsNodes.reserve(count);
        graph.itsNodeLines.reserve(count);
        // Each tree has exactly one root, and every other node has one parent in the same tree, so
        // a tree has count - 1 segments; count is at least 1 because the root belongs to it.
        graph.itsSegments.reserve(count - 1);
        for (size_t k = starts[tree]; k < starts[tree + 1]; ++k) {
            const UInt32 i = order[k];
            graph.itsNodes.push_back(nodes[i].itsPosition);
            graph.itsNodeLines.push_back(nodes[i].itsLine);
            // Segments run from parent to child, in the tree's local indices.
            if (parents[i] != kNone) graph.itsSegments.emplace_back(local[parents[i]], local[i]);
        }
        // Trees are delivered one at a time, in the order of their roots; each graph is moved into
        // the receiver.
        receive(std::move(graph));
    }
}

// ---------------------------------------------------------------- JSON

// Follows the fixed shape of the file event by event, so that nothing but
// the entry being read is held; anything out of shape is refused at once.
class JsonLines : public nlohmann::json_sax<nlohmann::json> {
public:
    // Holds references to source and receive, so the handler must not outlive them; ReadJson keeps
    // all three in one scope.
    JsonLines(const std::string& source, const XLineGraphReader::Receiver& receive)
        : itsSource(source), itsReceive(receive) {}

    // Called after parsing: "{}" fails for having no "lines" list, and {"lines": []} fails for
    // holding no entries.
    void Finish() const {
        if (!itsHaveLines) Fail(itsSource, "the file has no \"lines\" list: {\"lines\": [{\"nodes\": ...}, ...]}");
        if (itsEntryCount == 0) Fail(itsSource, "the file holds no lines");
    }

    bool null() override { return Value("null"); }
    bool boolean(bool value) override { return Value(value ? "true" : "false"); }
    // Integers are converted to double so that all numbers share one checking path, and to text
    // for messages.
    bool number_integer(number_integer_t value) override { return Number(double(value), std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Number(double(value), std::to_string(value)); }
    bool number_float(number_float_t value, const string_t& text) override { return Number(value, text); }
    bool string(string_t& value) override {
        // A text is accepted only as the value of "name"; anywhere else it is refused through
        // Value.
        if (itsState == kEntryValue && itsKey == kName) {
            itsGraph.itsName = value;
            itsState = kEntry;
            return true;
        }
        return Value("a text");
    }
    bool binary(binary_t&) override { return Value("binary data"); }

    bool start_object(std::size_t) override {
        switch (itsState) {
        case kTop: itsState = kRoot; return true;
        // Each entry starts a fresh graph with a 1-based entry number that messages use.
        case kEntries:
            itsGraph = XLineGraphReader::Graph();
            itsGraph.itsSource = itsSource;
            itsGraph.itsEntry = ++itsEntryCount;
            itsSeenKeys = 0;
            itsState = kEntry;
            return true;
        default: return Value("an object");
        }
    }
    bool end_object() override {
        if (itsState == kRoot) {
            itsState = kDone;
            return true;
        }
        // Only an entry can end here: keys without values are syntax errors.
        FinishEntry();
        itsState = kEntries;
        return true;
    }
    // At the root only "lines" is allowed, and only once. Any other key belongs to an entry, since
    // start_object refuses objects everywhere else.
    bool key(string_t& name) override {
        if (itsState == kRoot) {
            if (name != "lines")
                Fail(itsSource, fmt::format("unknown key \"{}\"; the file is {{\"lines\": [...]}}", name));
            if (itsHaveLines) Fail(itsSource, "the key \"lines\" is given twice");
            itsHaveLines = true;
            itsState = kLinesValue;
            return true;
        }
        static const char* const kKeys[] = {"name", "nodes", "segments", "timepoint"};
        const auto known = std::find(std::begin(kKeys), std::end(kKeys), name);
        if (known == std::end(kKeys))
            Fail(Where(), fmt::format("unknown key \"{}\" (an entry has \"name\", \"nodes\", \"segments\" and "
                                      "\"timepoint\")", name));
        itsKey = Key(known - std::begin(kKeys));
        // itsSeenKeys has one bit per Key ("nodes" is bit 1), so each key may appear once per
        // entry; the bits are cleared when an entry starts.
        if (itsSeenKeys & (1u << itsKey)) Fail(Where(), fmt::format("the key \"{}\" is given twice", name));
        itsSeenKeys |= 1u << itsKey;
        itsState = kEntryValue;
        return true;
    }

    bool start_array(std::size_t) override {
        switch (itsState) {
        case kLinesValue: itsState = kEntries; return true;
        case kEntryValue:
            // Only "nodes" and "segments" take lists; a list given as "name" or "timepoint" is
            // refused with the kind that key expects.
            if (itsKey == kNodes) itsState = kNodeList;
            else if (itsKey == kSegments) itsState = kSegmentList;
            else return Value("a list");
            return true;
        case kNodeList:
            // Each inner list adds a zeroed node that its coordinates fill in; the limit is
            // checked before the push, as in the SWC reader.
            if (itsGraph.itsNodes.size() == kMaxNodes) Fail(Where(), fmt::format("more than {} nodes", kMaxNodes));
            itsGraph.itsNodes.push_back({0, 0, 0});
            itsItemValues = 0;
            itsState = kNode;
            return true;
        case kSegmentList:
            itsGraph.itsSegments.emplace_back(0, 0);
            itsItemValues = 0;
            itsState = kSegment;
            return true;
        default: return Value("a list");
        }
    }
    bool end_array() override {
        switch (itsState) {
        case kEntries: itsState = kRoot; return true;
        case kNodeList:
        case kSegmentList: itsState = kEntry; return true;
        // A node or segment must end with exactly its 3 or 2 values. Too many are refused in
        // Number as they arrive, and too few are refused here.
        case kNode:
            if (itsItemValues != 3)
                Fail(Where(), fmt::format("node {} has {} coordinate{}; a node is [x, y, z]",
                                          itsGraph.itsNodes.size() - 1, itsItemValues, itsItemValues == 1 ? "" : "s"));
            itsState = kNodeList;
            return true;
        case kSegment:
            if (itsItemValues != 2)
                Fail(Where(), fmt::format("segment {} names {} node{}; a segment is [i, j]",
                                          itsGraph.itsSegments.size() - 1, itsItemValues,
                                          itsItemValues == 1 ? "" : "s"));
            itsState = kSegmentList;
            return true;
        default: return true;  // not reached: an unexpected list was refused where it started
        }
    }

    // The library's message begins with a bracketed exception tag, which is cut off so only the
    // reason remains. Fail throws, so nothing is returned.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        std::string what = error.what();
        const size_t end = what.find("] ");
        if (what.rfind("[json.exception", 0) == 0 && end != std::string::npos) what.erase(0, end + 2);
        Fail(itsSource, "not valid JSON: " + what);
    }

private:
    enum State {
        kTop, kRoot, kLinesValue, kEntries, kEntry, kEntryValue, kNodeList, kNode, kSegmentList, kSegment, kDone
    };
    enum Key { kName, kNodes, kSegments, kTimepoint };

    std::string Where() const { return itsGraph.Describe(); }

    // A value where the shape has no place for one of its kind.
    bool Value(const std::string& kind) {
        // Every branch throws, so a handler that returns Value's result never lets parsing go on;
        // the state decides which expectation the message names.
        switch (itsState) {
        case kTop: Fail(itsSource, "the file is not an object {\"lines\": [...]}");
        case kLinesValue: Fail(itsSource, "\"lines\" is not a list [{...}, ...]");
        case kEntries: Fail(itsSource, fmt::format("entry {} is {}, not an object", itsEntryCount + 1, kind));
        case kEntryValue: {
            // Indexed by Key, so the order must match enum Key and kKeys in key().
            static const char* const kExpected[] = {"a text", "a list of nodes [[x, y, z], ...]",
                                                    "a list of segments [[i, j], ...]",
                                                    "a whole number of 1 or more"};
            static const char* const kNames[] = {"name", "nodes", "segments", "timepoint"};
            Fail(Where(), fmt::format("\"{}\" is {}, not {}", kNames[itsKey], kind, kExpected[itsKey]));
        }
        case kNodeList:
            // Before a node is added, size() is the index the refused item would have had; in
            // kNode the current node is size() - 1.
            Fail(Where(), fmt::format("node {} is {}, not [x, y, z]", itsGraph.itsNodes.size(), kind));
        case kNode:
            Fail(fmt::format("{}, node {}", Where(), itsGraph.itsNodes.size() - 1),
                 fmt::format("a coordinate is {}, not a number", kind));
        case kSegmentList:
            Fail(Where(), fmt::format("segment {} is {}, not [i, j]", itsGraph.itsSegments.size(), kind));
        case kSegment:
            Fail(fmt::format("{}, segment {}", Where(), itsGraph.itsSegments.size() - 1),
                 fmt::format("a node index is {}, not a number", kind));
        default: Fail(itsSource, fmt::format("{} is out of place", kind));
        }
    }

    bool Number(double value, const std::string& text) {
        // A number that is not finite is refused, whatever the state.
        if (!std::isfinite(value)) Value(fmt::format("the number {}", text));
        if (itsState == kNode) {
            if (itsItemValues == 3)
                Fail(Where(), fmt::format("node {} has more than 3 coordinates; a node is [x, y, z]",
                                          itsGraph.itsNodes.size() - 1));
            itsGraph.itsNodes.back()[itsItemValues++] = value;
            return true;
        }
        if (itsState == kSegment) {
            const size_t segment = itsGraph.itsSegments.size() - 1;
            if (itsItemValues == 2)
                Fail(Where(), fmt::format("segment {} names more than 2 nodes; a segment is [i, j]", segment));
            // Negatives and fractions such as 2.5 are refused; whether the index is below the
            // entry's node count is checked later, in FinishEntry.
            if (!(value >= 0 && value == std::floor(value)))
                Fail(fmt::format("{}, segment {}", Where(), segment),
                     fmt::format("the node index {} is not a whole number of 0 or more", text));
            // Bounds the value before the cast to UInt32, so the cast always receives a value in
            // range.
            if (value > double(kMaxNodes))
                Fail(fmt::format("{}, segment {}", Where(), segment),
                     fmt::format("the node index {} is too large", text));
            auto& ends = itsGraph.itsSegments.back();
            (itsItemValues++ == 0 ? ends.first : ends.second) = UInt32(value);
            return true;
        }
        if (itsState == kEntryValue && itsKey == kTimepoint) {
            // Accepts whole numbers from 1 to 4294967295, the UInt32 range without 0.
            if (!(value >= 1 && value <= 4294967295.0 && value == std::floor(value)))
                Fail(Where(), fmt::format("the timepoint {} is not a whole number of 1 or more", text));
            itsGraph.itsTimepoint = UInt32(value);
            itsState = kEntry;
            return true;
        }
        return Value(fmt::format("the number {}", text));
    }

    // Checks the segments of a finished entry against its nodes and hands it on.
    void FinishEntry() {
        const size_t count = itsGraph.itsNodes.size();
        if (count == 0) Fail(Where(), "the entry has no nodes");
        std::vector<std::pair<std::pair<UInt32, UInt32>, UInt32>> ends;
        ends.reserve(itsGraph.itsSegments.size());
        for (size_t s = 0; s < itsGraph.itsSegments.size(); ++s) {
            const auto [i, j] = itsGraph.itsSegments[s];
            for (UInt32 end : {i, j})
                if (end >= count)
                    Fail(Where(), fmt::format("segment {} names node {}; the entry has {} node{} (0 to {})", s, end,
                                              count, count == 1 ? "" : "s", count - 1));
            if (i == j) Fail(Where(), fmt::format("segment {} joins node {} to itself", s, i));
            // Each pair is stored smaller node first, so [1, 2] and [2, 1] count as the same
            // segment.
            ends.push_back({{std::min(i, j), std::max(i, j)}, UInt32(s)});
        }
        // Sorted by their two nodes, then by place: the first of a run is the segment given first.
        std::sort(ends.begin(), ends.end());
        // Same search as for SWC ids: the lowest index that repeats a pair, and the first segment
        // of its run. Example: [[0,1],[2,3],[1,0]] sorts to ((0,1),0), ((0,1),2), ((2,3),1), so
        // segments 0 and 2 are reported.
        UInt32 repeat = kNone, first = 0;
        for (size_t k = 1, runStart = 0; k < ends.size(); ++k) {
            if (ends[k].first != ends[k - 1].first) {
                runStart = k;
                continue;
            }
            if (ends[k].second < repeat) repeat = ends[k].second, first = ends[runStart].second;
        }
        if (repeat != kNone)
            Fail(Where(), fmt::format("segments {} and {} both join nodes {} and {}", first, repeat,
                                      itsGraph.itsSegments[repeat].first, itsGraph.itsSegments[repeat].second));
        // The checking array is released before the graph is handed on, so it takes no memory
        // while the receiver runs.
        ends.clear();
        ends.shrink_to_fit();
        itsReceive(std::move(itsGraph));
        // Leaves a defined empty graph that carries the source, in place of the moved-from one.
        itsGraph = XLineGraphReader::Graph();
        itsGraph.itsSource = itsSource;
    }

    const std::string& itsSource;
    const XLineGraphReader::Receiver& itsReceive;
    State itsState = kTop;
    Key itsKey = kName;
    UInt32 itsSeenKeys = 0;
    // Values read so far in the current node or segment.
    size_t itsItemValues = 0;
    bool itsHaveLines = false;
    // Entries started so far, which is also the number of the current entry.
    UInt64 itsEntryCount = 0;
    XLineGraphReader::Graph itsGraph;
};

void ReadJson(std::istream& in, const std::string& source, const XLineGraphReader::Receiver& receive) {
    JsonLines lines(source, receive);
    // Every refusal throws from inside a handler, so the return value of sax_parse needs no check;
    // Finish then catches files that parse but hold nothing.
    nlohmann::json::sax_parse(in, &lines);
    if (in.bad()) Fail(source, "reading stopped");
    lines.Finish();
}

}  // namespace

// SWC graphs carry a file line for each node, so node i is named by its line; JSON graphs have no
// node lines and are named by entry and index.
std::string XLineGraphReader::Graph::DescribeNode(size_t i) const {
    if (i < itsNodeLines.size()) return AtLine(itsSource, itsNodeLines[i]);
    return fmt::format("{}, node {}", Describe(), i);
}

// In a JSON entry the name appears only once it has been read, so messages raised before the
// "name" key give just the entry number; SWC graphs are named by their first node's line.
std::string XLineGraphReader::Graph::Describe() const {
    if (!itsNodeLines.empty()) return AtLine(itsSource, itsNodeLines.front());
    if (itsName.empty()) return fmt::format("{}, entry {}", itsSource, itsEntry);
    return fmt::format("{}, entry {} (\"{}\")", itsSource, itsEntry, itsName);
}

// The extension is compared in lower case, so ".SWC" and ".Json" are accepted; the cast to
// unsigned char keeps tolower defined for bytes above 127.
XLineGraphReader::Format XLineGraphReader::FormatOf(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension == ".swc") return Format::kSwc;
    if (extension == ".json") return Format::kJson;
    throw XException(kErrBadArgument,
                     XString::FromUTF8(fmt::format("{}: the file is neither SWC (.swc) nor JSON (.json)",
                                                   path.string())));
}

void XLineGraphReader::ReadFile(const std::filesystem::path& path, const Receiver& receive) {
    // The format is decided before opening, so an unknown extension is reported even for a file
    // that does not exist.
    const Format format = FormatOf(path);
    // Binary mode passes '\r' through unchanged; both readers treat it as whitespace.
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(path.string(), "cannot be opened");
    Read(in, format, path.string(), receive);
}

void XLineGraphReader::Read(std::istream& in, Format format, const std::string& source, const Receiver& receive) {
    // Any format other than kSwc is read as JSON.
    if (format == Format::kSwc) ReadSwc(in, source, receive);
    else ReadJson(in, source, receive);
}
