// Reads a TIFF file as the import does: its pages and metadata (plain stack,
// ImageJ hyperstack or OME-TIFF), then the voxels of the first and the last
// (timepoint, channel) volume.
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "FuzzHost.h"
#include "XException.h"
#include "XTiffReader.h"

namespace {
// The fuzzer's own file, rewritten for every input.
const std::filesystem::path& InputPath() {
    static const std::filesystem::path ourPath = [] {
        std::filesystem::path dir = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        return dir / ("lm-fuzz-" + std::to_string(getpid()) + ".tif");
    }();
    return ourPath;
}

void WriteInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(InputPath().c_str(), "wb");
    FuzzCheck(file != nullptr, "cannot write the input file");
    if (size) FuzzCheck(std::fwrite(data, 1, size, file) == size, "cannot write the input file");
    std::fclose(file);
}

void ReadVolume(const XImageInfo& info, UInt32 t, UInt32 c) {
    std::vector<UInt8> volume(info.GetVolumeBytes());
    try {
        XTiffReader::ReadVolume(info, t, c, volume.data());
    } catch (const XException&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ourSetUp = [] {
        StartFuzzHost();
        // Volumes beyond 32 MB are refused, so the fuzzer finds faults rather than memory limits.
        XTiffReader::SetMaxVolumeBytes(UInt64(32) << 20);
        std::atexit([] { std::filesystem::remove(InputPath()); });
        return true;
    }();
    (void)ourSetUp;
    WriteInput(data, size);
    XImageInfo info;
    try {
        info = XTiffReader::ReadInfo(InputPath());
    } catch (const XException&) {
        return 0;
    }
    FuzzCheck(info.itsSizeX > 0 && info.itsSizeY > 0 && info.itsSizeZ > 0, "an image without voxels");
    FuzzCheck(info.itsChannelNames.size() == info.itsChannelCount, "channel names");
    FuzzCheck(info.itsTimes.size() == info.itsTimepointCount, "times");
    FuzzCheck(info.itsPlanePages.size() == UInt64(info.itsTimepointCount) * info.itsChannelCount * info.itsSizeZ,
              "plane pages");
    FuzzCheck(info.GetVolumeBytes() <= XTiffReader::GetMaxVolumeBytes(), "a volume over the limit");
    ReadVolume(info, 0, 0);
    if (info.itsTimepointCount > 1 || info.itsChannelCount > 1)
        ReadVolume(info, info.itsTimepointCount - 1, info.itsChannelCount - 1);
    return 0;
}
