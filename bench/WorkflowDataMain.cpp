// workflow-data: writes the images of the batch workflow benchmark, each
// with its label image, from the sample data generator (deterministic).
//
//     workflow-data --output FOLDER [--count N] [--size WxHxD] [--timepoints T] [--nuclei N]
//
// Default: 8 images of 512 x 512 x 16 voxels, one timepoint, 2 channels.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <string>

#include "XException.h"
#include "XSampleDataGenerator.h"

int main(int argc, char** argv) {
    std::string output;
    unsigned count = 8, width = 512, height = 512, depth = 16, timepoints = 1, nuclei = 120;
    const char* usage = "usage: workflow-data --output FOLDER [--count N] [--size WxHxD] [--timepoints T] [--nuclei N]\n";
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* value = argv[i + 1];
        bool good = true;
        if (!std::strcmp(argv[i], "--output")) output = value;
        else if (!std::strcmp(argv[i], "--count")) good = std::sscanf(value, "%u", &count) == 1;
        else if (!std::strcmp(argv[i], "--size")) good = std::sscanf(value, "%ux%ux%u", &width, &height, &depth) == 3;
        else if (!std::strcmp(argv[i], "--timepoints")) good = std::sscanf(value, "%u", &timepoints) == 1;
        else if (!std::strcmp(argv[i], "--nuclei")) good = std::sscanf(value, "%u", &nuclei) == 1;
        else good = false;
        if (!good) {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (output.empty() || argc % 2 == 0) {
        std::fputs(usage, stderr);
        return 2;
    }
    try {
        for (unsigned n = 1; n <= count; ++n) {
            XSampleDataGenerator::Options options;
            options.itsWidth = width;
            options.itsHeight = height;
            options.itsDepth = depth;
            options.itsTimepoints = timepoints;
            options.itsNucleusCount = nuclei;
            options.itsOutsideSpotCount = nuclei / 2;
            options.itsSeed = 1000 + n;
            XSampleDataGenerator(options).WriteFiles(output, fmt::format("image{:02}", n));
            // The benchmark measures label images; tracks stay out of it.
            std::filesystem::remove(std::filesystem::path(output) / fmt::format("image{:02}-tracks.csv", n));
        }
        fmt::print("{}: {} images of {} x {} x {} voxels, {} timepoint(s), 2 channels\n", output, count, width, height,
                   depth, timepoints);
        return 0;
    } catch (const XException& e) {
        std::fprintf(stderr, "workflow-data: %s\n", e.GetText().ToUTF8().c_str());
        return 1;
    }
}
