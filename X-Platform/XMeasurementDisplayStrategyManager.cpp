/*
 * Holds the display strategies in column order and answers lookups over them. The constructor
 * builds the built-in set in one pass: the ID, name and colour strategies, a plain Timepoint
 * column, the time strategy, then one plain strategy per row of the column table, 46 in all. Only
 * then does it publish itself in the data registry, and the destructor withdraws it. HandleMessage
 * appends strategies from registration messages after the built-ins, so the list holds built-ins
 * first and then registrations in arrival order. Each strategy is owned through a unique_ptr, so
 * the raw pointers the getters return stay valid while the list grows.
 */
#include "XMeasurementDisplayStrategyManager.h"

#include "XDataRegistry.h"
#include "XMeasureTimeDS.h"
#include "XObjectColorDisplayStrategy.h"
#include "XObjectIDDisplayStrategy.h"
#include "XObjectNameDisplayStrategy.h"
#include "XRegisterMeasurementDisplayStrategyMessage.h"

namespace {

// One row of the column table: the measurement it reads, the column heading, whether it is
// measured per channel, and a kinds value passed unchanged to the strategy.
struct PlainColumn {
    const char* measurementName;
    const char* displayName;
    bool perChannel;
    UInt32 kinds;
};

// The measurement columns after ID, Name, Color and Time, by position in the
// registry (Timepoint comes before Time). µ is the byte 0xB5.
const PlainColumn kTimepoint = {"Timepoint", "Timepoint", false, 9};
// Measurement names here are all distinct, but some headings repeat: the raw and calibrated
// skeletal, surface area, perimeter and centroid columns share one. Lookups must therefore go by
// measurement name, not heading.
const PlainColumn kPlainColumns[] = {
    {"Total Length", "Total Length", false, 6},
    {"Total Calibrated Length", "Total Length (\xB5m)", false, 6},
    {"Longest Length", "Longest Length", false, 2},
    {"Calibrated Longest Length", "Longest Length (\xB5m)", false, 2},
    {"Skeletal Length", "Skeletal Length", false, 1},
    {"Skeletal Length (Cal.)", "Skeletal Length", false, 1},
    {"Skeletal Diameter", "Skeletal Diameter", false, 1},
    {"Skeletal Diameter (Cal.)", "Skeletal Diameter", false, 1},
    {"Voxel Count", "Voxel Count", false, 1},
    {"Volume (Cal.)", "Volume", false, 1},
    {"Pixel Count", "Pixel Count", false, 1},
    {"Area (Cal.)", "Area", false, 1},
    {"Min", "Min", true, 1},
    {"Max", "Max", true, 1},
    {"Mean", "Mean", true, 1},
    {"Sum", "Sum", true, 1},
    {"Surface Area", "Surface Area", false, 1},
    {"Surface Area (Cal.)", "Surface Area", false, 1},
    {"Perimeter", "Perimeter", false, 1},
    {"Perimeter (Cal.)", "Perimeter", false, 1},
    {"Centroid X", "Centroid X", false, 1},
    {"Centroid Y", "Centroid Y", false, 1},
    {"Centroid Z", "Centroid Z", false, 1},
    {"Centroid X (Cal.)", "Centroid X", false, 1},
    {"Centroid Y (Cal.)", "Centroid Y", false, 1},
    {"Centroid Z (Cal.)", "Centroid Z", false, 1},
    {"Objects", "Objects", false, 1},
    {"Parent ID", "Parent ID", false, 1},
    {"Tracking ID", "Tracking ID", false, 5},
    {"Velocity vox.", "Velocity (vox/sec)", false, 1},
    {"Calibrated Velocity \xB5m", "Velocity (\xB5m/sec)", false, 1},
    {"TrackVelocity", "Track Velocity (vox/sec)", false, 4},
    {"CalTrackVelocity", "Track Velocity (\xB5m/sec)", false, 4},
    {"Distance", "Distance", false, 1},
    {"Calibrated Distance", "Distance (\xB5m)", false, 1},
    {"Displacement", "Displacement", false, 4},
    {"CalDisplacement", "Displacement (\xB5m)", false, 4},
    {"DisplacementRate", "Displacement Rate (vox/sec)", false, 4},
    {"CalDisplacementRate", "Displacement Rate (\xB5m/sec)", false, 4},
    {"MeanderingIndex", "Meandering Index", false, 4},
    {"TimeSpan", "Time Span", false, 4},
};

// Builds a strategy of the base XMeasurementDisplayStrategy type from the row's four fields, with
// no subclass behaviour.
std::unique_ptr<XMeasurementDisplayStrategy> MakePlain(const PlainColumn& column) {
    return std::make_unique<XMeasurementDisplayStrategy>(column.measurementName, column.displayName,
                                                         column.perChannel, column.kinds);
}

}  // namespace

XMeasurementDisplayStrategyManager::XMeasurementDisplayStrategyManager() {
    itsStrategies.push_back(std::make_unique<XObjectIDDisplayStrategy>());
    itsStrategies.push_back(std::make_unique<XObjectNameDisplayStrategy>());
    itsStrategies.push_back(std::make_unique<XObjectColorDisplayStrategy>());
    // Timepoint must sit before the time strategy, so it is pushed here rather than in the table
    // loop that follows.
    itsStrategies.push_back(MakePlain(kTimepoint));
    itsStrategies.push_back(std::make_unique<XMeasureTimeDS>());
    for (const PlainColumn& column : kPlainColumns) itsStrategies.push_back(MakePlain(column));
    // Publishes the manager only once the built-in list is complete; the destructor undoes this,
    // so the registry does not keep a pointer past the manager's life.
    XDataRegistry::Publish<XMeasurementDisplayRegistryProtocol>(this);
}

XMeasurementDisplayStrategyManager::~XMeasurementDisplayStrategyManager() {
    XDataRegistry::Withdraw<XMeasurementDisplayRegistryProtocol>(this);
}

std::vector<XString> XMeasurementDisplayStrategyManager::ListMeasurementNames() const {
    std::vector<XString> names;
    // Names are returned in list order, built-ins first, so a registered strategy that reuses a
    // name appears twice.
    for (const auto& strategy : itsStrategies) names.push_back(strategy->GetMeasurementName());
    return names;
}

void XMeasurementDisplayStrategyManager::HandleMessage(const XMessage& message) {
    auto* registration = dynamic_cast<const XRegisterMeasurementDisplayStrategyMessage*>(&message);
    if (!registration) return;
    // A registration whose strategy comes back null adds nothing. A strategy with a duplicate
    // measurement name is still appended, but FindByMeasurementName keeps returning the earlier
    // one.
    if (auto strategy = registration->TakeStrategy()) itsStrategies.push_back(std::move(strategy));
}

std::vector<const XMeasurementDisplayStrategy*> XMeasurementDisplayStrategyManager::GetStrategies() const {
    std::vector<const XMeasurementDisplayStrategy*> strategies;
    strategies.reserve(itsStrategies.size());
    // The pointers remain owned by the manager; callers must not delete them.
    for (const auto& strategy : itsStrategies) strategies.push_back(strategy.get());
    return strategies;
}

std::vector<const XMeasurementDisplayStrategy*> XMeasurementDisplayStrategyManager::GetAvailableStrategies(
    const XDataMeasurementSession& session) const {
    std::vector<const XMeasurementDisplayStrategy*> strategies;
    // Each strategy decides for itself against the session, so the result changes with the
    // session's contents.
    for (const auto& strategy : itsStrategies)
        if (strategy->IsAvailable(session)) strategies.push_back(strategy.get());
    return strategies;
}

const XMeasurementDisplayStrategy* XMeasurementDisplayStrategyManager::FindByMeasurementName(
    const XString& measurementName) const {
    // The scan runs in list order and the first match wins, so a built-in strategy shadows a later
    // registration with the same measurement name.
    for (const auto& strategy : itsStrategies)
        if (strategy->GetMeasurementName() == measurementName) return strategy.get();
    return nullptr;
}
