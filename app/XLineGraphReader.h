#pragma once
// Reads line graphs (nodes joined by segments) from two kinds of file:
//
// SWC (.swc): one node per line, "id type x y z radius parent" separated by
// blanks or tabs; text from '#' on is a comment; ids are whole numbers of 0
// or more, each given once; parent -1 marks a root, any other parent is the
// id of a node anywhere in the file. Every connected tree is one graph, in
// the order of its root in the file, its nodes in file order and one segment
// joining each node to its parent (parent first).
//
// JSON (.json): {"lines": [{"name": "Axon", "nodes": [[x, y, z], ...],
// "segments": [[i, j], ...], "timepoint": 2}, ...]}: one graph per entry, in
// order, of any shape (cycles too); segments name nodes by their place in the
// entry's list, from 0. "nodes" is required, the other keys may be left out.
//
// The file is untrusted and read as a stream, so memory grows with the nodes
// and not with the text. Anything it cannot read is an XException(kErrFile)
// naming the file and the line (SWC) or the entry (JSON): ids given twice,
// parents that do not exist, parents that form a cycle, segments naming
// absent nodes or joining a node to itself or two nodes twice, text that is
// not a number, unknown keys.
#include <array>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "XTypes.h"

class XLineGraphReader {
public:
    enum class Format { kSwc, kJson };

    struct Graph {
        std::string itsName;      // UTF-8; empty when the file gives none
        UInt32 itsTimepoint = 0;  // from 1; 0 when the file gives none
        std::vector<std::array<double, 3>> itsNodes;
        std::vector<std::pair<UInt32, UInt32>> itsSegments;  // indices into itsNodes

        // Where node i comes from, for messages: "FILE, line 12" or
        // "FILE, entry 2 ("Axon"), node 5".
        std::string DescribeNode(size_t i) const;
        // Where the graph comes from: "FILE, line 3" (its root) or "FILE, entry 2 ("Axon")".
        std::string Describe() const;

        std::string itsSource;
        UInt64 itsEntry = 0;               // JSON: the entry, from 1
        std::vector<UInt64> itsNodeLines;  // SWC: each node's line, from 1
    };
    using Receiver = std::function<void(Graph&& graph)>;

    // The format of a file by its extension (.swc or .json, any case);
    // XException(kErrBadArgument) for any other.
    static Format FormatOf(const std::filesystem::path& path);
    // Hands each graph of the file to `receive`, in file order.
    static void ReadFile(const std::filesystem::path& path, const Receiver& receive);
    // `source` names the text in messages.
    static void Read(std::istream& in, Format format, const std::string& source, const Receiver& receive);
};
