/*
 * Registers the measurement object classes, the 3D track and the measurement session with the host
 * class registry, each with the readers the registry calls to build an instance from a stream. The
 * measurement object class is first declared to inherit from the host's measured-object base, and
 * the region, polyline and track objects then register under the measurement object's class at
 * version 0. Two reader styles exist: one builds the object from the stream in its constructor,
 * the other default-constructs it and reads it in two steps.
 */
#include "XMeasurementClassRegistration.h"

#include "X3DTrack.h"
#include "XClassRegistry.h"
#include "XDataMeasurementSession.h"
#include "XPolyLineMeasurementObject.h"
#include "XRegionMeasurementObject.h"
#include "XTrackMeasurementObject.h"

namespace {
// The host class under which measured objects are registered.
constexpr XVersion kMeasuredObjectBase{48, 0};

// Reads a stored object through its stream constructor.
template <class T>
std::unique_ptr<XStorable> ConstructingReader(XStream& stream, XVersion, UInt32 options) {
    return std::make_unique<T>(stream, options);
}

// Reads a stored object into a default one; when the read throws, the
// half-read object is destroyed before the exception leaves.
template <class T>
std::unique_ptr<XStorable> Reader(XStream& stream, XVersion version, UInt32 options) {
    auto object = std::make_unique<T>();
    // ReadStream2 runs only when PreReadStream answers true; otherwise the default-constructed
    // object is answered as it stands.
    if (object->PreReadStream(stream, version, options)) object->ReadStream2(stream, options);
    return object;
}

std::unique_ptr<XStorable> CreateSession() { return std::make_unique<XDataMeasurementSession>(kEmptyString); }
}  // namespace

void RegisterMeasurementClasses() {
    XClassRegistry& registry = XClassRegistry::Get();
    const XVersion objectBase(XMeasurementObject::kVersion.GetClass(), 0);
    const XVersion sessionBase(XDataSample::kVersion.GetClass(), 0);

    registry.RegisterInheritance(XMeasurementObject::kVersion, kMeasuredObjectBase);
    registry.RegisterClassA(XRegionMeasurementObject::kVersion, objectBase,
                            ConstructingReader<XRegionMeasurementObject>, Reader<XRegionMeasurementObject>, nullptr,
                            "XRegionMeasurementObject");
    registry.RegisterClassA(XPolyLineMeasurementObject::kVersion, objectBase,
                            ConstructingReader<XPolyLineMeasurementObject>, Reader<XPolyLineMeasurementObject>,
                            nullptr, "XPolyLineMeasurementObject");
    registry.RegisterClassA(XTrackMeasurementObject::kVersion, objectBase,
                            ConstructingReader<XTrackMeasurementObject>, Reader<XTrackMeasurementObject>, nullptr,
                            "XTrackMeasurementObject");
    // X3DTrack has no constructing reader and registers under X3DPolyLine rather than the
    // measurement object base.
    registry.RegisterClassA(X3DTrack::kVersion, X3DPolyLine::kVersion, nullptr, Reader<X3DTrack>, nullptr,
                            "X3DTrack");
    registry.RegisterClassA(XDataMeasurementSession::kVersion, sessionBase, Reader<XDataMeasurementSession>,
                            Reader<XDataMeasurementSession>, nullptr, "XDataMeasurementSession");
    // The session's version is registered a second time with no readers, only the CreateSession
    // factory, which builds a session named kEmptyString.
    registry.RegisterClassA(XDataMeasurementSession::kVersion, sessionBase, nullptr, nullptr, CreateSession,
                            "XDataMeasurementSession");
}
