/*
 * Implements a measured object whose values are (key index, double) pairs pointing into one of two
 * key lists: its own keys when alone, or its session's columns once attached. GetKeyList chooses
 * between them, and every lookup, setter and the colour code reads indices through that choice.
 * AttachToSession rewrites the indices to session columns and drops the own keys.
 * DetachFromSession and the copy constructor copy the columns back into own keys, so each value
 * index keeps naming the same key. Streaming writes the own keys and values, and reading rebuilds
 * them with repeated key indices dropped.
 */
#include "XMeasurementObject.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "CorvaneInternalError.h"
#include "XDataMeasurementSession.h"
#include "XException.h"
#include "XNiceColours.h"

namespace {
// The tracking ID must be set under exactly this measurement name with an empty channel, or
// SetDefaultColour falls back to the ID.
const XString kTrackingID = "Tracking ID";
constexpr UInt8 kDefaultAlpha = 127;
// Bytes a stored key and a stored value take at least.
constexpr size_t kKeyBytes = 4 + 4;
// A value is written as a 32-bit key index and a 64-bit double, hence 4 + 8.
constexpr size_t kValueBytes = 4 + 8;

// The contrasting-colour entry of a number, for any sign.
size_t ColourEntry(SInt64 n) {
    const SInt64 count = XNiceColours::kContrastingColourCount;
    // Adding count before the second remainder maps negatives into range: for n = -1, -1 % count
    // is -1, plus count gives count - 1, and % count leaves count - 1, the last entry.
    return static_cast<size_t>(((n % count) + count) % count);
}
}  // namespace

XMeasurementObject::XMeasurementObject(SInt32 id, const XString& name) : itsID(id), itsName(name) {
    XAssertAt(id > 0, "XMeasurementObject", 60);
    // A new object has no own keys yet, so this colour always comes from the ID.
    SetDefaultColour();
}

XMeasurementObject::XMeasurementObject(const XMeasurementObject& source)
    : XStorable(source),
      itsID(source.itsID),
      itsName(source.itsName),
      itsColour(source.itsColour),
      itsOwnKeys(source.GetKeyList()),
      itsValues(source.itsValues) {}

// Clone copies the most derived class. Ownership moves to the typed pointer only after the cast
// succeeds; if the cast fails, the unique_ptr frees the copy and null is returned.
std::unique_ptr<XMeasurementObject> XMeasurementObject::CloneObject() const {
    std::unique_ptr<XStorable> copy = Clone();
    auto* object = dynamic_cast<XMeasurementObject*>(copy.get());
    if (!object) return nullptr;
    copy.release();
    return std::unique_ptr<XMeasurementObject>(object);
}

const std::vector<XMeasurementKey>& XMeasurementObject::GetKeyList() const {
    // In a session the own keys are empty, so the session's columns are the list the value indices
    // refer to.
    return itsSession ? itsSession->GetColumns() : itsOwnKeys;
}

const XMeasurementKey* XMeasurementObject::GetKey(UInt32 keyIndex) const {
    const auto& keys = GetKeyList();
    return keyIndex < keys.size() ? &keys[keyIndex] : nullptr;
}

ptrdiff_t XMeasurementObject::FindValue(const XString& measurementName, const XString& channelName) const {
    const auto& keys = GetKeyList();
    for (size_t i = 0; i < itsValues.size(); ++i) {
        const UInt32 index = itsValues[i].itsKeyIndex;
        // A value whose index is past the end of the key list is skipped rather than read out of
        // range.
        if (index < keys.size() && keys[index].first == measurementName && keys[index].second == channelName)
            return static_cast<ptrdiff_t>(i);
    }
    return -1;
}

double XMeasurementObject::GetValue(const XString& measurementName, const XString& channelName) const {
    const ptrdiff_t i = FindValue(measurementName, channelName);
    // NaN, not 0, marks a missing value, so callers must test with isnan, since every comparison
    // with NaN is false.
    return i < 0 ? std::numeric_limits<double>::quiet_NaN() : itsValues[i].itsValue;
}

// Replaces the first value with this key index, or appends one. Both calls in SetValue pass an
// index that names a key in the list in use.
void XMeasurementObject::SetIndexedValue(UInt32 keyIndex, double value) {
    for (Value& v : itsValues) {
        if (v.itsKeyIndex == keyIndex) {
            v.itsValue = value;
            return;
        }
    }
    itsValues.push_back({keyIndex, value});
}

void XMeasurementObject::SetValue(double value, const XString& measurementName, const XString& channelName) {
    if (itsSession) {
        // In a session the column is added to the session, not to this object's own keys.
        SetIndexedValue(itsSession->FindOrAddColumn(measurementName, channelName), value);
        return;
    }
    const XMeasurementKey key(measurementName, channelName);
    auto it = std::find(itsOwnKeys.begin(), itsOwnKeys.end(), key);
    // A new key gets the next own index, size - 1. For example, with keys A and B, a new key C
    // gets index 2 and its value is appended.
    if (it == itsOwnKeys.end()) {
        itsOwnKeys.push_back(key);
        itsValues.push_back({static_cast<UInt32>(itsOwnKeys.size() - 1), value});
        return;
    }
    SetIndexedValue(static_cast<UInt32>(it - itsOwnKeys.begin()), value);
}

void XMeasurementObject::RemoveValue(const XString& measurementName, const XString& channelName) {
    const ptrdiff_t i = FindValue(measurementName, channelName);
    // Only the value goes; the key stays in the key list, so GetMeasurementNames still reports its
    // name.
    if (i >= 0) itsValues.erase(itsValues.begin() + i);
}

std::set<XString> XMeasurementObject::GetMeasurementNames() const {
    std::set<XString> names;
    // Built from keys rather than values, so it includes names whose values were removed and
    // session columns this row has no value for.
    for (const XMeasurementKey& key : GetKeyList()) names.insert(key.first);
    return names;
}

void XMeasurementObject::AttachToSession(XDataMeasurementSession* session) {
    XAssertAt(itsSession == 0, "XMeasurementObject", 334);
    XAssertAt(session, "XMeasurementObject", 335);
    // A null session, or the current one, leaves the object as it is.
    if (!session || session == itsSession) return;
    // Moving straight from another session: take that session's keys first so
    // the values keep their meaning.
    if (itsSession) {
        itsOwnKeys = itsSession->GetColumns();
        itsSession = nullptr;
    }
    std::vector<Value> reindexed;
    reindexed.reserve(itsValues.size());
    // Columns already taken: the few of an object looked through, many hashed.
    std::unordered_set<UInt32> taken;
    auto take = [&](UInt32 column) {
        // With more than 32 values, a hash set tracks the columns already taken; otherwise
        // reindexed is scanned. When two values land in the same column, the first one kept wins.
        if (itsValues.size() > 32) return taken.insert(column).second;
        for (const Value& r : reindexed)
            if (r.itsKeyIndex == column) return false;
        return true;
    };
    for (const Value& v : itsValues) {
        if (v.itsKeyIndex >= itsOwnKeys.size()) continue;  // names no key: nothing to keep
        const XMeasurementKey& key = itsOwnKeys[v.itsKeyIndex];
        const UInt32 column = session->FindOrAddColumn(key.first, key.second);
        if (take(column)) reindexed.push_back({column, v.itsValue});
    }
    // The session pointer is set only after the loop, so GetKeyList returns the own keys while
    // they are still being read.
    itsValues = std::move(reindexed);
    itsSession = session;
    itsOwnKeys.clear();
}

void XMeasurementObject::DetachFromSession() {
    XAssertAt(itsSession, "XMeasurementObject", 362);
    if (!itsSession) return;
    // All columns are copied, not only those this row uses, so every value index stays unchanged.
    itsOwnKeys = itsSession->GetColumns();
    itsSession = nullptr;
}

void XMeasurementObject::BindToSession(XDataMeasurementSession* session) {
    itsSession = session;
    itsOwnKeys.clear();
}

void XMeasurementObject::SetDefaultColour() {
    SInt64 n = itsID;
    // Only a lone object with own keys looks for a tracking ID; in a session, or with no keys, the
    // colour always comes from the ID.
    if (!itsOwnKeys.empty()) {
        const double trackingID = GetValue(kTrackingID, kEmptyString);
        // The tracking ID truncated toward zero; only its remainder matters, and
        // fmod gives it exactly for any size.
        if (trackingID > 0 && std::isfinite(trackingID))
            n = SInt64(std::fmod(std::trunc(trackingID), double(XNiceColours::kContrastingColourCount)));
    }
    // ColourEntry reduces n into the table. For example, a tracking ID of 12.7 truncates to 12 and
    // picks entry 12 modulo the count. With no tracking ID, an ID of -3 picks count - 3 when the
    // count exceeds 3.
    XARGB32Colour colour = XNiceColours::kContrastingColours[ColourEntry(n)];
    // Alpha is forced to 127 whatever the table entry holds.
    colour.SetAlpha(kDefaultAlpha);
    SetColour(colour);
}

void XMeasurementObject::WriteStream2(XStream& stream, UInt32) const {
    // Only own keys are written, so a row in a session writes an empty key list and key indices
    // that refer to the session's columns.
    stream.WriteVersion(kVersion);
    stream.Write32(static_cast<UInt32>(itsID));
    stream.WriteString(itsName);
    stream.WriteCount(itsOwnKeys.size(), "the key count of an object");
    for (const XMeasurementKey& key : itsOwnKeys) {
        stream.WriteString(key.first);
        stream.WriteString(key.second);
    }
    stream.WriteCount(itsValues.size(), "the value count of an object");
    for (const Value& v : itsValues) {
        stream.Write32(v.itsKeyIndex);
        stream.WriteFloat64S(v.itsValue);
    }
    stream.WriteARGB32(itsColour.GetARGB32());
}

void XMeasurementObject::ReadStream2(XStream& stream, UInt32) {
    // Everything is read into locals and assigned only after the last read, so a read that throws
    // leaves the object unchanged.
    const XVersion version = ReadCheckedClassVersion(stream, kVersion, kVersion.GetVersion());
    const SInt32 id = static_cast<SInt32>(stream.Read32());
    XString name = stream.ReadString();
    std::vector<XMeasurementKey> keys(stream.ReadCount(kKeyBytes));
    for (XMeasurementKey& key : keys) {
        key.first = stream.ReadString();
        key.second = stream.ReadString();
    }
    const UInt32 valueCount = stream.ReadCount(kValueBytes);
    std::vector<Value> values;
    values.reserve(valueCount);
    // At most one value per key: the first one stored wins. Objects hold a
    // few dozen values, so a look along those kept beats a hash set.
    constexpr UInt32 kLinearLimit = 64;
    std::unordered_set<UInt32> seen;
    for (UInt32 i = 0; i < valueCount; ++i) {
        Value v;
        v.itsKeyIndex = stream.Read32();
        v.itsValue = stream.ReadFloat64S();
        const bool repeated =
            valueCount <= kLinearLimit
                ? std::any_of(values.begin(), values.end(), [&v](const Value& w) { return w.itsKeyIndex == v.itsKeyIndex; })
                : !seen.insert(v.itsKeyIndex).second;
        if (!repeated) values.push_back(v);
    }
    // Version 0 streams have no colour word. Such objects get the default colour, taken from the
    // tracking ID just read or from the ID.
    const bool hasColour = version.GetVersion() >= 1;
    const XARGB32Colour colour = hasColour ? XARGB32Colour::FromARGB32(stream.ReadARGB32()) : XARGB32Colour();

    itsID = id;
    itsName = std::move(name);
    itsOwnKeys = std::move(keys);
    itsValues = std::move(values);
    if (hasColour)
        SetColour(colour);
    else
        SetDefaultColour();
}

void XMeasurementObject::ReadClassPartVersion(XStream& stream, XVersion expected) {
    // The version read back is discarded; only the check and its exceptions matter.
    ReadCheckedClassVersion(stream, expected, expected.GetVersion());
}
