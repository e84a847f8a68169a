/*
 * Keeps the list of panes showing the overlay, updated by the panes through AddOwner and
 * RemoveOwner.
 */
#include "XImageOverlay.h"

#include <algorithm>

#include "XImagePane.h"

XImageOverlay::~XImageOverlay() {
    // Iterates a copy, since RemoveOverlay calls back into RemoveOwner and shrinks itsOwners.
    for (XImagePane* pane : std::vector<XImagePane*>(itsOwners)) pane->RemoveOverlay(this, true);
}

void XImageOverlay::Destroy() { delete this; }

void XImageOverlay::RefreshOwners(bool now) {
    for (XImagePane* pane : itsOwners) pane->Refresh(now);
}

void XImageOverlay::AddOwner(XImagePane* pane) {
    if (std::find(itsOwners.begin(), itsOwners.end(), pane) == itsOwners.end()) itsOwners.push_back(pane);
}

void XImageOverlay::RemoveOwner(XImagePane* pane) { std::erase(itsOwners, pane); }
