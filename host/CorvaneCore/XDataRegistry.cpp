#include "XDataRegistry.h"

void* XDataRegistry::sValues[XDataRegistry::kSlotCount] = {};
