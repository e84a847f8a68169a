/*
 * Declares the module's implementation of XMeasurementSessionsProtocol. Sessions are looked up by
 * ID and rows by index on each call, and the object itself stores nothing.
 */
#pragma once
// The module's side of XMeasurementSessionsProtocol: the host's way to the
// measurement sessions of a library.
#include "XMeasurementSessionsProtocol.h"

class XMeasurementSessionsProvider : public XMeasurementSessionsProtocol {
public:
    std::unique_ptr<XMeasurementSessionBuilderProtocol> NewSession(const XString& name) const override;
    std::vector<UInt32> GetSessionIDs(UInt32 imageSampleID) const override;
    UInt32 GetImageOf(UInt32 sessionID) const override;
    // These two take the database to read from; the other queries load a session by its ID alone.
    XString GetSessionName(UInt32 sessionID, XSampleDB* db) const override;
    size_t GetObjectCount(UInt32 sessionID, XSampleDB* db) const override;
    ObjectInfo GetObject(UInt32 sessionID, size_t row) const override;
    std::vector<ObjectInfo> GetObjects(UInt32 sessionID) const override;
    double GetObjectValue(UInt32 sessionID, size_t row, const XString& name, const XString& channel) const override;
    std::unique_ptr<XDataSample> JoinSessions(const std::vector<const XDataSample*>& parts) const override;
};
