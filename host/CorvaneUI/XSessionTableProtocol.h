#pragma once
// One of a session's three tables (measured objects, track, summary),
// bound to the session as the measurements view binds it and holding the
// session while it lives. Made by XSessionTablesProtocol::MakeTable.
#include <cstddef>
#include <vector>

#include "XARGB32Colour.h"
#include "XString.h"
#include "XTypes.h"

class XStream;

class XSessionTableProtocol {
public:
    virtual ~XSessionTableProtocol() = default;

    // The held session's name and number of objects (shown or not).
    virtual XString GetSessionName() const = 0;
    virtual size_t GetObjectCount() const = 0;

    virtual SInt32 GetColumnCount() const = 0;
    virtual SInt32 GetRowCount() const = 0;
    // The heading the table shows, and the column's unique measurement key ("Mean [DAPI]").
    virtual XString GetColumnHeading(SInt32 column) const = 0;
    virtual XString GetColumnKey(SInt32 column) const = 0;
    // The column's measurement name (false when it shows no measurement) and channel.
    virtual bool GetColumnMeasurement(SInt32 column, XString& name, XString& channel) const = 0;
    virtual bool IsColumnNumeric(SInt32 column) const = 0;
    // The column of the objects' colours.
    virtual bool IsColourColumn(SInt32 column) const = 0;

    // The object index shown in a row, and the row showing an object (-1: none).
    virtual UInt32 GetObjectIndex(SInt32 row) const = 0;
    virtual SInt32 GetDisplayRow(UInt32 objectIndex) const = 0;
    // The ID and colour of the object a row shows; false when it shows none.
    virtual bool GetRowObject(SInt32 row, SInt32& id, XARGB32Colour& colour) const = 0;
    // The summary table's statistic name of a row; empty in the other tables.
    virtual XString GetStatisticName(SInt32 row) const = 0;

    virtual XString GetCellText(SInt32 row, SInt32 column) const = 0;
    virtual double GetCellValue(SInt32 row, SInt32 column) const = 0;

    virtual void SortByColumn(SInt32 column, bool ascending) = 0;
    virtual void SelectObjects(const std::vector<UInt32>& objectIndices) = 0;
    // The selected rows in display order.
    virtual std::vector<SInt32> GetSelectedRows() const = 0;

    // Heads the delimited export with measurement keys instead of the shown headings.
    virtual void SetKeyHeadings(bool keys) = 0;
    // The delimited export (selected rows when any are), with a header line when asked.
    virtual void Export(XStream& stream, bool header, const XString& quote, const XString& separator) = 0;
};
