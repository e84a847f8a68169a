/*
 * Creates session tables of a requested kind wrapped in adapters, lists a session's distinct
 * column display names, and maps a table row back to a place. LocateObject works on a header table
 * window: it casts the window to a measurements table, opens that table's session and finds the
 * row's object. It then takes a region's centroid or the mean of a line's nodes, and pairs that
 * centre with the object's timepoint and the table's placeholder.
 */
#include "WSessionTablesProvider.h"

#include <algorithm>

#include "WMeasurementsGeneralTable.h"
#include "WMeasurementsTrackTable.h"
#include "WSessionTableAdapter.h"
#include "WSummaryTable.h"
#include "XLineMeasurementObject.h"
#include "XMeasurementDisplayStrategy.h"
#include "XRegionMeasurementObject.h"
#include "XSessionColumnModel.h"
#include "XSummarizeSession.h"

namespace {
std::unique_ptr<WMeasurementsSessionTable> NewTable(XSessionTablesProtocol::Kind kind) {
    switch (kind) {
        case XSessionTablesProtocol::Kind::kTrack: return std::make_unique<WMeasurementsTrackTable>();
        case XSessionTablesProtocol::Kind::kSummary: return std::make_unique<WSummaryTable>();
        // kObjects leaves the switch, as does any value outside the enum, and both end in a
        // general table.
        case XSessionTablesProtocol::Kind::kObjects: break;
    }
    return std::make_unique<WMeasurementsGeneralTable>();
}
}  // namespace

std::unique_ptr<XSessionTableProtocol> WSessionTablesProvider::MakeTable(Kind kind, UInt32 sessionID,
                                                                         UInt32 placeholderID) const {
    return std::make_unique<WSessionTableAdapter>(NewTable(kind), sessionID, placeholderID);
}

UInt32 WSessionTablesProvider::GetStatisticCount() const { return static_cast<UInt32>(kSummaryStatisticCount); }

std::vector<XString> WSessionTablesProvider::GetColumnDisplayNames(UInt32 sessionID) const {
    std::vector<XString> names;
    XSessionColumnModel model(sessionID);
    for (const XColumnPair& column : model.GetColumns()) {
        XString name = column.itsStrategy->GetDisplayName();
        // Several columns can share a display name; only its first occurrence is kept, in column
        // order.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

XString WSessionTablesProvider::GetHideShowColumnsSection() const {
    return WMeasurementsSessionTable::kHideShowColumnsSection;
}

bool WSessionTablesProvider::LocateObject(const WHeaderTableWnd& wnd, SInt32 row, ObjectPlace& place) const {
    auto* table = dynamic_cast<const WMeasurementsSessionTable*>(&wnd);
    // A cast that fails or a session ID of 0 cannot be located.
    if (!table || table->GetSessionID() == 0) return false;
    XDBGetSample<XDataMeasurementSession> session(table->GetSessionID());
    const XMeasurementObject* object = session->GetRow(table->GetObjectIndex(row));
    if (!object) return false;
    X3DPointF centre;
    if (auto* region = dynamic_cast<const XRegionMeasurementObject*>(object)) {
        X3DPointF calibrated;
        region->GetRegion().CalculateCentroid(X3DPointF(1, 1, 1), centre, calibrated);
    } else if (auto* line = dynamic_cast<const XLineMeasurementObject*>(object)) {
        const auto& nodes = line->GetPolyLine().GetNodes();
        if (nodes.empty()) return false;
        // The centre is the mean of the node points: for example, nodes (0,0,0) and (2,4,6) give
        // (1,2,3). A line with no nodes has already returned false above, so n is never zero here.
        for (const XPolyNode& node : nodes)
            centre = {centre.x + float(node.GetPoint().x), centre.y + float(node.GetPoint().y),
                      centre.z + float(node.GetPoint().z)};
        const float n = float(nodes.size());
        centre = {centre.x / n, centre.y / n, centre.z / n};
    } else {
        // Objects that are neither regions nor lines have no place.
        return false;
    }
    // The timepoint comes from the object's "Timepoint" value, and the placeholder from the table.
    place = {centre, object->GetValue("Timepoint"), table->GetPlaceholderID()};
    return true;
}
