#pragma once
// Shared set-up of the fuzz targets: the host brought up once, with the
// module attached and initialised, as the program has it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "XTypes.h"

// Brings the host up on the first call; later calls do nothing.
void StartFuzzHost();

// Aborts (a finding for the fuzzer) when `condition` is false.
void FuzzCheck(bool condition, const char* what);
