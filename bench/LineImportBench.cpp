// Costs of reading line files of a million nodes (a branched tree as SWC, a
// graph with loops as JSON) and of making their polylines: every step must
// grow linearly with the nodes. Reports nodes per second and the largest
// resident memory the process reached.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <unistd.h>

#include "X3DPolyLine.h"
#include "XLineGraphReader.h"

namespace {
constexpr UInt32 kNodes = 1000000;

std::filesystem::path Scratch(const char* name) {
    return std::filesystem::temp_directory_path() / fmt::format("lm-line-bench-{}-{}", getpid(), name);
}

// A tree whose nodes hang from one of the 50 nodes before them (many short
// branches), written in micrometres.
const std::filesystem::path& SwcFile() {
    static const std::filesystem::path path = [] {
        const auto file = Scratch("tree.swc");
        std::ofstream out(file, std::ios::binary);
        std::mt19937 random(20240611);
        std::uniform_real_distribution<double> position(0.0, 50.0);
        for (UInt32 i = 1; i <= kNodes; ++i) {
            const SInt64 parent = i == 1 ? -1 : std::max<SInt64>(1, SInt64(i) - 1 - SInt64(random() % 50));
            out << fmt::format("{} 3 {:.3f} {:.3f} {:.3f} 0.5 {}\n", i, position(random), position(random),
                               position(random), parent);
        }
        return file;
    }();
    return path;
}

// A chain closed into a loop every 1000 nodes, in voxels.
const std::filesystem::path& JsonFile() {
    static const std::filesystem::path path = [] {
        const auto file = Scratch("graph.json");
        std::ofstream out(file, std::ios::binary);
        out << R"({"lines": [{"name": "Graph", "nodes": [)";
        for (UInt32 i = 0; i < kNodes; ++i)
            out << fmt::format("{}[{}, {}, {}]", i ? "," : "", i % 200, i / 200 % 200, i % 20);
        out << R"(], "segments": [)";
        for (UInt32 i = 0; i + 1 < kNodes; ++i) {
            out << fmt::format("{}[{}, {}]", i ? "," : "", i, i + 1);
            if (i % 1000 == 999) out << fmt::format(",[{}, {}]", i, i - 999);
        }
        out << "]}]}";
        return file;
    }();
    return path;
}

X3DPolyLine MakePolyLine(const XLineGraphReader::Graph& graph) {
    X3DPolyLine line;
    for (const auto& p : graph.itsNodes) line.AddNode(X3DPoint(SInt32(p[0]), SInt32(p[1]), SInt32(p[2])));
    for (const auto& [a, b] : graph.itsSegments) line.AddLine(a + 1, b + 1);
    return line;
}

void ReadAndBuild(benchmark::State& state, const std::filesystem::path& file) {
    size_t nodes = 0;
    for (auto _ : state) {
        nodes = 0;
        XLineGraphReader::ReadFile(file, [&](XLineGraphReader::Graph&& graph) {
            const X3DPolyLine line = MakePolyLine(graph);
            nodes += line.GetNodeCount();
            benchmark::DoNotOptimize(line.GetLineCount());
        });
    }
    state.SetItemsProcessed(SInt64(state.iterations() * nodes));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["max_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_SwcTreeOfAMillionNodes(benchmark::State& state) { ReadAndBuild(state, SwcFile()); }
void BM_JsonGraphOfAMillionNodes(benchmark::State& state) { ReadAndBuild(state, JsonFile()); }

BENCHMARK(BM_SwcTreeOfAMillionNodes)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_JsonGraphOfAMillionNodes)->Unit(benchmark::kMillisecond)->Iterations(2);

// Removes the files when the program ends.
struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        std::filesystem::remove(Scratch("tree.swc"), ec);
        std::filesystem::remove(Scratch("graph.json"), ec);
    }
} gCleanup;
}  // namespace
