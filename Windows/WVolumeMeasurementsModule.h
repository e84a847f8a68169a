#pragma once
// The module object the host's module manager keeps for this library. It is
// made when the library is attached and deleted when it is detached.
#include <memory>

#include "WModule.h"

class WSessionTablesProvider;
class XMeasurementChartingProvider;
class XMeasurementSessionsProvider;
class XSessionEditingProvider;

class WVolumeMeasurementsModule : public WModule {
public:
    static constexpr UInt32 kSignature = 0x53757389;
    static constexpr UInt32 kFirstResource = 11750;
    static constexpr UInt32 kLastResource = 11799;

    WVolumeMeasurementsModule();
    ~WVolumeMeasurementsModule() override;

    UInt32 GetSignature() const override { return kSignature; }
    XString GetName() const override { return "Legacy Measurements"; }
    // Registers the stored classes and publishes the module's services in the
    // host data registry (sessions, session editing, tables, charting); with
    // a user interface, also the view strategy.
    void Initialize() override;

    // The module of this process while the library is attached, else null.
    static WVolumeMeasurementsModule* GetModule();

private:
    // Published at Initialize, withdrawn when the module goes.
    std::unique_ptr<XMeasurementSessionsProvider> itsSessions;
    std::unique_ptr<XSessionEditingProvider> itsEditing;
    std::unique_ptr<WSessionTablesProvider> itsTables;
    std::unique_ptr<XMeasurementChartingProvider> itsCharting;
};

// The library's entry, called by the host with the library's instance
// handle: reason 1 (attach) makes and signs in the module, 0 (detach) signs
// it out and deletes it, others do nothing. Answers 1 (success), or 0 when
// attaching is impossible.
extern "C" int CorvaneModuleEntry(void* instance, UInt32 reason);
