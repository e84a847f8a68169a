#pragma once
// The library view: the program's list of the library's samples. Work that
// adds a sample a user will want to see (a new chart) selects and shows it
// there. The program installs its library view; without one there is none.
#include "XTypes.h"

class XLibraryView {
public:
    virtual ~XLibraryView();

    // The installed library view, or null.
    static XLibraryView* GetLibraryView();
    // Installs a view (null: none). The caller keeps it alive while installed.
    static void SetLibraryView(XLibraryView* view);

    // Selects the sample; with `show`, also opens it in a view. The base
    // remembers the selection.
    virtual void SelectAndShowSample(UInt32 sampleID, bool show);
    UInt32 GetSelectedSample() const { return itsSelected; }

private:
    UInt32 itsSelected = 0;
};

// Installs a library view for its lifetime, restoring the earlier one after.
class XScopedLibraryView {
public:
    explicit XScopedLibraryView(XLibraryView& view) : itsPrevious(XLibraryView::GetLibraryView()) {
        XLibraryView::SetLibraryView(&view);
    }
    ~XScopedLibraryView() { XLibraryView::SetLibraryView(itsPrevious); }
    XScopedLibraryView(const XScopedLibraryView&) = delete;
    XScopedLibraryView& operator=(const XScopedLibraryView&) = delete;

private:
    XLibraryView* itsPrevious;
};
