#pragma once
// One table column: a channel name (empty for columns that do not repeat per
// channel) and the display strategy that fills it (not owned; none for a
// column the table makes itself, such as the summary's statistic names).
#include "XString.h"

class XMeasurementDisplayStrategy;

struct XColumnPair {
    XString itsChannelName;
    const XMeasurementDisplayStrategy* itsStrategy = nullptr;

    bool operator==(const XColumnPair&) const = default;
};
