#pragma once
// The data of a chart: a table of double values indexed by series, item and
// dimension. Dimensions have names and types (kTypeTime marks time values in
// XTime ticks); series have names; items have names, colours and one value
// per dimension. A chart sample owns its data source.
#include <memory>
#include <vector>

#include "XARGB32Colour.h"
#include "XString.h"

class XStream;

class XContainedChartDataSource {
public:
    static constexpr UInt32 kTypeDefault = 0;
    static constexpr UInt32 kTypeTime = 1;

    struct Dimension {
        XString itsName;
        UInt32 itsType = kTypeDefault;
        bool operator==(const Dimension&) const = default;
    };
    struct Item {
        XString itsName;
        XARGB32Colour itsColour;
        std::vector<double> itsValues;
        bool operator==(const Item&) const = default;
    };
    struct Series {
        XString itsName;
        std::vector<Item> itsItems;
        bool operator==(const Series&) const = default;
    };

    explicit XContainedChartDataSource(UInt32 dimensionCount = 0);

    const XString& GetName() const { return itsName; }
    void SetName(const XString& name) { itsName = name; }

    UInt32 GetDimensionCount() const { return UInt32(itsDimensions.size()); }
    const XString& GetDimensionName(UInt32 dimension) const { return itsDimensions.at(dimension).itsName; }
    void SetDimensionName(UInt32 dimension, const XString& name) { itsDimensions.at(dimension).itsName = name; }
    UInt32 GetDimensionType(UInt32 dimension) const { return itsDimensions.at(dimension).itsType; }
    void SetDimensionType(UInt32 dimension, UInt32 type) { itsDimensions.at(dimension).itsType = type; }

    // Appends a series of `itemCount` unnamed black items with every value 0; answers its number.
    UInt32 AddSeries(UInt32 itemCount, const XString& name);
    UInt32 GetSeriesCount() const { return UInt32(itsSeries.size()); }
    const Series& GetSeries(UInt32 series) const { return itsSeries.at(series); }
    const XString& GetSeriesName(UInt32 series) const { return itsSeries.at(series).itsName; }
    UInt32 GetItemCount(UInt32 series) const { return UInt32(itsSeries.at(series).itsItems.size()); }
    // The most items any series has.
    UInt32 GetMaxItemCount() const;

    const XString& GetItemName(UInt32 series, UInt32 item) const { return ItemAt(series, item).itsName; }
    void SetItemName(UInt32 series, UInt32 item, const XString& name) { ItemAt(series, item).itsName = name; }
    XARGB32Colour GetItemColour(UInt32 series, UInt32 item) const { return ItemAt(series, item).itsColour; }
    void SetItemColour(UInt32 series, UInt32 item, XARGB32Colour colour) { ItemAt(series, item).itsColour = colour; }
    double GetValue(UInt32 series, UInt32 item, UInt32 dimension) const {
        return ItemAt(series, item).itsValues.at(dimension);
    }
    void SetValue(UInt32 series, UInt32 item, UInt32 dimension, double value) {
        ItemAt(series, item).itsValues.at(dimension) = value;
    }

    // The smallest and largest value of a dimension over every item; NaN when
    // there is no item. NaN values are skipped.
    double GetDimensionMinimum(UInt32 dimension) const;
    double GetDimensionMaximum(UInt32 dimension) const;

    std::unique_ptr<XContainedChartDataSource> Copy() const;
    bool operator==(const XContainedChartDataSource&) const = default;

    // Stored form: version word, name, dimensions, series with their items.
    void Write(XStream& stream) const;
    // XException (1005, 1015 or a damaged stream) without partial results.
    static std::unique_ptr<XContainedChartDataSource> Read(XStream& stream);

private:
    const Item& ItemAt(UInt32 series, UInt32 item) const { return itsSeries.at(series).itsItems.at(item); }
    Item& ItemAt(UInt32 series, UInt32 item) { return itsSeries.at(series).itsItems.at(item); }

    XString itsName;
    std::vector<Dimension> itsDimensions;
    std::vector<Series> itsSeries;
};
