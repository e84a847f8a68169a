#pragma once
// One of a session's three tables (measured objects, track, summary) as the
// commands show and export it: bound like the view binds it, sorted and
// with rows selected on request, rendered as aligned text, JSON or the
// table's own delimited export.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "XSessionTableProtocol.h"

class XTableView {
public:
    enum class View { kObjects, kTrack, kSummary };
    // "objects", "track", "summary".
    static const std::vector<std::string>& GetViewNames();
    static View ParseView(const std::string& name);
    static std::string GetViewName(View view);

    XTableView(UInt32 sessionID, View view);

    const XSessionTableProtocol& GetTable() const { return *itsTable; }
    XSessionTableProtocol& GetTable() { return *itsTable; }
    View GetView() const { return itsView; }

    // Sorts by the column with this heading (UTF-8), or failing that by the
    // first column of this measurement name ("Mean" or "Mean [DAPI]").
    // XException kErrBadArgument when no column answers.
    void Sort(const std::string& heading, bool descending);
    // Selects the rows of the given object indices (statistic numbers 0 to 6
    // in the summary). XException kErrBadArgument for one the table does not show.
    void SelectRows(const std::vector<UInt32>& indices);
    // How many indices a row list may name.
    UInt32 GetIndexLimit() const;

    // Heads the columns of the text and delimited outputs with their
    // measurement keys ("Surface Area (Cal.)", "Mean [DAPI]"), unique in a
    // table, instead of the headings the view shows.
    void SetKeyHeadings(bool keys);
    // "shown", "keys".
    static const std::vector<std::string>& GetHeadingsNames();

    // The rows to show: the selected ones when any are, else all, in display order.
    std::vector<SInt32> GetOutputRows() const;
    // A cell as shown; the colour column shows its colour as #RRGGBB.
    XString GetCellText(SInt32 row, SInt32 column) const;

    // Aligned columns; a table wider than `width` characters is shown in
    // blocks of columns, each repeating the first column.
    std::string ToText(size_t width) const;
    nlohmann::ordered_json ToJSON() const;
    // The table's delimited export with its header line: tab-separated, or
    // comma-separated with quoted cells. 8-bit text.
    XString Export(bool commaSeparated);

private:
    UInt32 itsSessionID;
    View itsView;
    bool itsKeyHeadings = false;
    // The module's table, holding the session while the view lives.
    std::unique_ptr<XSessionTableProtocol> itsTable;
};
