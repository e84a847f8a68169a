#pragma once
// A new measurement session being filled with measured objects, made by
// XMeasurementSessionsProtocol::NewSession. Object IDs come from the
// session's counter in the order the objects are added. Nothing is stored
// until the caller adds the taken session to a library.
#include <functional>
#include <memory>
#include <vector>

#include "X3DPoint.h"
#include "X3DPolyLine.h"
#include "X3DRegion.h"
#include "XMeasurementStrategyProtocol.h"
#include "XString.h"

class XDataSample;
class XVolumeSelectionProtocol;

class XMeasurementSessionBuilderProtocol {
public:
    struct NamedRegion {
        X3DRegion itsRegion;
        XString itsName;
    };
    // One spot of a track: its voxel, timepoint (from 1) and position.
    struct TrackSpot {
        X3DPoint itsVoxel;
        UInt32 itsTimepoint;
        X3DPointF itsPosition;
    };
    using Strategies = std::vector<XMeasurementStrategyProtocol*>;

    virtual ~XMeasurementSessionBuilderProtocol() = default;

    // Region objects, measured at `timepoint` of `source` on every core and
    // added in the regions' order; `progress` is told how many are finished.
    virtual void AddRegions(const std::vector<NamedRegion>& regions, const XVolumeSelectionProtocol& source,
                            UInt32 timepoint, const Strategies& strategies,
                            const std::function<void(size_t finished)>& progress) = 0;
    // A track object of the spots (in time order), its "Tracking ID" set
    // before measuring so that its colour follows it, measured at its first timepoint.
    virtual void AddTrack(const XString& name, const std::vector<TrackSpot>& spots, double trackingID,
                          const XVolumeSelectionProtocol& source, const Strategies& strategies) = 0;
    // A polyline object coloured by its ID, measured at `timepoint`.
    virtual void AddPolyLine(const XString& name, X3DPolyLine line, const XVolumeSelectionProtocol& source,
                             UInt32 timepoint, const Strategies& strategies) = 0;

    virtual size_t GetObjectCount() const = 0;
    // The session, ready to be added to a library; the builder is empty afterwards.
    virtual std::unique_ptr<XDataSample> TakeSession() = 0;
};
