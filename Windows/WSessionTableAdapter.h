/*
 * Most protocol calls are one-line forwards to the owned table, while the session name and object
 * count come from the held session. As a result, GetObjectCount counts session objects and
 * GetRowCount counts table rows, and the two differ for the summary table, whose rows are
 * statistics.
 */
#pragma once
// One of the module's session tables bound to a session, with the session
// held while it lives: the module's side of XSessionTableProtocol.
#include <memory>

#include "WMeasurementsSessionTable.h"
#include "XDBGetSample.h"
#include "XDataMeasurementSession.h"
#include "XSessionTableProtocol.h"

class WSessionTableAdapter : public XSessionTableProtocol {
public:
    // Binds the table (cells are not measured for drawing).
    WSessionTableAdapter(std::unique_ptr<WMeasurementsSessionTable> table, UInt32 sessionID, UInt32 placeholderID);

    XString GetSessionName() const override { return itsSession->GetName(); }
    // Counts the session's objects, which need not match the number of rows the table shows.
    size_t GetObjectCount() const override { return itsSession->GetRowCount(); }
    SInt32 GetColumnCount() const override { return itsTable->GetColumnCount(); }
    SInt32 GetRowCount() const override { return itsTable->GetRowCount(); }
    XString GetColumnHeading(SInt32 column) const override { return itsTable->GetColumnHeading(column); }
    XString GetColumnKey(SInt32 column) const override { return itsTable->GetColumnKey(column); }
    bool GetColumnMeasurement(SInt32 column, XString& name, XString& channel) const override;
    bool IsColumnNumeric(SInt32 column) const override { return itsTable->IsColumnNumeric(column); }
    bool IsColourColumn(SInt32 column) const override;
    // Row and object index convert in both directions through the table's row map, so the results
    // follow the current sort order.
    UInt32 GetObjectIndex(SInt32 row) const override { return itsTable->GetObjectIndex(row); }
    SInt32 GetDisplayRow(UInt32 objectIndex) const override { return itsTable->GetDisplayRow(objectIndex); }
    bool GetRowObject(SInt32 row, SInt32& id, XARGB32Colour& colour) const override;
    XString GetStatisticName(SInt32 row) const override;
    XString GetCellText(SInt32 row, SInt32 column) const override;
    double GetCellValue(SInt32 row, SInt32 column) const override;
    void SortByColumn(SInt32 column, bool ascending) override { itsTable->SortByColumn(column, ascending); }
    void SelectObjects(const std::vector<UInt32>& objectIndices) override { itsTable->SelectObjects(objectIndices); }
    std::vector<SInt32> GetSelectedRows() const override;
    // True exports the column keys as headings; false exports the shown headings.
    void SetKeyHeadings(bool keys) override;
    void Export(XStream& stream, bool header, const XString& quote, const XString& separator) override;

    // Read-only access to the owned table, for callers that need more than the protocol offers.
    const WMeasurementsSessionTable& GetTable() const { return *itsTable; }

private:
    // Owned by the adapter and destroyed with it.
    std::unique_ptr<WMeasurementsSessionTable> itsTable;
    // Holds the session for the adapter's whole life, and it is dereferenced by each session-level
    // query and cell query.
    XDBGetSample<XDataMeasurementSession> itsSession;
};
