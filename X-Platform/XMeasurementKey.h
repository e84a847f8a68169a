#pragma once
// A measurement key: (measurement name, channel name). The channel name is
// empty for measurements that do not depend on a channel. Keys compare byte
// for byte.
#include <utility>

#include "XString.h"

using XMeasurementKey = std::pair<XString, XString>;
