#pragma once
// A surface that window logic draws on without knowing the toolkit: filled
// rectangles and single lines of text in one of the window's fonts. The
// desktop binding draws with the toolkit; tests record the calls.
#include "XRect.h"
#include "XString.h"
#include "XTextMetrics.h"

class XDrawContext {
public:
    // Text format flags (combinable).
    static constexpr UInt32 kTextLeft = 0x0000;
    static constexpr UInt32 kTextCentre = 0x0001;
    static constexpr UInt32 kTextRight = 0x0002;
    static constexpr UInt32 kTextVCentre = 0x0004;
    static constexpr UInt32 kTextSingleLine = 0x0020;
    static constexpr UInt32 kTextNoPrefix = 0x0800;
    static constexpr UInt32 kTextEndEllipsis = 0x8000;
    static constexpr UInt32 kTextHorizontalMask = 0x0003;

    // System colours a window paints with (ARGB).
    enum class SystemColour { kWindow, kWindowText, kHighlight, kHighlightText, kButtonShadow, kDarkShadow };

    // The fonts a window draws with.
    enum class Font { kCell, kHeader, kMessage };

    virtual ~XDrawContext() = default;

    virtual void FillRect(const XRect& rect, UInt32 argb) = 0;
    virtual void DrawText(const XString& text, const XRect& rect, UInt32 format) = 0;
    virtual void SetTextColour(UInt32 argb) = 0;
    virtual void SetFont(Font font) = 0;
    // Metrics of the current font.
    virtual const XTextMetrics& GetMetrics() const = 0;

    virtual UInt32 GetSystemColour(SystemColour colour) const;

    XSize GetTextExtent(const XString& text) const { return GetMetrics().GetTextExtent(text); }
};
