#pragma once
// A width and height in pixels.
#include "XTypes.h"

struct XSize {
    SInt32 itsWidth = 0;
    SInt32 itsHeight = 0;

    constexpr bool operator==(const XSize&) const = default;
};
