/*
 * Answers the host's questions about measurement sessions by loading a session by ID and reading
 * its rows. Session-level queries forward to static XDataMeasurementSession functions or to the
 * loaded session. Row queries go through RowOf, which turns a missing row into an XException. New
 * sessions are handed out as XMeasurementSessionBuilder objects, and joining is left to
 * XSessionJoiner after every part's class has been checked.
 */
#include "XMeasurementSessionsProvider.h"

#include <fmt/format.h>
#include <string_view>

#include "XDBGetSample.h"
#include "XDataMeasurementSession.h"
#include "XMeasurementSessionBuilder.h"
#include "XSessionJoiner.h"
#include "XTrackMeasurementObject.h"

// The host's copies of the session's class and folder name must be the session's own.
static_assert(XMeasurementSessionsProtocol::kSessionVersion.GetWord() == XDataMeasurementSession::kVersion.GetWord());
static_assert(std::string_view(XMeasurementSessionsProtocol::kSessionFolderName) ==
              XDataMeasurementSession::kSessionFolderName);

namespace {

using Session = XDBGetSample<XDataMeasurementSession>;

// Throws with the session ID and row in the message whenever GetRow has no object for that row.
const XMeasurementObject& RowOf(const XDataMeasurementSession& session, UInt32 sessionID, size_t row) {
    const XMeasurementObject* object = session.GetRow(row);
    if (!object)
        throw XException(kErrBadArgument, XString(fmt::format("session {} has no object {}", sessionID, row)));
    return *object;
}

XMeasurementSessionsProtocol::ObjectInfo InfoOf(const XMeasurementObject& object) {
    // typeid compares exact dynamic types, so only objects whose class is exactly
    // XTrackMeasurementObject are flagged, not classes derived from it.
    return {object.GetID(), object.GetName(), object.GetColour(), typeid(object) == typeid(XTrackMeasurementObject)};
}

}  // namespace

std::unique_ptr<XMeasurementSessionBuilderProtocol> XMeasurementSessionsProvider::NewSession(
    const XString& name) const {
    return std::make_unique<XMeasurementSessionBuilder>(name);
}

std::vector<UInt32> XMeasurementSessionsProvider::GetSessionIDs(UInt32 imageSampleID) const {
    return XDataMeasurementSession::GetSessionIDs(imageSampleID);
}

UInt32 XMeasurementSessionsProvider::GetImageOf(UInt32 sessionID) const {
    return XDataMeasurementSession::GetImageOf(sessionID);
}

XString XMeasurementSessionsProvider::GetSessionName(UInt32 sessionID, XSampleDB* db) const {
    return Session(sessionID, 0, db)->GetName();
}

size_t XMeasurementSessionsProvider::GetObjectCount(UInt32 sessionID, XSampleDB* db) const {
    return Session(sessionID, 0, db)->GetRowCount();
}

XMeasurementSessionsProtocol::ObjectInfo XMeasurementSessionsProvider::GetObject(UInt32 sessionID,
                                                                                 size_t row) const {
    const Session session(sessionID);
    return InfoOf(RowOf(*session, sessionID, row));
}

std::vector<XMeasurementSessionsProtocol::ObjectInfo> XMeasurementSessionsProvider::GetObjects(
    UInt32 sessionID) const {
    const Session session(sessionID);
    std::vector<ObjectInfo> objects;
    // Rows are read in order, so objects[i] describes row i.
    for (size_t row = 0; row < session->GetRowCount(); ++row) objects.push_back(InfoOf(RowOf(*session, sessionID, row)));
    return objects;
}

double XMeasurementSessionsProvider::GetObjectValue(UInt32 sessionID, size_t row, const XString& name,
                                                    const XString& channel) const {
    const Session session(sessionID);
    // Returns NaN when the row has no value under that name and channel, as GetValue does.
    return RowOf(*session, sessionID, row).GetValue(name, channel);
}

std::unique_ptr<XDataSample> XMeasurementSessionsProvider::JoinSessions(
    const std::vector<const XDataSample*>& parts) const {
    std::vector<const XDataMeasurementSession*> sessions;
    for (const XDataSample* part : parts) {
        auto* session = dynamic_cast<const XDataMeasurementSession*>(part);
        // Every part is checked before joining, so a single part that is not a measurement session
        // throws before XSessionJoiner runs.
        if (!session) throw XException(kErrWrongSampleClass, "only measurement sessions can be joined");
        sessions.push_back(session);
    }
    return XSessionJoiner::Join(sessions);
}
