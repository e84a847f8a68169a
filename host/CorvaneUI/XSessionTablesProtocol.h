#pragma once
// The module's session tables as the host reaches them: tables to show and
// export, the column choices of the "Columns..." dialog, and the object a
// row of a shown table stands for. Published by the module in the host data registry.
#include <memory>
#include <vector>

#include "X3DPoint.h"
#include "XRegistryProtocol.h"
#include "XSessionTableProtocol.h"
#include "XString.h"

class WHeaderTableWnd;

class XSessionTablesProtocol : public virtual XRegistryProtocol {
public:
    static constexpr const char* kProtocolName = "SessionTables";

    enum class Kind { kObjects, kTrack, kSummary };
    // Where a shown object lies: its centre in voxels, its timepoint (NaN:
    // none) and the sample its table is shown for.
    struct ObjectPlace {
        X3DPointF itsCentre;
        double itsTimepoint;
        UInt32 itsSampleID;
    };

    // A table of the kind bound to the session, for output only (cells are
    // not measured for drawing). The placeholder is the sample the table is shown for.
    virtual std::unique_ptr<XSessionTableProtocol> MakeTable(Kind kind, UInt32 sessionID,
                                                             UInt32 placeholderID) const = 0;
    // The summary table's number of statistics (its rows).
    virtual UInt32 GetStatisticCount() const = 0;

    // The distinct display names of the session's columns, in column order.
    virtual std::vector<XString> GetColumnDisplayNames(UInt32 sessionID) const = 0;
    // The preferences section that holds the hidden and shown columns.
    virtual XString GetHideShowColumnsSection() const = 0;

    // The region or line a row of a shown session table stands for; false
    // for any other table, row or kind of object.
    virtual bool LocateObject(const WHeaderTableWnd& table, SInt32 row, ObjectPlace& place) const = 0;
};
