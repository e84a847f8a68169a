/*
 * Holds an image file's description: its path, x/y/z size, components per voxel, voxel type,
 * calibration, channel names, component names and one time per timepoint. The channel and
 * timepoint counts are the lengths of those vectors. SetFromInfo fills it from reader info. The
 * setters check their input and mark the sample changed. Matches compares the layout fields with a
 * fresh reading of the file. The stored form follows the base part with a version word and each
 * field in turn. Reading checks every value against the reader limits and assigns nothing until
 * all have passed.
 */
#include "XImageSample.h"

#include <cmath>
#include <fmt/format.h>

#include "XException.h"

namespace {
// Limits a stored image sample must keep (those of the image reader).
constexpr UInt32 kMaxSize = UInt32(INT32_MAX);
// Channel and timepoint counts above 2^24 are read as corrupt.
constexpr UInt32 kMaxPlanes = UInt32(1) << 24;
constexpr UInt32 kMaxComponents = 16;

// Rejects NaN, infinities, zero and negative values.
bool IsCalibration(double value) { return std::isfinite(value) && value > 0.0; }

[[noreturn]] void Corrupt(const char* why) { throw XException(kErrStreamCorrupt, XString("image sample: ") + why); }
}  // namespace

XImageSample::XImageSample(const XString& name) : XDataSample(name) {}

void XImageSample::SetFromInfo(const XImageInfo& info) {
    itsPath = info.itsPath;
    itsSize[0] = info.itsSizeX, itsSize[1] = info.itsSizeY, itsSize[2] = info.itsSizeZ;
    itsComponentCount = info.itsComponentCount;
    itsVoxelType = info.itsVoxelType;
    for (int axis = 0; axis < 3; ++axis) itsCalibration[axis] = info.itsCalibration[axis];
    itsChannelNames = info.itsChannelNames;
    // Names are padded with empty strings or cut to the channel count, because the vector's length
    // is the channel count; 2 names for 3 channels, for example, leave the third empty.
    itsChannelNames.resize(info.itsChannelCount);
    itsComponentNames = info.itsComponentNames;
    itsTimes = info.itsTimes;
    // The times vector likewise sets the timepoint count. Missing times become a default XTime.
    itsTimes.resize(info.itsTimepointCount);
    SampleChanged(1);
}

// Only sizes, counts and voxel type are compared; path, calibration, names and times may differ.
bool XImageSample::Matches(const XImageInfo& info) const {
    return info.itsSizeX == itsSize[0] && info.itsSizeY == itsSize[1] && info.itsSizeZ == itsSize[2] &&
           info.itsChannelCount == GetChannelCount() && info.itsTimepointCount == GetTimepointCount() &&
           info.itsComponentCount == itsComponentCount && info.itsVoxelType == itsVoxelType;
}

void XImageSample::SetImagePath(const std::filesystem::path& path) {
    itsPath = path;
    SampleChanged(1);
}

X3DRect XImageSample::GetBounds() const {
    return {0, 0, 0, SInt32(itsSize[0]), SInt32(itsSize[1]), SInt32(itsSize[2])};
}

XString XImageSample::GetChannelName(UInt32 c) const {
    return c >= 1 && c <= itsChannelNames.size() ? itsChannelNames[c - 1] : XString();
}

void XImageSample::SetChannelNames(const std::vector<XString>& names) {
    // The channel count must stay the same, because the vector's length is that count; 2 names for
    // a 3-channel image throw.
    if (names.size() != itsChannelNames.size())
        throw XException(kErrBadArgument, XString(fmt::format("the image has {} channels but {} names were given",
                                                              itsChannelNames.size(), names.size())));
    itsChannelNames = names;
    SampleChanged(1);
}

void XImageSample::GetCalibration(double& x, double& y, double& z) const {
    x = itsCalibration[0], y = itsCalibration[1], z = itsCalibration[2];
}

void XImageSample::SetCalibration(double x, double y, double z) {
    if (!IsCalibration(x) || !IsCalibration(y) || !IsCalibration(z))
        throw XException(kErrBadArgument, "a calibration must be a positive number of micrometres per voxel");
    itsCalibration[0] = x, itsCalibration[1] = y, itsCalibration[2] = z;
    SampleChanged(1);
}

XTime XImageSample::GetTimepointTime(UInt32 t) const {
    return t >= 1 && t <= itsTimes.size() ? itsTimes[t - 1] : XTime();
}

void XImageSample::SetFrameInterval(double seconds) {
    // The 1e12 cap on interval times count bounds the tick values computed below; with 1000
    // timepoints, for example, each interval may be at most 1e9 seconds.
    if (!std::isfinite(seconds) || seconds < 0 || seconds * double(itsTimes.size()) > 1e12)
        throw XException(kErrBadArgument, "a frame interval must be a number of seconds, zero or more");
    // Times restart at zero: timepoint index t (from 0) becomes t times the interval, rounded to
    // whole ticks; 0.5 s gives 0, 0.5 s, 1.0 s and so on.
    for (size_t t = 0; t < itsTimes.size(); ++t)
        itsTimes[t] = XTime(std::llround(seconds * double(t) * double(XTime::kOneSecond)));
    SampleChanged(1);
}

void XImageSample::Copy(const XDataSample& source, UInt32 purpose) {
    if (&source == this) return;
    // Image fields come only from an image source. Any source still passes its name through the
    // base Copy, which also marks the change.
    if (auto* image = dynamic_cast<const XImageSample*>(&source)) {
        itsPath = image->itsPath;
        std::copy(std::begin(image->itsSize), std::end(image->itsSize), itsSize);
        itsComponentCount = image->itsComponentCount;
        itsVoxelType = image->itsVoxelType;
        std::copy(std::begin(image->itsCalibration), std::end(image->itsCalibration), itsCalibration);
        itsChannelNames = image->itsChannelNames;
        itsComponentNames = image->itsComponentNames;
        itsTimes = image->itsTimes;
    }
    XDataSample::Copy(source, purpose);
}

UInt64 XImageSample::GetStreamUsage() const {
    UInt64 usage = XDataSample::GetStreamUsage() + 4 + 4 + itsPath.string().size() + 5 * 4 + 1 + 3 * 8 + 4 + 4 +
                   4 + 8 * itsTimes.size();
    for (const XString& name : itsChannelNames) usage += 4 + name.size();
    for (const XString& name : itsComponentNames) usage += 4 + name.size();
    return usage;
}

void XImageSample::WriteStream2(XStream& stream, UInt32 options) const {
    XDataSample::WriteStream2(stream, options);
    stream.WriteVersion(kVersion);
    stream.WriteString(XString(itsPath.string()));
    for (UInt32 size : itsSize) stream.Write32(size);
    stream.Write32(itsComponentCount);
    stream.Write8(UInt8(itsVoxelType));
    for (double value : itsCalibration) stream.WriteFloat64S(value);
    // Each list is written as a count followed by its items, so ReadStream2 can size its vectors
    // before reading them.
    stream.WriteCount(itsChannelNames.size(), "the channel count of an image");
    for (const XString& name : itsChannelNames) stream.WriteString(name);
    stream.WriteCount(itsComponentNames.size(), "the component count of an image");
    for (const XString& name : itsComponentNames) stream.WriteString(name);
    stream.WriteCount(itsTimes.size(), "the timepoint count of an image");
    for (const XTime& time : itsTimes) stream.Write64S(time.GetTicks());
}

void XImageSample::ReadStream2(XStream& stream, UInt32 options) {
    XDataSample::ReadStream2(stream, options);
    ReadCheckedClassVersion(stream, kVersion, 0);
    // Everything is read into locals first, so a Corrupt throw partway through leaves the sample's
    // fields as they were.
    const std::filesystem::path path(std::string(stream.ReadString()));
    UInt32 size[3];
    for (UInt32& value : size) {
        value = stream.Read32();
        // Each size must lie in 1..INT32_MAX, which keeps GetBounds' SInt32 conversion in range.
        if (value == 0 || value > kMaxSize) Corrupt("bad size");
    }
    const UInt32 components = stream.Read32();
    if (components == 0 || components > kMaxComponents) Corrupt("bad component count");
    const UInt8 type = stream.Read8();
    // Any voxel type above kFloat32 is rejected.
    if (type > UInt8(XVoxelType::kFloat32)) Corrupt("unknown voxel type");
    double calibration[3];
    for (double& value : calibration) {
        value = stream.ReadFloat64S();
        if (!IsCalibration(value)) Corrupt("bad calibration");
    }
    const UInt32 channels = stream.ReadCount(4);
    if (channels == 0 || channels > kMaxPlanes) Corrupt("bad channel count");
    std::vector<XString> channelNames(channels);
    for (XString& name : channelNames) name = stream.ReadString();
    const UInt32 componentNameCount = stream.ReadCount(4);
    // Component names are optional: either none or exactly one per component; 3 components, for
    // example, accept 0 or 3 names.
    if (componentNameCount != 0 && componentNameCount != components) Corrupt("component names do not match");
    std::vector<XString> componentNames(componentNameCount);
    for (XString& name : componentNames) name = stream.ReadString();
    const UInt32 timepoints = stream.ReadCount(8);
    if (timepoints == 0 || timepoints > kMaxPlanes) Corrupt("bad timepoint count");
    std::vector<XTime> times(timepoints);
    for (XTime& time : times) time = XTime(stream.Read64S());

    // Assignment starts only after every check has passed. Loading does not call SampleChanged.
    itsPath = path;
    std::copy(std::begin(size), std::end(size), itsSize);
    itsComponentCount = components;
    itsVoxelType = XVoxelType(type);
    std::copy(std::begin(calibration), std::end(calibration), itsCalibration);
    itsChannelNames = std::move(channelNames);
    itsComponentNames = std::move(componentNames);
    itsTimes = std::move(times);
}
