/*
 * Adapts one WMeasurementsSessionTable to XSessionTableProtocol by forwarding most queries to the
 * owned table and passing the held session to the cell queries. The summary table is found by
 * dynamic_cast on each call that needs it. Its rows stand for statistics rather than session
 * objects, so row objects are refused for it, and statistic names exist only there.
 */
#include "WSessionTableAdapter.h"

#include "WSummaryTable.h"
#include "XMeasurementDisplayStrategy.h"
#include "XObjectColorDisplayStrategy.h"

WSessionTableAdapter::WSessionTableAdapter(std::unique_ptr<WMeasurementsSessionTable> table, UInt32 sessionID,
                                           UInt32 placeholderID)
    : itsTable(std::move(table)), itsSession(sessionID) {
    // Nothing is drawn: column widths need not measure every cell.
    itsTable->SetMeasureCellsOnBind(false);
    // The measuring flag is set before binding so that it already applies during this bind. After
    // the bind, every query runs against this session's columns and rows.
    itsTable->BindSession(sessionID, placeholderID);
}

bool WSessionTableAdapter::GetColumnMeasurement(SInt32 column, XString& name, XString& channel) const {
    const XColumnPair& pair = itsTable->GetColumn(column);
    channel = pair.itsChannelName;
    // A column with no strategy, such as the summary table's empty first pair, has no measurement.
    // Its channel is still filled in, the name is cleared and false is returned.
    if (!pair.itsStrategy) {
        name = XString();
        return false;
    }
    name = pair.itsStrategy->GetMeasurementName();
    return true;
}

bool WSessionTableAdapter::IsColourColumn(SInt32 column) const {
    return dynamic_cast<const XObjectColorDisplayStrategy*>(itsTable->GetColumn(column).itsStrategy) != nullptr;
}

bool WSessionTableAdapter::GetRowObject(SInt32 row, SInt32& id, XARGB32Colour& colour) const {
    // Summary rows are statistics, so there is no object ID or colour to report.
    if (dynamic_cast<const WSummaryTable*>(itsTable.get())) return false;
    // The display row becomes an object index through the table's row map, and that index picks
    // the session row. A null object returns false.
    const XMeasurementObject* object = itsSession->GetRow(itsTable->GetObjectIndex(row));
    if (!object) return false;
    id = object->GetID();
    colour = object->GetColour();
    return true;
}

XString WSessionTableAdapter::GetStatisticName(SInt32 row) const {
    auto* summary = dynamic_cast<const WSummaryTable*>(itsTable.get());
    return summary ? summary->GetStatisticName(row) : XString();
}

XString WSessionTableAdapter::GetCellText(SInt32 row, SInt32 column) const {
    return itsTable->GetCellText(*itsSession, row, column);
}

double WSessionTableAdapter::GetCellValue(SInt32 row, SInt32 column) const {
    return itsTable->GetCellValue(*itsSession, row, column);
}

std::vector<SInt32> WSessionTableAdapter::GetSelectedRows() const { return itsTable->GetSelector().GetSelectedRows(); }

void WSessionTableAdapter::SetKeyHeadings(bool keys) {
    itsTable->SetExportHeadings(keys ? WMeasurementsSessionTable::ExportHeadings::kKeys
                                     : WMeasurementsSessionTable::ExportHeadings::kShown);
}

void WSessionTableAdapter::Export(XStream& stream, bool header, const XString& quote, const XString& separator) {
    itsTable->Export(stream, header, quote, separator);
}
