/*
 * One process-wide flag, false until SetHasUI sets it.
 */
#include "XAppVersion.h"

namespace {
bool gHasUI = false;
}

bool XAppVersion::HasUI() { return gHasUI; }
void XAppVersion::SetHasUI(bool hasUI) { gHasUI = hasUI; }
