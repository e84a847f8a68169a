#pragma once
// A table grid with a header row whose cells hold two lines of text. The
// header is measured and drawn in the header font, which has metrics of its
// own.
#include "WTableWnd.h"

class WHeaderTableWnd : public WTableWnd {
public:
    struct HeaderText {
        XString itsFirstLine;
        XString itsSecondLine;
        bool operator==(const HeaderText&) const = default;
    };

    WHeaderTableWnd();

    // The two header lines of a column; the base has none.
    virtual HeaderText GetHeaderText(SInt32 column) const { return {}; }

    // Room for two lines and a margin.
    SInt32 GetHeaderHeight() const override;
    XRect GetHeaderRect(SInt32 column) const;
    // The wider of the two header lines, in the header font.
    SInt32 MeasureHeaderText(SInt32 column) const;

    void SetHeaderMetrics(std::shared_ptr<const XTextMetrics> metrics);
    const XTextMetrics& GetHeaderMetrics() const { return *itsHeaderMetrics; }

    // The header row, then the cells.
    void Draw(XDrawContext& dc, const XRect& area) override;

protected:
    // Draws both lines centred, one above the other.
    virtual void DrawHeaderCell(XDrawContext& dc, SInt32 column, const XRect& rect);

private:
    std::shared_ptr<const XTextMetrics> itsHeaderMetrics;
};
