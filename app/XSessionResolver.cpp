/*
 * Maps a user's text to the sample ID of one class. The text is tried first as a numeric ID of a
 * sample of that class, then as a name held by exactly one such sample. The three public resolvers
 * differ only in the class version and the words used in messages.
 */
#include "XSessionResolver.h"

#include <charconv>
#include <fmt/format.h>
#include <vector>

#include "XDataChart.h"
#include "XMeasurementSessionsProtocol.h"
#include "XException.h"
#include "XImageSample.h"
#include "XSampleDB.h"

namespace {

bool IsA(XSampleDB& db, UInt32 id, XVersion version) {
    return db.Exists(id) && db.GetSampleVersion(id).IsA(version);
}

// The sample of a class that `nameOrID` names; `singular` and `plural` name the class in messages.
UInt32 Resolve(XSampleDB& db, const std::string& nameOrID, XVersion version, const char* singular,
               const char* plural) {
    UInt32 id = 0;
    auto [end, error] = std::from_chars(nameOrID.data(), nameOrID.data() + nameOrID.size(), id);
    // The whole text must parse and the ID must exist with the right class. "12abc", or an ID of
    // another class, falls through to the name search, so a sample named "12" can still be found.
    if (error == std::errc() && end == nameOrID.data() + nameOrID.size() && IsA(db, id, version)) return id;

    XString name = XString::FromUTF8(nameOrID);
    std::vector<UInt32> named;
    for (UInt32 candidate : db.GetAllSamples())
        if (IsA(db, candidate, version) && db.GetSampleName(candidate) == name) named.push_back(candidate);
    // No match and several matches both throw kErrBadArgument; the second message lists the IDs so
    // the user can retry by ID.
    if (named.size() == 1) return named.front();
    if (named.empty())
        throw XException(kErrBadArgument, XString::FromUTF8(fmt::format("no {} has the ID or name \"{}\"", singular,
                                                                        nameOrID)));
    throw XException(kErrBadArgument, XString::FromUTF8(fmt::format("{} {} are named \"{}\" (IDs {}); name one by its ID",
                                                                    named.size(), plural, nameOrID,
                                                                    fmt::join(named, ", "))));
}

}  // namespace

UInt32 ResolveSession(XSampleDB& db, const std::string& nameOrID) {
    return Resolve(db, nameOrID, XMeasurementSessionsProtocol::kSessionVersion, "measurement session", "sessions");
}

UInt32 ResolveImageSample(XSampleDB& db, const std::string& nameOrID) {
    return Resolve(db, nameOrID, XImageSample::kVersion, "image sample", "image samples");
}

UInt32 ResolveChart(XSampleDB& db, const std::string& nameOrID) {
    return Resolve(db, nameOrID, XDataChart::kVersion, "chart", "charts");
}
