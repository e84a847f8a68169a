#pragma once
// The "Color" column: painted with the object's colour, not exported. Its
// value orders colours by hue, then saturation, then brightness.
#include "XMeasurementDisplayStrategy.h"

class XARGB32Colour;

class XObjectColorDisplayStrategy : public XMeasurementDisplayStrategy {
public:
    XObjectColorDisplayStrategy();

    bool CanSummarize() const override { return false; }
    bool IsAvailable(const XDataMeasurementSession&) const override { return true; }
    bool IsExportable() const override { return false; }
    double GetCellValue(const XMeasurementObject& object, const XColumnPair& column) const override;
    // Fills the cell, less two pixels on every side, with the object's colour.
    void DrawCell(const XMeasurementObject& object, const XColumnPair& column, XDrawContext& dc,
                  const XRect& rect) const override;
    XSize GetCellExtent(const XMeasurementObject& object, const XColumnPair& column,
                        const XTextMetrics& metrics) const override;

    // hue × 65536 + saturation × 256 + brightness (the largest of red, green, blue).
    static double GetSortValue(const XARGB32Colour& colour);
};
