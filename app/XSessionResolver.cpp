#include "XSessionResolver.h"

#include <charconv>
#include <fmt/format.h>
#include <vector>

#include "XDataMeasurementSession.h"
#include "XException.h"
#include "XSampleDB.h"

static bool IsSession(XSampleDB& db, UInt32 id) {
    return db.Exists(id) && db.GetSampleVersion(id).IsA(XDataMeasurementSession::kVersion);
}

UInt32 ResolveSession(XSampleDB& db, const std::string& nameOrID) {
    UInt32 id = 0;
    auto [end, error] = std::from_chars(nameOrID.data(), nameOrID.data() + nameOrID.size(), id);
    if (error == std::errc() && end == nameOrID.data() + nameOrID.size() && IsSession(db, id)) return id;

    XString name = XString::FromUTF8(nameOrID);
    std::vector<UInt32> named;
    for (UInt32 candidate : db.GetAllSamples())
        if (IsSession(db, candidate) && db.GetSampleName(candidate) == name) named.push_back(candidate);
    if (named.size() == 1) return named.front();
    if (named.empty())
        throw XException(kErrBadArgument, XString(fmt::format("no measurement session has the ID or name \"{}\"",
                                                              nameOrID)));
    throw XException(kErrBadArgument, XString(fmt::format("{} sessions are named \"{}\" (IDs {}); name one by its ID",
                                                          named.size(), nameOrID, fmt::join(named, ", "))));
}
