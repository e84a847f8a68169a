#pragma once
// A new measurement session filled with measured region, track and polyline
// objects: the module's side of XMeasurementSessionBuilderProtocol.
#include "XMeasurementSessionBuilderProtocol.h"

class XDataMeasurementSession;
class XMeasurementStrategy;

class XMeasurementSessionBuilder : public XMeasurementSessionBuilderProtocol {
public:
    explicit XMeasurementSessionBuilder(const XString& name);
    ~XMeasurementSessionBuilder() override;

    void AddRegions(const std::vector<NamedRegion>& regions, const XVolumeSelectionProtocol& source, UInt32 timepoint,
                    const Strategies& strategies, const std::function<void(size_t finished)>& progress) override;
    void AddTrack(const XString& name, const std::vector<TrackSpot>& spots, double trackingID,
                  const XVolumeSelectionProtocol& source, const Strategies& strategies) override;
    void AddPolyLine(const XString& name, X3DPolyLine line, const XVolumeSelectionProtocol& source, UInt32 timepoint,
                     const Strategies& strategies) override;
    size_t GetObjectCount() const override;
    std::unique_ptr<XDataSample> TakeSession() override;

    // The module's strategies behind the host's handles. XException when one is not the module's.
    static std::vector<XMeasurementStrategy*> ToModuleStrategies(const Strategies& strategies);

private:
    XDataMeasurementSession& GetSession() const;

    std::unique_ptr<XDataMeasurementSession> itsSession;
};
