#pragma once
// XDrawContext on a QPainter: the cell, header and message fonts with their
// metrics, and the palette's colours as the system colours.
#include <QPainter>
#include <QPalette>
#include <memory>

#include "QtTextMetrics.h"
#include "XDrawContext.h"

class QtDrawContext : public XDrawContext {
public:
    struct Fonts {
        std::shared_ptr<const QtTextMetrics> itsCell;
        std::shared_ptr<const QtTextMetrics> itsHeader;
        std::shared_ptr<const QtTextMetrics> itsMessage;
    };

    QtDrawContext(QPainter& painter, Fonts fonts, const QPalette& palette);

    void FillRect(const XRect& rect, UInt32 argb) override;
    void DrawText(const XString& text, const XRect& rect, UInt32 format) override;
    void SetTextColour(UInt32 argb) override;
    void SetFont(Font font) override;
    const XTextMetrics& GetMetrics() const override { return *itsCurrent; }
    UInt32 GetSystemColour(SystemColour colour) const override;

    // The fonts of a widget: cells in its font, the header in bold, messages in italics.
    static Fonts FontsFor(const QFont& base);

private:
    QPainter& itsPainter;
    Fonts itsFonts;
    QPalette itsPalette;
    const QtTextMetrics* itsCurrent;
};
