/*
 * Keeps the owning list of measurement strategies, changes it through AddStrategy, RemoveStrategy
 * and incoming messages, and re-measures edited objects. The constructor's push order, followed by
 * later additions, is the list order that GetStrategies, GetAllStrategies and GetStrategiesUsedBy
 * return in. Removed strategies move to itsRemoved instead of being destroyed, and AddStrategy
 * moves one back if the same object is registered again. Re-measuring maps a session object's
 * stored measurement names through GetMeasurementNameMap to strategy IDs, then to listed
 * strategies, which run on a clone that replaces the session row.
 */
#include "XMeasurementStrategyManager.h"

#include <algorithm>
#include <set>
#include <typeinfo>

#include "X2DRegionStatsMemntStgy.h"
#include "XAppMessageCentre.h"
#include "XCentroidMemntStgy.h"
#include "XDBGetMutableSample.h"
#include "XDataMeasurementSession.h"
#include "XDataRegistry.h"
#include "XEditLineFeedbackMessage.h"
#include "XException.h"
#include "XLineLengthMemntStgy.h"
#include "XMemntSelectionProtocol.h"
#include "XMessageViewClosing.h"
#include "XMessageViewOpening.h"
#include "XPerimeterMemntStrategy.h"
#include "XRegionLengthMemntStgy.h"
#include "XRegionStatsMemntStgy.h"
#include "XRegisterMeasurementStrategyMessage.h"
#include "XRemoveMeasurementStrategyMessage.h"
#include "XSurfaceAreaMemntStgy.h"
#include "XTimeMeasureStrategy.h"
#include "XTrackMeasureStrategy.h"

namespace {
// Thrown by GetStrategiesUsedBy when a mapped strategy ID matches no listed strategy.
constexpr SInt32 kErrUnknownStrategyID = 11779;

template <class T>
bool IsExactly(const XMessage& message) {
    // Compares dynamic types exactly, so a class derived from T does not match, and HandleMessage
    // ignores such a message.
    return typeid(message) == typeid(T);
}

// The measurement names under which the object holds a value, ascending.
std::set<XString> NamesWithValues(const XMeasurementObject& object) {
    // A set, so a name held by several values appears once and names come out in ascending order.
    // Values whose key index gives no key are skipped.
    std::set<XString> names;
    for (const XMeasurementObject::Value& value : object.GetValues())
        if (const XMeasurementKey* key = object.GetKey(value.itsKeyIndex)) names.insert(key->first);
    return names;
}

// The session's object with an ID, and its row; null when there is none.
const XMeasurementObject* FindObject(const XDataMeasurementSession& session, SInt32 objectID, size_t* row = nullptr) {
    // A linear scan that skips null rows. The first row with the ID wins, so a later row with the
    // same ID is never found.
    for (size_t r = 0; r < session.GetRowCount(); ++r) {
        const XMeasurementObject* object = session.GetRow(r);
        if (object && object->GetID() == objectID) {
            if (row) *row = r;
            return object;
        }
    }
    return nullptr;
}
}  // namespace

// The push order here is the order GetStrategiesUsedBy runs strategies in. Publish returns the
// registry that was published before this one, which is kept so the destructor can put it back.
XMeasurementStrategyManager::XMeasurementStrategyManager() {
    itsStrategies.push_back(std::make_unique<XTimeMeasureStrategy>());
    itsStrategies.push_back(std::make_unique<XLineLengthMemntStgy>());
    itsStrategies.push_back(std::make_unique<XRegionLengthMemntStgy>());
    itsStrategies.push_back(std::make_unique<XRegionStatsMemntStgy>());
    itsStrategies.push_back(std::make_unique<X2DRegionStatsMemntStgy>());
    itsStrategies.push_back(std::make_unique<XCentroidMemntStgy>());
    itsStrategies.push_back(std::make_unique<XSurfaceAreaMemntStgy>());
    itsStrategies.push_back(std::make_unique<XPerimeterMemntStrategy>());
    itsStrategies.push_back(std::make_unique<XTrackMeasureStrategy>());
    itsPublishedBefore = XDataRegistry::Publish<XMeasurementStrategyRegistryProtocol>(this);
    Subscribe(XAppMessageCentre::GetAppMessageCentre());
}

XMeasurementStrategyManager::~XMeasurementStrategyManager() {
    XDataRegistry::Withdraw<XMeasurementStrategyRegistryProtocol>(this, itsPublishedBefore);
}

std::vector<XMeasurementStrategy*> XMeasurementStrategyManager::GetStrategies(UInt32 flags) const {
    std::vector<XMeasurementStrategy*> result;
    // Any overlap between the flags and a strategy's supported flags is enough. Flags 0 gives an
    // empty result.
    for (const auto& strategy : itsStrategies)
        if (strategy->SupportsSourceData(flags)) result.push_back(strategy.get());
    return result;
}

std::vector<XMeasurementStrategy*> XMeasurementStrategyManager::GetAllStrategies() const {
    std::vector<XMeasurementStrategy*> result;
    for (const auto& strategy : itsStrategies) result.push_back(strategy.get());
    return result;
}

std::vector<XMeasurementStrategyProtocol*> XMeasurementStrategyManager::ListStrategies() const {
    std::vector<XMeasurementStrategyProtocol*> result;
    for (const auto& strategy : itsStrategies) result.push_back(strategy.get());
    return result;
}

void XMeasurementStrategyManager::RemoveStrategy(UInt32 id) {
    // Only the first strategy with the ID is taken out, and a second one with the same ID stays
    // listed. An unknown ID does nothing.
    auto it = std::find_if(itsStrategies.begin(), itsStrategies.end(),
                           [id](const auto& strategy) { return strategy->GetID() == id; });
    if (it == itsStrategies.end()) return;
    // Moved instead of destroyed, so pointers already handed out by GetStrategies stay valid.
    // Nothing shown clears itsRemoved.
    itsRemoved.push_back(std::move(*it));
    itsStrategies.erase(it);
}

void XMeasurementStrategyManager::AddStrategy(std::unique_ptr<XMeasurementStrategy> strategy) {
    // A null strategy is ignored.
    if (!strategy) return;
    XMeasurementStrategy* raw = strategy.get();
    // The same object listed twice would be destroyed twice.
    auto listed = [raw](const auto& s) { return s.get() == raw; };
    if (std::any_of(itsStrategies.begin(), itsStrategies.end(), listed)) {
        strategy.release();
        return;
    }
    // A previously removed object registered again goes back to the end of the list. The incoming
    // pointer is released because itsRemoved already owns that object.
    auto removed = std::find_if(itsRemoved.begin(), itsRemoved.end(), listed);
    if (removed != itsRemoved.end()) {
        strategy.release();
        itsStrategies.push_back(std::move(*removed));
        itsRemoved.erase(removed);
        return;
    }
    itsStrategies.push_back(std::move(strategy));
}

// Built fresh on each call from the fixed table. Names map many-to-one onto IDs, and emplace would
// keep the first entry of a repeated name. A name must match the stored key name exactly,
// including case and spaces, to be found.
std::map<XString, UInt32> XMeasurementStrategyManager::GetMeasurementNameMap() {
    static const std::pair<const char*, UInt32> kNames[] = {
        {"Timepoint", 1},
        {"Time", 1},
        {"Total Length", 2},
        {"Total Calibrated Length", 2},
        {"Longest Length", 2},
        {"Calibrated Longest Length", 2},
        {"Displacement", 9},
        {"CalDisplacement", 9},
        {"TimeSpan", 9},
        {"DisplacementRate", 9},
        {"CalDisplacementRate", 9},
        {"MeanderingIndex", 9},
        {"Tracking ID", 9},
        {"Velocity vox.", 9},
        {"Calibrated Velocity \xB5m", 9},
        {"Distance", 9},
        {"Calibrated Distance", 9},
        {"SegmentCount", 11},
        {"TotalSegLength", 12},
        {"MeanSegLength", 12},
        {"TotalSegLengthCal", 12},
        {"MeanSegLengthCal", 12},
        {"MeanLatSegDiam", 13},
        {"MeanAxSegDiam", 13},
        {"MeanLatSegDiamCal", 13},
        {"MeanAxSegDiamCal", 13},
        {"TotalSegArea", 14},
        {"MeanSegArea", 14},
        {"TotalSegAreaCal", 14},
        {"MeanSegAreaCal", 14},
        {"TotalSegVolume", 14},
        {"MeanSegVolume", 14},
        {"TotalSegVolumeCal", 14},
        {"MeanSegVolumeCal", 14},
        {"BranchPointCount", 15},
        {"MeanLatBPDiam", 16},
        {"MeanAxBPDiam", 16},
        {"MeanLatBPDiamCal", 16},
        {"MeanAxBPDiamCal", 16},
        {"EndPointCount", 17},
        {"MeanLatEPDiam", 18},
        {"MeanAxEPDiam", 18},
        {"MeanLatEPDiamCal", 18},
        {"MeanAxEPDiamCal", 18},
    };
    std::map<XString, UInt32> map;
    for (const auto& [name, id] : kNames) map.emplace(name, id);
    return map;
}

std::vector<XMeasurementStrategy*> XMeasurementStrategyManager::GetStrategiesUsedBy(
    SInt32 objectID, const XDataMeasurementSession& session) const {
    const std::map<XString, UInt32> nameMap = GetMeasurementNameMap();
    std::vector<UInt32> ids;
    // An object ID not in the session leaves ids empty, so the result is empty and nothing throws.
    if (const XMeasurementObject* object = FindObject(session, objectID)) {
        // Names arrive in ascending order, so ids holds each distinct ID in the order of the first
        // name mapping to it, and unmapped names are skipped. An object holding "Time" and "Total
        // Length" gives ids {1, 2}.
        for (const XString& name : NamesWithValues(*object)) {
            auto found = nameMap.find(name);
            if (found != nameMap.end() && std::find(ids.begin(), ids.end(), found->second) == ids.end())
                ids.push_back(found->second);
        }
    }
    // Every ID is checked before the result is built, so an unknown ID throws before any strategy
    // is chosen.
    for (UInt32 id : ids)
        if (std::none_of(itsStrategies.begin(), itsStrategies.end(),
                         [id](const auto& strategy) { return strategy->GetID() == id; }))
            throw XException(kErrUnknownStrategyID);
    // Run in list order, as a first measurement does: strategies that write the
    // same name (line length and track both write "Total Length") then leave
    // the same value.
    std::vector<XMeasurementStrategy*> result;
    for (const auto& strategy : itsStrategies) {
        const UInt32 id = strategy->GetID();
        const bool used = std::find(ids.begin(), ids.end(), id) != ids.end();
        // When two listed strategies share an ID, only the first in list order is returned.
        const bool first = std::none_of(result.begin(), result.end(), [id](auto* s) { return s->GetID() == id; });
        if (used && first) result.push_back(strategy.get());
    }
    return result;
}

void XMeasurementStrategyManager::RemeasureEditedObject(const XEditLineFeedbackMessage& message) {
    XDBGetMutableSample<XDataMeasurementSession> session(message.GetSessionID());
    const SInt32 objectID = SInt32(message.GetObjectID());
    // Called before the object checks, so an unknown strategy ID throws even when there is no row
    // to replace.
    const std::vector<XMeasurementStrategy*> strategies = GetStrategiesUsedBy(objectID, *session);
    size_t row = 0;
    if (!message.GetObject() || !FindObject(*session, objectID, &row)) return;  // nothing to replace
    // The clone is made from the object carried by the message, not from the session row. The
    // session is searched only to find the row index.
    std::unique_ptr<XMeasurementObject> clone = message.GetObject()->CloneObject();
    // A strategy for another kind of object (a tracking ID on a polyline) would only throw.
    for (XMeasurementStrategy* strategy : strategies)
        if (strategy->SupportsSourceData(clone->GetSourceDataType())) strategy->Measure(*clone, message.GetContext());
    // An exception from Measure skips both SetRow and Commit.
    session->SetRow(row, *clone);
    session.Commit();
}

void XMeasurementStrategyManager::HandleMessage(const XMessage& message) {
    if (IsExactly<XRegisterMeasurementStrategyMessage>(message)) {
        AddStrategy(static_cast<const XRegisterMeasurementStrategyMessage&>(message).TakeStrategy());
    } else if (IsExactly<XRemoveMeasurementStrategyMessage>(message)) {
        RemoveStrategy(static_cast<const XRemoveMeasurementStrategyMessage&>(message).GetStrategyID());
    } else if (IsExactly<XAppClosingMessage>(message)) {
        // Destroys the listed strategies only. Removed ones stay in itsRemoved until the manager
        // is destroyed.
        itsStrategies.clear();
    } else if (IsExactly<XMessageViewOpening>(message)) {
        // Only speakers that implement XMemntSelectionProtocol are subscribed to; others are
        // ignored. Closing unsubscribes the same way.
        if (auto* protocol = dynamic_cast<XMemntSelectionProtocol*>(message.GetSpeaker())) Subscribe(*protocol);
    } else if (IsExactly<XMessageViewClosing>(message)) {
        if (auto* protocol = dynamic_cast<XMemntSelectionProtocol*>(message.GetSpeaker())) Unsubscribe(*protocol);
    } else if (IsExactly<XEditLineFeedbackMessage>(message)) {
        RemeasureEditedObject(static_cast<const XEditLineFeedbackMessage&>(message));
    }
}
