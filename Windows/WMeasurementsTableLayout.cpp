/*
 * Reads and writes the column layout as numbered preference entries in one section, numbered from
 * 1 with no gaps. Reading stops at the first number whose "Strategy Name" key is missing. Apply
 * pairs the stored entries, in order, with the columns that share both header lines. Save merges
 * the displayed order back into the stored entries, so entries of hidden columns keep their place.
 */
#include "WMeasurementsTableLayout.h"

#include <algorithm>
#include <string>

static bool SameHeader(const WMeasurementsTableLayout::Column& a, const WMeasurementsTableLayout::Column& b) {
    return a.itsDisplayName == b.itsDisplayName && a.itsChannelName == b.itsChannelName;
}

WMeasurementsTableLayout::WMeasurementsTableLayout(XPrefsSaver& prefs, const XString& section)
    : itsPrefs(prefs), itsSection(section) {}

// Builds keys such as Key(3, "Column Width"), which gives "3 Column Width".
XString WMeasurementsTableLayout::Key(size_t number, const char* name) {
    return XString(std::to_string(number) + " " + name);
}

// Only the Strategy Name key decides whether an entry exists, so a missing number ends the list.
bool WMeasurementsTableLayout::HasEntry(size_t number) const {
    return itsPrefs.EntryExists(itsSection, Key(number, "Strategy Name"));
}

WMeasurementsTableLayout::Column WMeasurementsTableLayout::ReadEntry(size_t number) const {
    Column entry;
    entry.itsDisplayName = itsPrefs.ReadString(itsSection, Key(number, "Strategy Name"), kEmptyString);
    entry.itsChannelName = itsPrefs.ReadString(itsSection, Key(number, "Channel Name"), kEmptyString);
    // A missing width reads as 0, yet the entry is still marked as having a stored width.
    entry.itsWidth = static_cast<SInt32>(itsPrefs.Read32(itsSection, Key(number, "Column Width"), 0));
    entry.itsHasStoredWidth = true;
    return entry;
}

std::vector<WMeasurementsTableLayout::Column> WMeasurementsTableLayout::ReadEntries() const {
    std::vector<Column> entries;
    for (size_t number = 1; HasEntry(number); ++number) entries.push_back(ReadEntry(number));
    return entries;
}

std::vector<WMeasurementsTableLayout::Column> WMeasurementsTableLayout::Apply(
    const std::vector<Column>& columns) const {
    std::vector<Column> remaining = columns;
    // Records each column's index in the input so the caller can map the result back to its own
    // list.
    for (size_t i = 0; i < remaining.size(); ++i) remaining[i].itsPosition = i;
    std::vector<Column> result;
    // Each entry takes the first remaining column with the same headers, so two columns that share
    // a header take two entries in turn. Entries that match nothing are skipped, and the loop ends
    // early once every column is placed.
    for (size_t number = 1; HasEntry(number) && !remaining.empty(); ++number) {
        Column entry = ReadEntry(number);
        auto match = std::find_if(remaining.begin(), remaining.end(),
                                  [&](const Column& c) { return SameHeader(c, entry); });
        if (match == remaining.end()) continue;
        Column placed = *match;
        placed.itsWidth = entry.itsWidth;
        placed.itsHasStoredWidth = true;
        result.push_back(placed);
        remaining.erase(match);
    }
    // Unplaced columns follow in input order and keep the width fields they came with.
    result.insert(result.end(), remaining.begin(), remaining.end());
    return result;
}

// Walks the stored entries in order. For stored [A, X, B] and current [B, A]: A matches at index
// 1, so B and A move over and merged is [B, A]. X is not shown; merged has 0 of it against 1
// stored, so it is kept: [B, A, X]. B is already in merged, 1 against 1 stored, so it is not added
// again. The result is [B, A, X].
void WMeasurementsTableLayout::Save(const std::vector<Column>& current) {
    std::vector<Column> remaining = current;
    std::vector<Column> merged;
    std::vector<Column> stored;
    for (size_t number = 1; HasEntry(number); ++number) {
        Column entry = ReadEntry(number);
        stored.push_back(entry);
        auto same = [&](const Column& c) { return SameHeader(c, entry); };
        auto match = std::find_if(remaining.begin(), remaining.end(),
                                  [&](const Column& c) { return SameHeader(c, entry); });
        if (match != remaining.end()) {
            // The shown columns up to the match keep their order ahead of it.
            merged.insert(merged.end(), remaining.begin(), match + 1);
            remaining.erase(remaining.begin(), match + 1);
        } else if (std::count_if(merged.begin(), merged.end(), same) <
                   std::count_if(stored.begin(), stored.end(), same)) {
            // Columns that share a header (a measurement in voxels and in
            // micrometres) keep as many entries as were stored.
            merged.push_back(entry);
        }
    }
    merged.insert(merged.end(), remaining.begin(), remaining.end());
    // Rewrites entries 1 to merged.size() in merged order, with numbering restarted at 1.
    for (size_t i = 0; i < merged.size(); ++i) {
        itsPrefs.WriteString(itsSection, Key(i + 1, "Strategy Name"), merged[i].itsDisplayName);
        itsPrefs.WriteString(itsSection, Key(i + 1, "Channel Name"), merged[i].itsChannelName);
        itsPrefs.Write32(itsSection, Key(i + 1, "Column Width"), static_cast<UInt32>(merged[i].itsWidth));
    }
}
