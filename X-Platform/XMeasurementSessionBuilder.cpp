/*
 * Fills a new measurement session that it owns until TakeSession hands it over. Each Add method
 * first converts the host's strategy handles to the module's own. It then gives each new object
 * the session's next ID, runs every strategy's Measure on it with a context of the source and
 * timepoint, and adds it as a row. After TakeSession every call throws, because GetSession finds
 * no session.
 */
#include "XMeasurementSessionBuilder.h"

#include "XDataMeasurementSession.h"
#include "XException.h"
#include "XMeasurementContext.h"
#include "XMeasurementStrategy.h"
#include "XParallel.h"
#include "XPolyLineMeasurementObject.h"
#include "XRegionMeasurementObject.h"
#include "XTrackMeasurementObject.h"

XMeasurementSessionBuilder::XMeasurementSessionBuilder(const XString& name)
    : itsSession(std::make_unique<XDataMeasurementSession>(name)) {}

XMeasurementSessionBuilder::~XMeasurementSessionBuilder() = default;

// All handles are converted before any is used, so one foreign handle throws before any ID is
// taken or any object measured.
std::vector<XMeasurementStrategy*> XMeasurementSessionBuilder::ToModuleStrategies(const Strategies& strategies) {
    std::vector<XMeasurementStrategy*> result;
    for (XMeasurementStrategyProtocol* strategy : strategies) {
        auto* own = dynamic_cast<XMeasurementStrategy*>(strategy);
        if (!own) throw XException(kErrBadArgument, "a strategy to measure with is not a measurement strategy");
        result.push_back(own);
    }
    return result;
}

XDataMeasurementSession& XMeasurementSessionBuilder::GetSession() const {
    if (!itsSession) throw XException(kErrBadArgument, "the session has been taken from its builder");
    return *itsSession;
}

void XMeasurementSessionBuilder::AddRegions(const std::vector<NamedRegion>& regions,
                                            const XVolumeSelectionProtocol& source, UInt32 timepoint,
                                            const Strategies& strategies,
                                            const std::function<void(size_t finished)>& progress) {
    XDataMeasurementSession& session = GetSession();
    const std::vector<XMeasurementStrategy*> measuring = ToModuleStrategies(strategies);
    const XMeasurementContext context(&source, timepoint);
    // IDs in the objects' order; the objects are measured on every core and
    // join the session in that order, as on one thread.
    std::vector<std::unique_ptr<XRegionMeasurementObject>> objects(regions.size());
    for (size_t i = 0; i < regions.size(); ++i)
        objects[i] = std::make_unique<XRegionMeasurementObject>(session.TakeObjectID(), regions[i].itsName,
                                                                regions[i].itsRegion);
    // Each task writes only its own object, but the same strategy objects run Measure from several
    // threads at once.
    XParallel::ForEach(
        objects.size(),
        [&](size_t i) {
            for (XMeasurementStrategy* strategy : measuring) strategy->Measure(*objects[i], context);
        },
        progress);
    // AddRow runs on the calling thread, only after ForEach has returned.
    for (const auto& object : objects) session.AddRow(*object);
}

void XMeasurementSessionBuilder::AddTrack(const XString& name, const std::vector<TrackSpot>& spots,
                                          double trackingID, const XVolumeSelectionProtocol& source,
                                          const Strategies& strategies) {
    XDataMeasurementSession& session = GetSession();
    const std::vector<XMeasurementStrategy*> measuring = ToModuleStrategies(strategies);
    X3DTrack track;
    for (const TrackSpot& spot : spots) track.AddNodeInTimeOrder(spot.itsVoxel, spot.itsTimepoint, spot.itsPosition);
    XTrackMeasurementObject object(session.TakeObjectID(), name, track);
    // Set before measuring, so that the colour follows the track.
    object.SetValue(trackingID, "Tracking ID");
    // The object is not yet in a session and its own keys now hold the tracking ID, so the colour
    // comes from it. For example, tracking ID 5 picks entry 5 when the table has more than 5
    // colours.
    object.SetDefaultColour();
    const XMeasurementContext context(&source, track.GetSortedTimepoints().front());
    for (XMeasurementStrategy* strategy : measuring) strategy->Measure(object, context);
    session.AddRow(object);
}

void XMeasurementSessionBuilder::AddPolyLine(const XString& name, X3DPolyLine line,
                                             const XVolumeSelectionProtocol& source, UInt32 timepoint,
                                             const Strategies& strategies) {
    XDataMeasurementSession& session = GetSession();
    const std::vector<XMeasurementStrategy*> measuring = ToModuleStrategies(strategies);
    XPolyLineMeasurementObject object;
    object.SetID(session.TakeObjectID());
    object.SetName(name);
    object.GetPolyLine() = std::move(line);
    // Must follow SetID: the polyline has no values, so its colour comes from the ID.
    object.SetDefaultColour();
    const XMeasurementContext context(&source, timepoint);
    for (XMeasurementStrategy* strategy : measuring) strategy->Measure(object, context);
    session.AddRow(object);
}

size_t XMeasurementSessionBuilder::GetObjectCount() const { return GetSession().GetRowCount(); }

std::unique_ptr<XDataSample> XMeasurementSessionBuilder::TakeSession() {
    // Called only for its check, so a second TakeSession throws instead of returning null.
    GetSession();
    return std::move(itsSession);
}
