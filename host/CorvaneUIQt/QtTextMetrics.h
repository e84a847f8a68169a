/*
 * Keeps a Qt font and its metrics together so the host can measure strings and line heights. The
 * metrics are built once from the font given to the constructor.
 */
#pragma once
// Text measured with a Qt font.
#include <QFont>
#include <QFontMetrics>

#include "XTextMetrics.h"

class QtTextMetrics : public XTextMetrics {
public:
    explicit QtTextMetrics(const QFont& font) : itsFont(font), itsMetrics(font) {}

    XSize GetTextExtent(const XString& text) const override;
    SInt32 GetLineHeight() const override { return itsMetrics.height(); }
    const QFont& GetFont() const { return itsFont; }

private:
    QFont itsFont;
    QFontMetrics itsMetrics;
};
