/*
 * Reads the attributes an OME-TIFF reader needs from the first Pixels element of OME-XML text,
 * walking the tags the scanner yields in order. Parse ignores everything before that Pixels start
 * tag, reads its sizes and physical sizes, then gathers Channel, TiffData, UUID and Plane children
 * until Pixels closes. Malformed, partial or non-finite numbers become absent values, and lengths
 * and times are scaled by a sibling unit attribute.
 */
#include "XOmeDescription.h"

#include <charconv>
#include <cmath>

#include "XPhysicalUnits.h"
#include "XXmlTagScanner.h"

namespace {
using Tag = XXmlTagScanner::Tag;

// The whole text must parse as an unsigned integer: "12" gives 12, while "12px", "-3", an
// overflowing value or an empty one give none.
std::optional<UInt64> CountOf(const Tag& tag, std::string_view name) {
    auto text = tag.Find(name);
    if (!text) return std::nullopt;
    UInt64 value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

std::optional<double> NumberOf(const Tag& tag, std::string_view name) {
    auto text = tag.Find(name);
    if (!text) return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // Trailing text, infinities and NaN are rejected so later arithmetic never sees them.
    if (error != std::errc() || end != text->data() + text->size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A length attribute with its unit attribute (micrometres when absent), in micrometres.
std::optional<double> LengthOf(const Tag& tag, const XString& name) {
    auto value = NumberOf(tag, name);
    if (!value) return std::nullopt;
    // The unit is in an attribute named after the value plus "Unit": PhysicalSizeX="0.5" with
    // PhysicalSizeXUnit="nm" gives 0.5 × 1e-3 = 0.0005 micrometres, and an unknown unit makes the
    // whole length absent.
    auto unit = tag.Find(name + "Unit");
    auto scale = unit ? XPhysicalUnits::MicrometresPer(*unit) : std::optional<double>(1.0);
    if (!scale) return std::nullopt;
    return *value * *scale;
}

// A time attribute with its unit attribute (seconds when absent), in seconds.
std::optional<double> TimeOf(const Tag& tag, const XString& name) {
    auto value = NumberOf(tag, name);
    if (!value) return std::nullopt;
    auto unit = tag.Find(name + "Unit");
    auto scale = unit ? XPhysicalUnits::SecondsPer(*unit) : std::optional<double>(1.0);
    if (!scale) return std::nullopt;
    return *value * *scale;
}

void ReadPixels(const Tag& tag, XOmeDescription& result) {
    result.itsHasPixels = true;
    result.itsSizeX = CountOf(tag, "SizeX");
    result.itsSizeY = CountOf(tag, "SizeY");
    result.itsSizeZ = CountOf(tag, "SizeZ");
    result.itsSizeC = CountOf(tag, "SizeC");
    result.itsSizeT = CountOf(tag, "SizeT");
    result.itsDimensionOrder = tag.Find("DimensionOrder").value_or(XString());
    result.itsPhysicalSize[0] = LengthOf(tag, "PhysicalSizeX");
    result.itsPhysicalSize[1] = LengthOf(tag, "PhysicalSizeY");
    result.itsPhysicalSize[2] = LengthOf(tag, "PhysicalSizeZ");
    result.itsTimeIncrement = TimeOf(tag, "TimeIncrement");
}

XOmeDescription::TiffData ReadTiffData(const Tag& tag) {
    XOmeDescription::TiffData data;
    // A missing IFD is marked by itsHasIFD instead of by zero, since zero is a valid page; missing
    // First indices default to 0.
    if (auto ifd = CountOf(tag, "IFD")) data.itsIFD = *ifd, data.itsHasIFD = true;
    data.itsFirstZ = CountOf(tag, "FirstZ").value_or(0);
    data.itsFirstC = CountOf(tag, "FirstC").value_or(0);
    data.itsFirstT = CountOf(tag, "FirstT").value_or(0);
    data.itsPlaneCount = CountOf(tag, "PlaneCount");
    return data;
}

XOmeDescription::Plane ReadPlane(const Tag& tag) {
    XOmeDescription::Plane plane;
    plane.itsTheZ = CountOf(tag, "TheZ").value_or(0);
    plane.itsTheC = CountOf(tag, "TheC").value_or(0);
    plane.itsTheT = CountOf(tag, "TheT").value_or(0);
    plane.itsDeltaT = TimeOf(tag, "DeltaT");
    return plane;
}
}  // namespace

bool XOmeDescription::IsOME(std::string_view text) {
    // Both "<OME " and "<ome:OME>" match, while "<OMEX" or "XOME " do not; at the very end of the
    // text the following character is taken as '\0', which fails the test.
    for (size_t at = text.find("OME"); at != std::string_view::npos; at = text.find("OME", at + 1)) {
        // "<OME" or "<prefix:OME", followed by a blank or the tag's end.
        const bool opened = at > 0 && (text[at - 1] == '<' || text[at - 1] == ':');
        const char next = at + 3 < text.size() ? text[at + 3] : '\0';
        if (opened && (next == ' ' || next == '>' || next == '\n' || next == '\r' || next == '\t')) return true;
    }
    return false;
}

XOmeDescription XOmeDescription::Parse(std::string_view text) {
    XOmeDescription result;
    bool inPixels = false, inTiffData = false;
    for (const Tag& tag : XXmlTagScanner::Scan(text)) {
        // A self-closing Pixels element has no children, so parsing stops right after its
        // attributes.
        if (!inPixels) {
            if (tag.itsName == "Pixels" && !tag.itsIsEnd) {
                ReadPixels(tag, result);
                inPixels = !tag.itsIsEmpty;
                if (!inPixels) break;
            }
            continue;
        }
        // Only the first Pixels element is read: its end tag stops the scan before any later
        // image.
        if (tag.itsName == "Pixels" && tag.itsIsEnd) break;
        if (tag.itsIsEnd) {
            if (tag.itsName == "TiffData") inTiffData = false;
            continue;
        }
        if (tag.itsName == "Channel") {
            // Names and sample counts are pushed together so both vectors stay the same length and
            // share channel indices; samples default to 1.
            result.itsChannelNames.push_back(tag.Find("Name").value_or(XString()));
            result.itsChannelSamples.push_back(CountOf(tag, "SamplesPerPixel").value_or(1));
        } else if (tag.itsName == "TiffData") {
            result.itsTiffData.push_back(ReadTiffData(tag));
            inTiffData = !tag.itsIsEmpty;
        } else if (tag.itsName == "UUID" && inTiffData) {
            result.itsTiffData.back().itsFileName = tag.Find("FileName").value_or(XString());
        } else if (tag.itsName == "Plane") {
            result.itsPlanes.push_back(ReadPlane(tag));
        }
    }
    return result;
}
