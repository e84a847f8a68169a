/*
 * Adds a two-line header row on top of the table grid. The header height comes from the header
 * font's line height, GetHeaderRect places a header cell above each column, and Draw paints the
 * header cells that meet the area before handing the cell drawing to the base table. Header
 * metrics are held apart from the cell metrics and fall back to the fixed default metrics when
 * none are given.
 */
#include "WHeaderTableWnd.h"

#include <algorithm>

#include "XFixedTextMetrics.h"

static constexpr SInt32 kHeaderMargin = 6;

static std::shared_ptr<const XTextMetrics> DefaultHeaderMetrics() {
    // The empty owner makes this pointer non-owning, so nothing is deleted when the last copy goes
    // away.
    return std::shared_ptr<const XTextMetrics>(std::shared_ptr<void>(), &XFixedTextMetrics::GetDefault());
}

WHeaderTableWnd::WHeaderTableWnd() : itsHeaderMetrics(DefaultHeaderMetrics()) {}

SInt32 WHeaderTableWnd::GetHeaderHeight() const {
    // Example: a line height of 13 gives 2 * 13 + 6 = 32.
    return 2 * itsHeaderMetrics->GetLineHeight() + kHeaderMargin;
}

XRect WHeaderTableWnd::GetHeaderRect(SInt32 column) const {
    SInt32 left = GetColumnLeft(column);
    return XRect{left, 0, left + GetColumnWidth(column), GetHeaderHeight()};
}

SInt32 WHeaderTableWnd::MeasureHeaderText(SInt32 column) const {
    HeaderText text = GetHeaderText(column);
    return std::max(itsHeaderMetrics->GetTextExtent(text.itsFirstLine).itsWidth,
                    itsHeaderMetrics->GetTextExtent(text.itsSecondLine).itsWidth);
}

void WHeaderTableWnd::SetHeaderMetrics(std::shared_ptr<const XTextMetrics> metrics) {
    // A null argument restores the defaults; AdjustTable then recomputes the extent, since the
    // header height, and with it the table height, may change.
    itsHeaderMetrics = metrics ? std::move(metrics) : DefaultHeaderMetrics();
    AdjustTable();
}

void WHeaderTableWnd::Draw(XDrawContext& dc, const XRect& area) {
    // The header spans y from 0 to the header height, so it is skipped when the area starts below
    // it.
    if (area.itsTop < GetHeaderHeight()) {
        dc.SetFont(XDrawContext::Font::kHeader);
        for (SInt32 column = 0; column < GetColumnCount(); ++column) {
            XRect rect = GetHeaderRect(column);
            if (rect.Intersects(area)) DrawHeaderCell(dc, column, rect);
        }
    }
    WTableWnd::Draw(dc, area);
}

void WHeaderTableWnd::DrawHeaderCell(XDrawContext& dc, SInt32 column, const XRect& rect) {
    HeaderText text = GetHeaderText(column);
    // Splits the cell at its vertical middle: a rect with top 0 and height 32 gives lines in 0–16
    // and 16–32, each centred and cut with an ellipsis when too wide.
    SInt32 middle = rect.itsTop + rect.GetHeight() / 2;
    const UInt32 format = XDrawContext::kTextCentre | XDrawContext::kTextVCentre | XDrawContext::kTextSingleLine |
                          XDrawContext::kTextNoPrefix | XDrawContext::kTextEndEllipsis;
    dc.SetTextColour(dc.GetSystemColour(XDrawContext::SystemColour::kWindowText));
    dc.DrawText(text.itsFirstLine, XRect{rect.itsLeft, rect.itsTop, rect.itsRight, middle}, format);
    dc.DrawText(text.itsSecondLine, XRect{rect.itsLeft, middle, rect.itsRight, rect.itsBottom}, format);
}
