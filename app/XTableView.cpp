/*
 * Wraps a table obtained from the session tables module service for one session and one of three
 * views. It adds what commands need: sorting by a heading or measurement name, selecting rows by
 * object index, and rendering as aligned text, JSON or delimited export. The View enum indexes the
 * view-name list, so both must keep the same order. Sort and SelectRows change the wrapped table,
 * which GetOutputRows, ToText and ToJSON then read.
 */
#include "XTableView.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "XException.h"
#include "XMemoryStream.h"
#include "XModuleServices.h"
#include "XSampleDB.h"
#include "XSessionTablesProtocol.h"

namespace {

XSessionTablesProtocol& GetTables() {
    return XModuleServices::Get<XSessionTablesProtocol>("the session tables");
}

XSessionTablesProtocol::Kind KindOf(XTableView::View view) {
    switch (view) {
        case XTableView::View::kTrack: return XSessionTablesProtocol::Kind::kTrack;
        case XTableView::View::kSummary: return XSessionTablesProtocol::Kind::kSummary;
        // kObjects breaks out so the return after the switch serves it and any value the switch
        // does not handle.
        case XTableView::View::kObjects: break;
    }
    return XSessionTablesProtocol::Kind::kObjects;
}

// The sample the tables are shown for: the image above the session's
// folder, else whatever sample holds the session, else the session itself.
UInt32 PlaceholderOf(UInt32 sessionID) {
    // A session whose folder has no parent yields the folder; a session with no parent yields
    // itself.
    XSampleDB& db = XSampleDB::GetDB();
    UInt32 folder = db.GetNormalParent(sessionID);
    UInt32 image = folder ? db.GetNormalParent(folder) : 0;
    return image ? image : folder ? folder : sessionID;
}

}  // namespace

const std::vector<std::string>& XTableView::GetViewNames() {
    static const std::vector<std::string> names = {"objects", "track", "summary"};
    return names;
}

XTableView::View XTableView::ParseView(const std::string& name) {
    if (name == "track") return View::kTrack;
    if (name == "summary") return View::kSummary;
    if (name == "objects") return View::kObjects;
    throw XException(kErrBadArgument, XString(fmt::format("there is no view \"{}\"", name)));
}

std::string XTableView::GetViewName(View view) {
    // Relies on the enum values 0, 1, 2 matching the order of GetViewNames.
    return GetViewNames()[static_cast<size_t>(view)];
}

XTableView::XTableView(UInt32 sessionID, View view)
    : itsSessionID(sessionID),
      itsView(view),
      itsTable(GetTables().MakeTable(KindOf(view), sessionID, PlaceholderOf(sessionID))) {}

void XTableView::Sort(const std::string& heading, bool descending) {
    XString wanted = XString::FromUTF8(heading);
    const XSessionTableProtocol& table = *itsTable;
    SInt32 found = -1;
    // Exact headings are searched across all columns before any measurement name, so a heading
    // wins over an earlier column whose measurement has the same name.
    for (SInt32 c = 0; c < table.GetColumnCount() && found < 0; ++c)
        if (table.GetColumnHeading(c) == wanted) found = c;
    for (SInt32 c = 0; c < table.GetColumnCount() && found < 0; ++c) {
        XString name, channel;
        if (!table.GetColumnMeasurement(c, name, channel)) continue;
        // A measurement column matches either its bare name or "name [channel]", e.g. "Mean" or
        // "Mean [DAPI]"; the first match ends both loops.
        if (name == wanted || XString(name + " [" + channel + "]") == wanted) found = c;
    }
    if (found < 0) {
        std::vector<std::string> headings;
        for (SInt32 c = 0; c < table.GetColumnCount(); ++c) headings.push_back(table.GetColumnHeading(c).ToUTF8());
        throw XException(kErrBadArgument, XString(fmt::format("the {} table has no column \"{}\" (its columns: {})",
                                                              GetViewName(itsView), heading,
                                                              fmt::join(headings, ", "))));
    }
    itsTable->SortByColumn(found, !descending);
}

UInt32 XTableView::GetIndexLimit() const {
    // The summary is indexed by statistic number, the other views by object index.
    return itsView == View::kSummary
               ? GetTables().GetStatisticCount()
               : static_cast<UInt32>(itsTable->GetObjectCount());
}

void XTableView::SelectRows(const std::vector<UInt32>& indices) {
    for (UInt32 index : indices) {
        // An index the table already shows needs no further checks; otherwise the message says why
        // it is missing.
        if (itsTable->GetDisplayRow(index) >= 0) continue;
        if (itsView == View::kSummary)
            throw XException(kErrBadArgument, XString(fmt::format("the summary has rows 0 to 6, not {}", index)));
        if (index >= itsTable->GetObjectCount())
            throw XException(kErrBadArgument, XString(fmt::format("the session has no object {}", index)));
        throw XException(kErrBadArgument, XString(fmt::format("object {} is not shown in the {} table", index,
                                                              GetViewName(itsView))));
    }
    // Nothing is selected unless every index is shown, because all are checked before
    // SelectObjects.
    itsTable->SelectObjects(indices);
}

void XTableView::SetKeyHeadings(bool keys) {
    itsKeyHeadings = keys;
    itsTable->SetKeyHeadings(keys);
}

const std::vector<std::string>& XTableView::GetHeadingsNames() {
    static const std::vector<std::string> names = {"shown", "keys"};
    return names;
}

std::vector<SInt32> XTableView::GetOutputRows() const {
    std::vector<SInt32> rows = itsTable->GetSelectedRows();
    if (!rows.empty()) return rows;
    for (SInt32 r = 0; r < itsTable->GetRowCount(); ++r) rows.push_back(r);
    return rows;
}

XString XTableView::GetCellText(SInt32 row, SInt32 column) const {
    if (itsTable->IsColourColumn(column)) {
        SInt32 id = 0;
        XARGB32Colour colour;
        // A row without an object gives an empty cell instead of a colour.
        if (!itsTable->GetRowObject(row, id, colour)) return XString();
        // Alpha is dropped: red 255, green 128, blue 0 prints as #FF8000.
        return XString(fmt::format("#{:02X}{:02X}{:02X}", colour.GetRed(), colour.GetGreen(), colour.GetBlue()));
    }
    return itsTable->GetCellText(row, column);
}

std::string XTableView::ToText(size_t width) const {
    const XSessionTableProtocol& table = *itsTable;
    SInt32 columnCount = table.GetColumnCount();
    if (columnCount == 0) return "The session holds no objects to show.\n";
    std::vector<SInt32> rows = GetOutputRows();

    // Texts (8-bit: one byte is one character) and column widths.
    std::vector<std::vector<XString>> cells(rows.size() + 1, std::vector<XString>(static_cast<size_t>(columnCount)));
    std::vector<size_t> widths(static_cast<size_t>(columnCount), 0);
    for (SInt32 c = 0; c < columnCount; ++c) {
        cells[0][c] = itsKeyHeadings ? table.GetColumnKey(c) : table.GetColumnHeading(c);
        for (size_t r = 0; r < rows.size(); ++r) cells[r + 1][c] = GetCellText(rows[r], c);
        for (const auto& line : cells) widths[c] = std::max(widths[c], line[c].size());
    }
    const size_t kGap = 2;
    // A page width below 20 is raised to 20, and no column is wider than the page; longer cells
    // are cut when printed.
    width = std::max<size_t>(width, 20);
    for (size_t& w : widths) w = std::min(w, width);

    // Blocks of columns that fit the width; later blocks repeat column 0.
    std::vector<std::vector<SInt32>> blocks;
    for (SInt32 c = 0; c < columnCount;) {
        std::vector<SInt32> block;
        size_t used = 0;
        // Every block after the first starts with column 0 again so rows stay identifiable.
        bool continuation = c > 0;
        if (continuation) {
            block.push_back(0);
            used = widths[0];
        }
        // Every block shows at least one column of its own, fitting or not.
        while (c < columnCount && (block.size() == (continuation ? 1u : 0u) || used + kGap + widths[c] <= width)) {
            used += (block.empty() ? 0 : kGap) + widths[c];
            block.push_back(c++);
        }
        blocks.push_back(block);
    }

    std::string out;
    for (size_t b = 0; b < blocks.size(); ++b) {
        if (b > 0) out += "\n";
        for (size_t line = 0; line < cells.size(); ++line) {
            std::string text;
            for (size_t i = 0; i < blocks[b].size(); ++i) {
                SInt32 c = blocks[b][i];
                XString cell = cells[line][c];
                // Only cells wider than their column, which happens once the page width capped it,
                // are cut to the width minus 3 characters plus "...".
                if (cell.size() > widths[c]) cell = XString(cell.substr(0, widths[c] - 3) + "...");
                std::string padding(widths[c] - cell.size(), ' ');
                // Numeric columns are right-aligned, but their headings stay left-aligned.
                bool right = line > 0 && table.IsColumnNumeric(c);
                if (i > 0) text += std::string(kGap, ' ');
                text += right ? padding + cell.ToUTF8() : cell.ToUTF8() + padding;
            }
            while (!text.empty() && text.back() == ' ') text.pop_back();
            out += text + "\n";
        }
    }
    return out;
}

nlohmann::ordered_json XTableView::ToJSON() const {
    using json = nlohmann::ordered_json;
    const XSessionTableProtocol& table = *itsTable;
    json result;
    result["session"] = {{"id", itsSessionID}, {"name", table.GetSessionName().ToUTF8()}};
    result["view"] = GetViewName(itsView);

    json columns = json::array();
    for (SInt32 c = 0; c < table.GetColumnCount(); ++c) {
        XString measurement, channel;
        const bool measured = table.GetColumnMeasurement(c, measurement, channel);
        json column;
        column["heading"] = table.GetColumnHeading(c).ToUTF8();
        // Columns without a measurement get null for measurement, while channel is still written.
        column["measurement"] = measured ? json(measurement.ToUTF8()) : json();
        column["channel"] = channel.ToUTF8();
        column["numeric"] = table.IsColumnNumeric(c);
        columns.push_back(column);
    }
    result["columns"] = columns;

    json rows = json::array();
    const bool summary = itsView == View::kSummary;
    for (SInt32 r : GetOutputRows()) {
        json row;
        if (summary) {
            row["name"] = table.GetStatisticName(r).ToUTF8();
        } else {
            UInt32 index = table.GetObjectIndex(r);
            SInt32 id = 0;
            XARGB32Colour colour;
            if (!table.GetRowObject(r, id, colour)) id = 0;
            row["index"] = index;
            row["id"] = id;
        }
        json cells = json::array();
        for (SInt32 c = 0; c < table.GetColumnCount(); ++c) {
            json cell;
            cell["text"] = GetCellText(r, c).ToUTF8();
            if (table.IsColumnNumeric(c)) {
                double value = table.GetCellValue(r, c);
                // NaN and infinities become JSON null, since JSON has no number for them.
                cell["value"] = std::isfinite(value) ? json(value) : json();
            }
            cells.push_back(cell);
        }
        row["cells"] = cells;
        rows.push_back(row);
    }
    result["rows"] = rows;
    return result;
}

XString XTableView::Export(bool commaSeparated) {
    XMemoryStream stream;
    if (commaSeparated)
        itsTable->Export(stream, true, "\"", ",");
    else
        itsTable->Export(stream, true, "", "\t");
    const std::vector<UInt8>& bytes = stream.GetBuffer();
    return XString(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
