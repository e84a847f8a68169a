#pragma once
// The module's measurement sessions as the host reaches them: finding them,
// reading their objects, making new ones and joining them. Published by the
// module in the host data registry. Sessions are read from the default
// library unless a library is given.
#include <memory>
#include <vector>

#include "XARGB32Colour.h"
#include "XMeasurementSessionBuilderProtocol.h"
#include "XRegistryProtocol.h"
#include "XString.h"
#include "XVersion.h"

class XDataSample;
class XSampleDB;

class XMeasurementSessionsProtocol : public virtual XRegistryProtocol {
public:
    static constexpr const char* kProtocolName = "MeasurementSessions";
    // The stored class of a session and the folder of an image sample that holds its sessions.
    static constexpr XVersion kSessionVersion{12109, 2};
    static constexpr const char* kSessionFolderName = "Measurement Sessions";

    // One object of a session as the host shows it.
    struct ObjectInfo {
        SInt32 itsID = 0;
        XString itsName;
        XARGB32Colour itsColour;
        bool itsIsTrack = false;
    };

    virtual std::unique_ptr<XMeasurementSessionBuilderProtocol> NewSession(const XString& name) const = 0;

    // The sessions in the image sample's sessions folder, in folder order.
    virtual std::vector<UInt32> GetSessionIDs(UInt32 imageSampleID) const = 0;
    // The image sample above the session's folder; 0 when it lies in none.
    virtual UInt32 GetImageOf(UInt32 sessionID) const = 0;

    virtual XString GetSessionName(UInt32 sessionID, XSampleDB* db = nullptr) const = 0;
    virtual size_t GetObjectCount(UInt32 sessionID, XSampleDB* db = nullptr) const = 0;
    // The object at `row` of the session. XException when there is none.
    virtual ObjectInfo GetObject(UInt32 sessionID, size_t row) const = 0;
    // Every object of the session, in row order.
    virtual std::vector<ObjectInfo> GetObjects(UInt32 sessionID) const = 0;
    // The object's value under the measurement key; NaN when it has none.
    virtual double GetObjectValue(UInt32 sessionID, size_t row, const XString& name,
                                  const XString& channel) const = 0;

    // One session of the parts' objects ordered by their "Timepoint" (stable),
    // renumbered from the session's counter, with every part's columns and
    // the highest of their counters. The parts must be sessions.
    virtual std::unique_ptr<XDataSample> JoinSessions(const std::vector<const XDataSample*>& parts) const = 0;
};
