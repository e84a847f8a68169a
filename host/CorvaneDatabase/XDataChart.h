#pragma once
// A chart sample: its data source and how to show it. Each of the three axes
// (0 x, 1 y, 2 z) shows one data dimension, the item number
// (kDimensionItemNumber) or nothing (kDimensionNone). Per dimension the chart
// keeps axis properties (kPropertyMinimum .. kPropertyMinorInterval) and a
// divider that scales its values for display (time in minutes, say); display
// properties apply to the whole chart (kDisplaySharedScale: 1.0 when the
// three axes share one scale).
#include <array>
#include <map>
#include <memory>
#include <optional>

#include "XChartAxis.h"
#include "XContainedChartDataSource.h"
#include "XDataSample.h"

class XDataChart : public XDataSample {
public:
    static constexpr XVersion kVersion{529, 0};

    static constexpr SInt32 kDimensionItemNumber = -1;
    static constexpr SInt32 kDimensionNone = -2;
    static constexpr UInt32 kAxisCount = 3;

    static constexpr UInt32 kPropertyMinimum = 0;
    static constexpr UInt32 kPropertyMaximum = 1;
    static constexpr UInt32 kPropertyMajorInterval = 2;
    static constexpr UInt32 kPropertyMinorInterval = 3;
    static constexpr UInt32 kDisplaySharedScale = 18;

    // A chart of no data: the x axis shows item numbers, the others nothing.
    explicit XDataChart(const XString& name = kEmptyString);
    // The chart owns the data source. The x axis shows item numbers, the y
    // axis dimension 0 and the z axis dimension 1 when the data have them.
    XDataChart(const XString& name, std::unique_ptr<XContainedChartDataSource> source);

    XVersion GetVersion() const override { return kVersion; }

    const XContainedChartDataSource& GetDataSource() const { return *itsSource; }
    // Replaces the data source (the chart owns it from then on).
    void AttachDataSource(std::unique_ptr<XContainedChartDataSource> source);

    SInt32 GetAxisDimension(UInt32 axis) const { return itsAxisDimensions.at(axis); }
    void SetAxisDimension(UInt32 axis, SInt32 dimension);

    // The data's range on a dimension (item numbers count from 1), unrounded.
    XChartAxis GetDimensionAxis(SInt32 dimension) const;

    void SetDimensionProperty(SInt32 dimension, UInt32 property, double value);
    std::optional<double> GetDimensionProperty(SInt32 dimension, UInt32 property) const;
    void SetDimensionDivider(SInt32 dimension, double divider);
    // 1.0 unless set.
    double GetDimensionDivider(SInt32 dimension) const;
    void SetDisplayProperty(UInt32 property, double value);
    std::optional<double> GetDisplayProperty(UInt32 property) const;

    const std::map<std::pair<SInt32, UInt32>, double>& GetDimensionProperties() const { return itsProperties; }
    const std::map<UInt32, double>& GetDisplayProperties() const { return itsDisplay; }

    void Copy(const XDataSample& source, UInt32 purpose) override;
    UInt64 GetStreamUsage() const override;
    void ReadStream2(XStream& stream, UInt32 options) override;
    void WriteStream2(XStream& stream, UInt32 options) const override;

private:
    void CheckDimension(SInt32 dimension) const;

    std::unique_ptr<XContainedChartDataSource> itsSource;
    std::array<SInt32, kAxisCount> itsAxisDimensions{kDimensionItemNumber, kDimensionNone, kDimensionNone};
    std::map<std::pair<SInt32, UInt32>, double> itsProperties;
    std::map<SInt32, double> itsDividers;
    std::map<UInt32, double> itsDisplay;
};
