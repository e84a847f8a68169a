#pragma once
// What a view that shows a sample's measurement sessions offers the host
// program: choosing the session and selecting its objects. The module's
// measurements view implements it; the host finds it with dynamic_cast.
#include <vector>

#include "X3DPoint.h"
#include "XTypes.h"

// Signatures of the modules that enable the view's track table and chart commands.
inline constexpr UInt32 kTrackModuleSignature = 0x53757394;
inline constexpr UInt32 kChartModuleSignature = 0x537573A8;

class XMeasurementsViewProtocol {
public:
    enum class Table { kObjects, kTrack, kSummary };

    virtual ~XMeasurementsViewProtocol() = default;

    // Shows the session when it is one of the view's sample.
    virtual void SelectSessionByID(UInt32 sessionID) = 0;
    // Shows one of the three tables; false when it cannot be shown (the track
    // table without the track module, or no session).
    virtual bool ShowSessionTable(Table table) = 0;
    // Selects the shown table's rows (from 0; rows it does not have are left out).
    virtual void SelectDisplayRows(const std::vector<SInt32>& rows) = 0;
    // Selects the smallest region of the shown table under the voxel at the
    // timepoint (added to the selection when `add`). False when the view
    // shows no session's table, or nothing is hit while adding; `row` is the
    // hit object's row, -1 when none was hit.
    virtual bool SelectObjectAt(const X3DPoint& voxel, UInt32 timepoint, bool add, SInt32& row) = 0;
};
