#pragma once
// The common base of the measurement tables: binds a session, builds its
// columns (column remap table) and rows (row map), restores sort and
// selection after rebinding, sorts stably, sizes columns, draws cells
// through the display strategies and writes itself as delimited text.
// Subclasses choose the rows and columns.
#include <memory>
#include <vector>

#include "WHeaderTableWnd.h"
#include "XColumnPair.h"
#include "XDBGetSample.h"
#include "XDataMeasurementSession.h"
#include "XStream.h"

class XSessionColumnModel;

class WMeasurementsSessionTable : public WHeaderTableWnd {
public:
    static constexpr SInt32 kMinimumBindWidth = 64;
    // The section of the user preferences holding the column layout.
    static const XString& GetLayoutSection();
    // The per-session preference section of the hidden columns.
    static const XString kHideShowColumnsSection;  // "Hide Show Columns List"

    WMeasurementsSessionTable();
    ~WMeasurementsSessionTable() override;

    // Shows a session (0: none) for the sample `placeholderID`. After a
    // failure the table is empty and unbound and the failure passes on.
    void BindSession(UInt32 sessionID, UInt32 placeholderID);
    UInt32 GetSessionID() const { return itsSessionID; }
    UInt32 GetPlaceholderID() const { return itsPlaceholderID; }
    size_t GetChannelCount() const { return itsChannelCount; }

    const std::vector<XColumnPair>& GetColumnRemapTable() const { return itsColumnRemapTable; }
    const std::vector<UInt32>& GetRowMap() const { return itsRowMap; }
    // The object index shown in a display row.
    UInt32 GetObjectIndex(SInt32 row) const;
    // The display row of an object, or -1 when it is not shown.
    SInt32 GetDisplayRow(UInt32 objectIndex) const;
    const XColumnPair& GetColumn(SInt32 column) const;
    // The columns this table offers for the bound session, the hidden ones
    // included, in model order: what the user chooses from to hide and show.
    std::vector<XColumnPair> GetChoosableColumns();
    // The object indices of the selected rows, in row order.
    const std::vector<UInt32>& GetSelectedObjects() const { return itsSelectedObjects; }
    // Selects the rows that show the given objects (objects not shown are ignored).
    void SelectObjects(const std::vector<UInt32>& objectIndices);

    // Sorting: stable; numeric columns by value (NaN as 0.0), others by text.
    virtual void SortByColumn(SInt32 column, bool ascending);
    // A header click sorts ascending by that column; a click on the sorted column reverses it.
    void HeaderClicked(SInt32 column) override;
    bool IsSorted() const { return itsSorted; }
    bool IsSortAscending() const { return itsAscending; }
    SInt32 GetSortColumn() const { return itsSortColumn; }

    // Header: the channel name (sessions of several channels) over the display name.
    HeaderText GetHeaderText(SInt32 column) const override;
    // The one-line heading: "name" or "name [channel]".
    XString GetColumnHeading(SInt32 column) const;
    // The column's measurement key as one line, unique in the table:
    // "Surface Area (Cal.)", "Mean [DAPI]" (the channel whenever the key
    // has one); the heading for a column without a display strategy.
    XString GetColumnKey(SInt32 column) const;

    // What heads the columns of an export: the headings as shown, or the keys.
    enum class ExportHeadings { kShown, kKeys };
    void SetExportHeadings(ExportHeadings headings) { itsExportHeadings = headings; }

    // Cells, as shown. The session must be the bound one.
    virtual XString GetCellText(const XDataMeasurementSession& session, SInt32 row, SInt32 column) const;
    // The number behind a numeric cell (NaN when it has none).
    virtual double GetCellValue(const XDataMeasurementSession& session, SInt32 row, SInt32 column) const;
    // A cell as exports write it: numbers in full, everything else as shown.
    virtual XString GetExportCellText(const XDataMeasurementSession& session, SInt32 row, SInt32 column) const;
    virtual bool IsColumnNumeric(SInt32 column) const;
    virtual bool IsColumnExportable(SInt32 column) const;

    // The width that fits the header and, when asked, every cell:
    // max(widest, 32) + 8. `metrics` null means the table's cell metrics.
    SInt32 GetBestColumnWidth(SInt32 column, const XTextMetrics* metrics, bool measureCells);
    // Gives every column its best width (the autosize command).
    void AutosizeColumns();

    // Writes the rows (the selected ones when any are selected) as lines of
    // cells, quote + text + quote, separated by `separator`, each line ending
    // "\r\n"; with a header line first when asked. A quote inside a quoted
    // cell is doubled; without quotes, separators and line breaks in a cell
    // become blanks, and so do tabs and line breaks in tab-separated cells.
    void Export(XStream& stream, bool header, const XString& quote, const XString& separator);
    // The table as the clipboard takes it: header line, quoted cells, tabs.
    XString GetClipboardText();

    // Whether the table can delete its selected objects.
    virtual bool CanDoClear() const { return false; }

    // Whether binding measures every cell for the column widths (on by
    // default; programs that never show the table turn it off).
    void SetMeasureCellsOnBind(bool measure) { itsMeasureCellsOnBind = measure; }

    void Draw(XDrawContext& dc, const XRect& area) override;

protected:
    // The table's columns and rows for the bound session.
    virtual std::vector<XColumnPair> BuildColumns(const XDataMeasurementSession& session,
                                                  const XSessionColumnModel& model) = 0;
    virtual std::vector<UInt32> BuildRows(const XDataMeasurementSession& session,
                                          const XSessionColumnModel& model) = 0;
    // Orders the built columns and chooses their widths (-1: best width).
    virtual std::vector<SInt32> ArrangeColumns(std::vector<XColumnPair>& columns);
    // Whether the best width measures the column's cells.
    virtual bool ShouldMeasureCells(SInt32 column) const;
    // Measures one cell's width.
    virtual SInt32 MeasureCell(const XDataMeasurementSession& session, SInt32 row, SInt32 column,
                               const XTextMetrics& metrics) const;
    // Draws a cell's content into its text rectangle.
    virtual void DrawCellContent(const XDataMeasurementSession& session, XDrawContext& dc, SInt32 row,
                                 SInt32 column, const XRect& textRect);
    // Called after the selected-object list was rebuilt from a selection change.
    virtual void SelectedObjectsChanged() {}
    // Called after the columns were rebuilt, before widths and sort.
    virtual void ColumnsRebuilt(const XDataMeasurementSession& session) {}

    void SelectionChanged() override;
    void ColumnMoved(SInt32 from, SInt32 to) override;
    void DrawCell(XDrawContext& dc, SInt32 row, SInt32 column, const XRect& rect) override;

    // The columns of the session model left after the session's hidden ones
    // (all of them while GetChoosableColumns builds its list).
    std::vector<XColumnPair> RemoveHiddenColumns(const std::vector<XColumnPair>& columns) const;
    // Reorders the row map by per-row keys (stable) and reselects the rows
    // of the objects that were selected.
    template <class Key>
    void ReorderRows(std::vector<Key> keys, bool ascending);
    void SetSortState(bool sorted, bool ascending, SInt32 column);
    // The bound session; XException 2210 when the sample is no session.
    XDBGetSample<XDataMeasurementSession> OpenSession() const;
    // The object shown in a row, or null.
    const XMeasurementObject* GetRowObject(const XDataMeasurementSession& session, SInt32 row) const;

    static XString EscapeCell(const XString& text, const XString& quote, const XString& separator);

private:
    void Empty();
    void Rebuild(const std::vector<std::pair<XColumnPair, SInt32>>& previousWidths);
    SInt32 ChooseWidth(SInt32 column, SInt32 arranged,
                       const std::vector<std::pair<XColumnPair, SInt32>>& previousWidths);
    void RestoreSort(const std::vector<XColumnPair>& oldColumns, bool sorted, bool ascending, SInt32 oldColumn);
    void RebuildSelectedObjects();

    UInt32 itsSessionID = 0;
    UInt32 itsPlaceholderID = 0;
    UInt32 itsPreviousSessionID = 0;
    UInt32 itsPreviousPlaceholderID = 0;
    size_t itsChannelCount = 0;
    std::vector<XColumnPair> itsColumnRemapTable;
    std::vector<UInt32> itsRowMap;
    bool itsSorted = false;
    bool itsAscending = true;
    SInt32 itsSortColumn = -1;
    std::vector<UInt32> itsSelectedObjects;
    bool itsMeasureCellsOnBind = true;
    ExportHeadings itsExportHeadings = ExportHeadings::kShown;
    bool itsKeepHiddenColumns = false;
    const XDataMeasurementSession* itsDrawingSession = nullptr;
};
