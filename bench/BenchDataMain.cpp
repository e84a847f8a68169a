// bench-data: writes the reference dataset of the side-by-side benchmarks.
//
//     bench-data [--small] --output FOLDER
//
// Large (default): 64 x 1024 x 1024 voxels, about 10,000 ellipsoids and
// 20,000 spots; --small: 16 x 256 x 256 voxels, about 300 and 600.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fmt/format.h>
#include <string>

#include "XBenchDataGenerator.h"
#include "XException.h"

int main(int argc, char** argv) {
    bool small = false;
    std::string output;
    // Any unknown argument, or --output given last with no value after it, ends in the usage line
    // and exit status 2.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--small")) {
            small = true;
        } else if (!std::strcmp(argv[i], "--output") && i + 1 < argc) {
            output = argv[++i];
        } else {
            std::fputs("usage: bench-data [--small] --output FOLDER\n", stderr);
            return 2;
        }
    }
    // --output is required, and an empty value is rejected the same way.
    if (output.empty()) {
        std::fputs("usage: bench-data [--small] --output FOLDER\n", stderr);
        return 2;
    }
    try {
        // The clock starts before the generator is built, so the seconds cover building it as well
        // as writing the files.
        const auto start = std::chrono::steady_clock::now();
        const XBenchDataGenerator generator(small ? XBenchDataGenerator::GetSmallOptions()
                                                  : XBenchDataGenerator::GetLargeOptions());
        const XBenchDataGenerator::Files files = generator.WriteFiles(output);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The voxel size comes from the label image's bounds and is printed as width x height x
        // depth.
        fmt::print("{}: {} ellipsoids, {} spots, {}x{}x{} voxels ({:.1f} s)\n", output, generator.GetObjectCount(),
                   generator.GetSpotCount(), generator.GetLabels().GetBounds().GetWidth(),
                   generator.GetLabels().GetBounds().GetHeight(), generator.GetLabels().GetBounds().GetDepth(),
                   seconds);
        return 0;
    } catch (const XException& e) {
        std::fprintf(stderr, "bench-data: %s\n", e.GetText().ToUTF8().c_str());
        return 1;
    }
}
