/*
 * Draws cells, headers and messages with a QPainter. SetFont switches the painter's font and the
 * metrics that GetMetrics returns together, so measurement and drawing agree. Text format bits
 * become Qt alignment flags, and system colours come from the palette copied at construction. A
 * new context starts in the cell font.
 */
#include "QtDrawContext.h"

#include <QPalette>

#include "QtText.h"

namespace {
// QColor::fromRgba reads the alpha from the top byte, so the ARGB values pass through unchanged.
QColor FromARGB(UInt32 argb) { return QColor::fromRgba(argb); }
QRect ToQRect(const XRect& r) { return QRect(r.itsLeft, r.itsTop, r.GetWidth(), r.GetHeight()); }
}  // namespace

QtDrawContext::QtDrawContext(QPainter& painter, Fonts fonts, const QPalette& palette)
    : itsPainter(painter), itsFonts(std::move(fonts)), itsPalette(palette), itsCurrent(itsFonts.itsCell.get()) {
    itsPainter.setFont(itsCurrent->GetFont());
}

QtDrawContext::Fonts QtDrawContext::FontsFor(const QFont& base) {
    QFont header = base, message = base;
    header.setBold(true);
    message.setItalic(true);
    return Fonts{std::make_shared<QtTextMetrics>(base), std::make_shared<QtTextMetrics>(header),
                 std::make_shared<QtTextMetrics>(message)};
}

void QtDrawContext::FillRect(const XRect& rect, UInt32 argb) { itsPainter.fillRect(ToQRect(rect), FromARGB(argb)); }

void QtDrawContext::DrawText(const XString& text, const XRect& rect, UInt32 format) {
    int flags = 0;
    // Any horizontal value other than centre or right falls back to left.
    switch (format & kTextHorizontalMask) {
    case kTextCentre: flags |= Qt::AlignHCenter; break;
    case kTextRight: flags |= Qt::AlignRight; break;
    default: flags |= Qt::AlignLeft; break;
    }
    flags |= (format & kTextVCentre) ? Qt::AlignVCenter : Qt::AlignTop;
    QString shown = ToQString(text);
    // Elision measures with the painter's current font, so SetFont must come before DrawText for
    // the cut to fit the rectangle's width.
    if (format & kTextEndEllipsis)
        shown = itsPainter.fontMetrics().elidedText(shown, Qt::ElideRight, rect.GetWidth());
    if (format & kTextSingleLine)
        flags |= Qt::TextSingleLine;
    itsPainter.drawText(ToQRect(rect), flags, shown);
}

void QtDrawContext::SetTextColour(UInt32 argb) { itsPainter.setPen(FromARGB(argb)); }

void QtDrawContext::SetFont(Font font) {
    // Any font other than header or message selects the cell font.
    itsCurrent = font == Font::kHeader ? itsFonts.itsHeader.get()
                 : font == Font::kMessage ? itsFonts.itsMessage.get()
                                          : itsFonts.itsCell.get();
    itsPainter.setFont(itsCurrent->GetFont());
}

UInt32 QtDrawContext::GetSystemColour(SystemColour colour) const {
    switch (colour) {
    case SystemColour::kWindow: return itsPalette.color(QPalette::Base).rgba();
    case SystemColour::kWindowText: return itsPalette.color(QPalette::Text).rgba();
    case SystemColour::kHighlight: return itsPalette.color(QPalette::Highlight).rgba();
    case SystemColour::kHighlightText: return itsPalette.color(QPalette::HighlightedText).rgba();
    case SystemColour::kButtonShadow: return itsPalette.color(QPalette::Mid).rgba();
    case SystemColour::kDarkShadow: return itsPalette.color(QPalette::Shadow).rgba();
    }
    // Colours the palette does not cover fall back to the base class's values.
    return XDrawContext::GetSystemColour(colour);
}
