#pragma once
// The user's stored column layout of the measurement tables: numbered
// entries under one preference section, entry N holding the keys
// "N Strategy Name" (display name), "N Channel Name" (the first header line)
// and "N Column Width" (pixels).
#include <vector>

#include "XPrefsSaver.h"
#include "XString.h"

class WMeasurementsTableLayout {
public:
    // A column as the layout knows it: its two header lines and its width.
    // `itsPosition` is its place in the list given to Apply.
    struct Column {
        XString itsDisplayName;
        XString itsChannelName;
        SInt32 itsWidth = 0;
        size_t itsPosition = 0;
        bool itsHasStoredWidth = false;
    };

    WMeasurementsTableLayout(XPrefsSaver& prefs, const XString& section);

    // The stored entries in their order.
    std::vector<Column> ReadEntries() const;

    // Orders the columns by the stored entries: each entry takes the first
    // remaining column with its two header lines, with the stored width;
    // unmatched columns follow in their previous order.
    std::vector<Column> Apply(const std::vector<Column>& columns) const;

    // Merges the current columns (display order, current widths) into the
    // stored entries and rewrites them. Stored entries of columns not shown
    // keep their place among the shown ones, as many of one header as were
    // stored.
    void Save(const std::vector<Column>& current);

private:
    static XString Key(size_t number, const char* name);
    bool HasEntry(size_t number) const;
    Column ReadEntry(size_t number) const;

    XPrefsSaver& itsPrefs;
    XString itsSection;
};
