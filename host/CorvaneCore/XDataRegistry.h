#pragma once
// Process-wide slots through which the application and its modules publish
// shared objects to one another. Each slot has one agreed meaning.
#include <cstddef>

struct XDataRegistry {
    static constexpr size_t kSlotCount = 16;
    // Slot 2: the measurement strategy registry (an XMeasurementStrategyManager).
    static constexpr size_t kMeasurementStrategySlot = 2;

    static void* sValues[kSlotCount];
};
