/*
 * A chart sample that owns a data source together with its axis assignments, per-dimension
 * properties and dividers, and display properties. Setters check their arguments where needed and
 * then call SampleChanged(1). WriteStream2 and ReadStream2 put the chart's own fields after those
 * of XDataSample in a fixed order, and GetStreamUsage measures their size by writing to memory.
 * Reading builds a separate chart through the normal setters, so every stored value passes the
 * same checks. That chart is moved into this one only after the whole stream has been read.
 */
#include "XDataChart.h"

#include <fmt/format.h>

#include "XException.h"
#include "XMemoryStream.h"
#include "XStream.h"

XDataChart::XDataChart(const XString& name) : XDataChart(name, std::make_unique<XContainedChartDataSource>()) {}

XDataChart::XDataChart(const XString& name, std::unique_ptr<XContainedChartDataSource> source)
    : XDataSample(name), itsSource(std::move(source)) {
    // A null source is replaced by an empty one, because the other methods dereference itsSource
    // without a check.
    if (!itsSource) itsSource = std::make_unique<XContainedChartDataSource>();
    const UInt32 dimensions = itsSource->GetDimensionCount();
    // By default the first axis shows item numbers and the next two show dimensions 0 and 1 where
    // the source has them. A one-dimension source gives {item number, 0, none}.
    itsAxisDimensions = {kDimensionItemNumber, dimensions > 0 ? 0 : kDimensionNone,
                         dimensions > 1 ? 1 : kDimensionNone};
}

void XDataChart::AttachDataSource(std::unique_ptr<XContainedChartDataSource> source) {
    if (!source) throw XException(kErrBadArgument, "a chart needs a data source");
    itsSource = std::move(source);
    SampleChanged(1);
}

void XDataChart::CheckDimension(SInt32 dimension) const {
    // Negative values from kDimensionNone upward pass as the special dimensions without a count
    // check. Non-negative values must index an existing dimension of the source.
    if (dimension < kDimensionNone || (dimension >= 0 && UInt32(dimension) >= itsSource->GetDimensionCount()))
        throw XException(kErrBadArgument, XString(fmt::format("the chart has no dimension {}", dimension)));
}

void XDataChart::SetAxisDimension(UInt32 axis, SInt32 dimension) {
    CheckDimension(dimension);
    itsAxisDimensions.at(axis) = dimension;
    SampleChanged(1);
}

XChartAxis XDataChart::GetDimensionAxis(SInt32 dimension) const {
    CheckDimension(dimension);
    // The item-number axis runs from 1 to the longest series' item count. The upper bound is at
    // least 1, so an empty chart gets 1 to 1.
    if (dimension == kDimensionItemNumber) return XChartAxis(1.0, std::max<double>(1.0, itsSource->GetMaxItemCount()));
    if (dimension == kDimensionNone) return XChartAxis();
    // For a dimension with no non-NaN value, both bounds are NaN, and XChartAxis::Settle turns
    // that into 0 to 1 when the axis is rounded.
    return XChartAxis(itsSource->GetDimensionMinimum(UInt32(dimension)),
                      itsSource->GetDimensionMaximum(UInt32(dimension)));
}

void XDataChart::SetDimensionProperty(SInt32 dimension, UInt32 property, double value) {
    CheckDimension(dimension);
    itsProperties[{dimension, property}] = value;
    SampleChanged(1);
}

std::optional<double> XDataChart::GetDimensionProperty(SInt32 dimension, UInt32 property) const {
    const auto found = itsProperties.find({dimension, property});
    if (found == itsProperties.end()) return std::nullopt;
    return found->second;
}

void XDataChart::SetDimensionDivider(SInt32 dimension, double divider) {
    CheckDimension(dimension);
    // The negated test also rejects NaN, which fails every comparison.
    if (!(divider > 0.0)) throw XException(kErrBadArgument, "a dimension's divider must be above zero");
    itsDividers[dimension] = divider;
    SampleChanged(1);
}

double XDataChart::GetDimensionDivider(SInt32 dimension) const {
    const auto found = itsDividers.find(dimension);
    // An unset divider counts as 1, which leaves values unchanged.
    return found == itsDividers.end() ? 1.0 : found->second;
}

void XDataChart::SetDisplayProperty(UInt32 property, double value) {
    itsDisplay[property] = value;
    SampleChanged(1);
}

std::optional<double> XDataChart::GetDisplayProperty(UInt32 property) const {
    const auto found = itsDisplay.find(property);
    if (found == itsDisplay.end()) return std::nullopt;
    return found->second;
}

void XDataChart::Copy(const XDataSample& source, UInt32 purpose) {
    // A self-copy returns early, so the branch below never copies a chart onto itself.
    if (&source == this) return;
    // Only another XDataChart supplies chart fields. For any other sample the chart fields stay
    // unchanged, and only XDataSample::Copy runs.
    if (auto* chart = dynamic_cast<const XDataChart*>(&source)) {
        // The data source is deep-copied, so the two charts do not share their table.
        itsSource = chart->itsSource->Copy();
        itsAxisDimensions = chart->itsAxisDimensions;
        itsProperties = chart->itsProperties;
        itsDividers = chart->itsDividers;
        itsDisplay = chart->itsDisplay;
    }
    XDataSample::Copy(source, purpose);
}

UInt64 XDataChart::GetStreamUsage() const {
    XMemoryStream stream;
    // Writing the whole sample, base fields included, to memory gives its exact stored size, at
    // the cost of a full serialisation.
    WriteStream2(stream, 0);
    return stream.GetBuffer().size();
}

void XDataChart::WriteStream2(XStream& stream, UInt32 options) const {
    XDataSample::WriteStream2(stream, options);
    stream.WriteVersion(kVersion);
    itsSource->Write(stream);
    // Negative axis dimensions are stored as their 32-bit unsigned words and cast back to SInt32
    // by ReadStream2.
    for (SInt32 dimension : itsAxisDimensions) stream.Write32(UInt32(dimension));
    stream.Write32(UInt32(itsProperties.size()));
    for (const auto& [key, value] : itsProperties) {
        stream.Write32(UInt32(key.first));
        stream.Write32(key.second);
        stream.WriteFloat64S(value);
    }
    stream.Write32(UInt32(itsDividers.size()));
    for (const auto& [dimension, divider] : itsDividers) {
        stream.Write32(UInt32(dimension));
        stream.WriteFloat64S(divider);
    }
    stream.Write32(UInt32(itsDisplay.size()));
    for (const auto& [property, value] : itsDisplay) {
        stream.Write32(property);
        stream.WriteFloat64S(value);
    }
}

void XDataChart::ReadStream2(XStream& stream, UInt32 options) {
    XDataSample::ReadStream2(stream, options);
    ReadCheckedClassVersion(stream, kVersion, 0);
    // Read into a fresh chart first, so that a damaged stream leaves this one as it was.
    XDataChart read(GetName(), XContainedChartDataSource::Read(stream));
    // The setters check each stored dimension against the freshly read source and each divider for
    // being above zero, so a bad value throws before this chart's own chart fields change.
    for (UInt32 axis = 0; axis < kAxisCount; ++axis) read.SetAxisDimension(axis, SInt32(stream.Read32()));
    // The least record sizes given to ReadCount are 16 bytes for a dimension, property and value
    // (4+4+8), and 12 for a key and value (4+8).
    for (UInt32 n = stream.ReadCount(16); n > 0; --n) {
        const SInt32 dimension = SInt32(stream.Read32());
        const UInt32 property = stream.Read32();
        read.SetDimensionProperty(dimension, property, stream.ReadFloat64S());
    }
    for (UInt32 n = stream.ReadCount(12); n > 0; --n) {
        const SInt32 dimension = SInt32(stream.Read32());
        read.SetDimensionDivider(dimension, stream.ReadFloat64S());
    }
    for (UInt32 n = stream.ReadCount(12); n > 0; --n) {
        const UInt32 property = stream.Read32();
        read.SetDisplayProperty(property, stream.ReadFloat64S());
    }
    // The fields move from read only after the whole chart stream has been read; the base sample's
    // fields were already read above.
    itsSource = std::move(read.itsSource);
    itsAxisDimensions = read.itsAxisDimensions;
    itsProperties = std::move(read.itsProperties);
    itsDividers = std::move(read.itsDividers);
    itsDisplay = std::move(read.itsDisplay);
}
