// Reads a line file as import-lines does (the first byte chooses the format:
// 'J' JSON, anything else SWC), then checks every graph it handed on: at
// least one node, finite positions, segments between two different nodes of
// the graph; an SWC tree has one segment fewer than nodes and keeps the
// file's order, JSON entries come in order from 1.
#include <cmath>
#include <sstream>

#include "FuzzHost.h"
#include "XException.h"
#include "XLineGraphReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartFuzzHost();
    if (size == 0) return 0;
    const bool json = data[0] == 'J';
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    UInt64 entries = 0;
    try {
        XLineGraphReader::Read(in, json ? XLineGraphReader::Format::kJson : XLineGraphReader::Format::kSwc, "lines",
                               [&](XLineGraphReader::Graph&& graph) {
                                   FuzzCheck(!graph.itsNodes.empty(), "a graph without nodes");
                                   for (const auto& p : graph.itsNodes)
                                       for (double v : p) FuzzCheck(std::isfinite(v), "a position that is not finite");
                                   for (const auto& [a, b] : graph.itsSegments) {
                                       FuzzCheck(a < graph.itsNodes.size() && b < graph.itsNodes.size(),
                                                 "a segment naming an absent node");
                                       FuzzCheck(a != b, "a segment from a node to itself");
                                   }
                                   if (json) {
                                       FuzzCheck(graph.itsEntry == ++entries, "entries out of order");
                                       return;
                                   }
                                   FuzzCheck(graph.itsSegments.size() + 1 == graph.itsNodes.size(),
                                             "a tree whose segments do not join its nodes once");
                                   FuzzCheck(graph.itsNodeLines.size() == graph.itsNodes.size(), "nodes without lines");
                                   for (size_t i = 1; i < graph.itsNodeLines.size(); ++i)
                                       FuzzCheck(graph.itsNodeLines[i - 1] < graph.itsNodeLines[i],
                                                 "a tree's nodes out of file order");
                               });
    } catch (const XException&) {
        return 0;
    }
    return 0;
}
