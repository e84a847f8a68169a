/*
 * Holds the installed library view in one file-scope pointer, and a view being destroyed
 * uninstalls itself if it is installed.
 */
#include "XLibraryView.h"

namespace {
XLibraryView* gLibraryView = nullptr;
}  // namespace

XLibraryView::~XLibraryView() {
    if (gLibraryView == this) gLibraryView = nullptr;
}

XLibraryView* XLibraryView::GetLibraryView() { return gLibraryView; }

void XLibraryView::SetLibraryView(XLibraryView* view) { gLibraryView = view; }

void XLibraryView::SelectAndShowSample(UInt32 sampleID, bool) { itsSelected = sampleID; }
