/*
 * Holds chart values as series of items, each item carrying one double per dimension, and writes
 * them to or reads them from an XStream. AddSeries sizes every item's values to the current
 * dimension count, so dimensions must be set before series are added. Read relies on this by
 * building the source with the stored dimension count before adding its series. The minimum and
 * maximum scans skip NaN and return NaN when no value remains.
 */
#include "XContainedChartDataSource.h"

#include <cmath>
#include <fmt/format.h>
#include <limits>

#include "XException.h"
#include "XStorable.h"
#include "XStream.h"

namespace {
constexpr XVersion kStoredVersion{530, 0};
// The most dimensions a stored data source may declare.
constexpr UInt32 kMaxDimensions = 4096;
}  // namespace

XContainedChartDataSource::XContainedChartDataSource(UInt32 dimensionCount) : itsDimensions(dimensionCount) {}

UInt32 XContainedChartDataSource::AddSeries(UInt32 itemCount, const XString& name) {
    // Every item gets GetDimensionCount() zero values, which keeps it in step with the dimensions
    // that exist now.
    Series series{name, std::vector<Item>(itemCount, Item{kEmptyString, {}, std::vector<double>(GetDimensionCount())})};
    for (Item& item : series.itsItems) item.itsColour = XARGB32Colour(255, 0, 0, 0);
    itsSeries.push_back(std::move(series));
    // The new series is last, so its number is the count minus one.
    return GetSeriesCount() - 1;
}

UInt32 XContainedChartDataSource::GetMaxItemCount() const {
    size_t most = 0;
    for (const Series& series : itsSeries) most = std::max(most, series.itsItems.size());
    return UInt32(most);
}

double XContainedChartDataSource::GetDimensionMinimum(UInt32 dimension) const {
    double low = std::numeric_limits<double>::quiet_NaN();
    for (const Series& series : itsSeries)
        for (const Item& item : series.itsItems) {
            // .at throws std::out_of_range when the dimension is past an item's values.
            const double v = item.itsValues.at(dimension);
            // While low is NaN, !(v >= low) is true, so the first non-NaN value becomes the
            // minimum; after that the test is a plain less-than.
            if (!std::isnan(v) && !(v >= low)) low = v;
        }
    return low;
}

double XContainedChartDataSource::GetDimensionMaximum(UInt32 dimension) const {
    double high = std::numeric_limits<double>::quiet_NaN();
    for (const Series& series : itsSeries)
        for (const Item& item : series.itsItems) {
            const double v = item.itsValues.at(dimension);
            if (!std::isnan(v) && !(v <= high)) high = v;
        }
    return high;
}

std::unique_ptr<XContainedChartDataSource> XContainedChartDataSource::Copy() const {
    return std::make_unique<XContainedChartDataSource>(*this);
}

void XContainedChartDataSource::Write(XStream& stream) const {
    // The field order must match Read exactly. Item values carry no count of their own, because
    // the reader takes the count from the dimensions.
    stream.WriteVersion(kStoredVersion);
    stream.WriteString(itsName);
    stream.Write32(GetDimensionCount());
    for (const Dimension& dimension : itsDimensions) {
        stream.WriteString(dimension.itsName);
        stream.Write32(dimension.itsType);
    }
    stream.Write32(GetSeriesCount());
    for (const Series& series : itsSeries) {
        stream.WriteString(series.itsName);
        stream.Write32(UInt32(series.itsItems.size()));
        for (const Item& item : series.itsItems) {
            stream.WriteString(item.itsName);
            stream.WriteARGB32(item.itsColour.GetARGB32());
            for (double value : item.itsValues) stream.WriteFloat64S(value);
        }
    }
}

std::unique_ptr<XContainedChartDataSource> XContainedChartDataSource::Read(XStream& stream) {
    XStorable::ReadCheckedClassVersion(stream, kStoredVersion, 0);
    XString name = stream.ReadString();
    // A dimension takes at least its name's length word and its type.
    const UInt32 dimensions = stream.ReadCount(8);
    // The cap limits the size of the dimension table and of each item's values before any of them
    // is read.
    if (dimensions > kMaxDimensions)
        throw XException(kErrStreamCorrupt, XString(fmt::format("a chart with {} dimensions", dimensions)));
    // Building the source with the dimension count first lets AddSeries below size each item's
    // values to match the stream.
    auto source = std::make_unique<XContainedChartDataSource>(dimensions);
    source->itsName = std::move(name);
    for (Dimension& dimension : source->itsDimensions) {
        dimension.itsName = stream.ReadString();
        dimension.itsType = stream.Read32();
    }
    const UInt32 seriesCount = stream.ReadCount(8);
    for (UInt32 s = 0; s < seriesCount; ++s) {
        XString seriesName = stream.ReadString();
        // An item takes its name's length word, its colour and its values.
        const UInt32 items = stream.ReadCount(8 + 8 * size_t(dimensions));
        // AddSeries creates every item up front, and the loop then fills names, colours and values
        // in stored order.
        const UInt32 index = source->AddSeries(items, seriesName);
        for (Item& item : source->itsSeries[index].itsItems) {
            item.itsName = stream.ReadString();
            item.itsColour = XARGB32Colour::FromARGB32(stream.ReadARGB32());
            for (double& value : item.itsValues) value = stream.ReadFloat64S();
        }
    }
    // On any exception the unique_ptr frees the partly read source, so the caller gets either a
    // whole source or none.
    return source;
}
