/*
 * Fixed ARGB defaults that a binding can override; a value outside the enum falls back to opaque
 * black.
 */
#include "XDrawContext.h"

UInt32 XDrawContext::GetSystemColour(SystemColour colour) const {
    switch (colour) {
        case SystemColour::kWindow: return 0xFFFFFFFF;
        case SystemColour::kWindowText: return 0xFF000000;
        case SystemColour::kHighlight: return 0xFF3399FF;
        case SystemColour::kHighlightText: return 0xFFFFFFFF;
        case SystemColour::kButtonShadow: return 0xFFA0A0A0;
        case SystemColour::kDarkShadow: return 0xFF696969;
    }
    return 0xFF000000;
}
