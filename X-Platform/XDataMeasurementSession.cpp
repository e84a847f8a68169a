/*
 * Holds a measurement session: its columns as (measurement, channel) keys, its rows as owned
 * measurement objects, and four counters, among them the next object ID. Rows added or set are
 * clones attached to the session, and each one moves the counters past its ID and tracking ID.
 * Copy and ReadStream2 build rows and columns aside and replace the session's own only once all of
 * them are built; reading then repairs values stored in older forms. Static helpers find the image
 * a session belongs to and the sessions kept under an image.
 */
#include "XDataMeasurementSession.h"

#include <algorithm>
#include <cmath>

#include "CorvaneInternalError.h"
#include "XDataFolder.h"
#include "XException.h"
#include "XGetCalibrationTool.h"
#include "XNarrow.h"
#include "XProgress.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XSurfaceAreaMemntStgy.h"
#include "XTrackMeasurementObject.h"

namespace {
// Progress of the session's loops: kind 3, shown after two seconds.
constexpr UInt32 kProgressKind = 3;
constexpr UInt32 kProgressDelayMs = 2000;

// The fewest bytes a stored column and a stored row can take: two empty
// strings; a version word, the object base part without colour and a class
// part version word.
constexpr size_t kColumnBytes = 4 + 4;
constexpr size_t kRowBytes = 4 + 4 + 4 + 4 + 4 + 4 + 4;

const XString kSurfaceAreaCal = "Surface Area (Cal.)";
const XString kSurfaceArea = "Surface Area";
const XString kVelocityVox = "Velocity vox.";
const XString kCalibratedVelocity = "Calibrated Velocity";
const XString kTrackVelocity = "TrackVelocity";
const XString kCalTrackVelocity = "CalTrackVelocity";
}  // namespace

XDataMeasurementSession::XDataMeasurementSession(const XString& name) : XDataSample(name) {}

// ---- columns

const XString& XDataMeasurementSession::GetColumnMeasurementName(size_t col) const {
    // The assertion reports a bad index, and the return still falls back to the empty string
    // instead of reading past the end.
    XAssertAt(col < itsColumns.size(), "XDataMeasurementSession", 124);
    return col < itsColumns.size() ? itsColumns[col].first : kEmptyString;
}

const XString& XDataMeasurementSession::GetColumnChannelName(size_t col) const {
    XAssertAt(col < itsColumns.size(), "XDataMeasurementSession", 135);
    return col < itsColumns.size() ? itsColumns[col].second : kEmptyString;
}

// The first column whose two names both match exactly wins; an empty channel name is a key of its
// own, and -1 means no match.
SInt32 XDataMeasurementSession::FindColumn(const XString& measurementName, const XString& channelName) const {
    for (size_t i = 0; i < itsColumns.size(); ++i)
        if (itsColumns[i].first == measurementName && itsColumns[i].second == channelName) return SInt32(i);
    return -1;
}

// An existing pair is reused, so the column list never holds the same key twice.
UInt32 XDataMeasurementSession::FindOrAddColumn(const XString& measurementName, const XString& channelName) {
    const SInt32 found = FindColumn(measurementName, channelName);
    if (found >= 0) return UInt32(found);
    itsColumns.emplace_back(measurementName, channelName);
    return UInt32(itsColumns.size() - 1);
}

// A set, so a measurement repeated once per channel is listed once, in sorted order.
std::set<XString> XDataMeasurementSession::GetMeasurementNames() const {
    std::set<XString> names;
    for (const XMeasurementKey& column : itsColumns) names.insert(column.first);
    return names;
}

std::set<XString> XDataMeasurementSession::GetChannelNames() const {
    std::set<XString> names;
    // Columns without a channel add nothing here.
    for (const XMeasurementKey& column : itsColumns)
        if (!column.second.empty()) names.insert(column.second);
    return names;
}

// ---- rows

const XMeasurementObject* XDataMeasurementSession::RowAt(size_t row, int line) const {
    // The caller's number is passed in so the assertions name the caller; an index out of range
    // gives null, and a second check catches an empty slot.
    XAssertAt(row < itsRows.size(), "XDataMeasurementSession", line);
    if (row >= itsRows.size()) return nullptr;
    XAssertAt(itsRows[row], "XDataMeasurementSession", line + 1);
    return itsRows[row].get();
}

XMeasurementObject* XDataMeasurementSession::GetRow(size_t row) {
    return const_cast<XMeasurementObject*>(RowAt(row, 193));
}

const XMeasurementObject* XDataMeasurementSession::GetRow(size_t row) const { return RowAt(row, 193); }

// The empty slot is made first so SetRow's range check passes for the new last row.
size_t XDataMeasurementSession::AddRow(const XMeasurementObject& object) {
    itsRows.emplace_back();
    try {
        SetRow(itsRows.size() - 1, object);
    } catch (...) {
        itsRows.pop_back();  // no empty slot is left behind
        throw;
    }
    return itsRows.size() - 1;
}

void XDataMeasurementSession::SetRow(size_t row, const XMeasurementObject& object) {
    XAssertAt(row < itsRows.size(), "XDataMeasurementSession", 207);
    if (row >= itsRows.size()) return;
    // Cloned before the old object goes: `object` may be that very object.
    std::unique_ptr<XMeasurementObject> clone = object.CloneObject();
    if (!clone) throw XException(kErrBadArgument, "the object cannot be copied");
    clone->AttachToSession(this);
    // The counters are moved past the clone before it is stored, so later IDs handed out by
    // TakeObjectID cannot repeat its ID.
    KeepCountersPast(*clone);
    itsRows[row] = std::move(clone);
    SampleChanged(1);
}

// Returns the value before the step; the sum is formed in 64 bits, so it cannot wrap before
// XNarrow sees it.
UInt32 XDataMeasurementSession::TakeCounter(Counter word) {
    const UInt32 value = itsCounters[word];
    itsCounters[word] = XNarrow<UInt32>(UInt64(value) + 1, "a session counter past");
    return value;
}

// The ID is narrowed to SInt32 before the counter moves, so the counter is not stepped for an ID
// that cannot be given.
SInt32 XDataMeasurementSession::TakeObjectID() {
    const SInt32 id = XNarrow<SInt32>(itsCounters[kNextObjectID], "the next object ID");
    TakeCounter(kNextObjectID);
    return id;
}

// The counters only ever rise: with the next ID at 5, an object with ID 9 raises it to 10, ID 3
// leaves it at 5, and a negative ID is ignored.
void XDataMeasurementSession::KeepCountersPast(const XMeasurementObject& object) {
    const SInt32 id = object.GetID();
    if (id >= 0) itsCounters[kNextObjectID] = std::max(itsCounters[kNextObjectID], UInt32(id) + 1);
    // Only a whole tracking ID the counter can pass can clash with a taken one.
    const double trackingID = object.GetValue(XString("Tracking ID"));
    // A tracking ID of 7 raises the joined-track counter to at least 8; 7.5, negative values and
    // NaN fail the test and change nothing.
    if (trackingID >= 0 && trackingID < double(UINT32_MAX) && trackingID == std::trunc(trackingID))
        itsCounters[kNextJoinedTrack] = std::max(itsCounters[kNextJoinedTrack], UInt32(trackingID) + 1);
}

void XDataMeasurementSession::DeleteRows(std::vector<size_t> rows) {
    // Rows are sorted and made unique, then erased from the highest down, so each erase leaves the
    // lower positions still to be erased in place, and no row is erased twice.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    XProgress progress(UInt32(rows.size()), kProgressKind, kProgressDelayMs, false);
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const size_t row = *it;
        XAssertAt(row < itsRows.size(), "XDataMeasurementSession", __LINE__);
        // An index out of range is asserted and skipped; the rest are still deleted.
        if (row < itsRows.size()) itsRows.erase(itsRows.begin() + static_cast<ptrdiff_t>(row));
        progress.Increment();
    }
    SampleChanged(1);
}

// ---- whole-session operations

std::unique_ptr<XDataSample> XDataMeasurementSession::Duplicate(UInt32 purpose) const {
    auto copy = std::make_unique<XDataMeasurementSession>(kEmptyString);
    copy->Copy(*this, purpose);
    return copy;
}

void XDataMeasurementSession::Copy(const XDataSample& source, UInt32 purpose) {
    const auto* theSample = dynamic_cast<const XDataMeasurementSession*>(&source);
    XAssertAt(theSample, "XDataMeasurementSession", 71);
    // A source of another type, or the session itself, leaves this session unchanged.
    if (!theSample || theSample == this) return;

    // Built aside first, so an interrupted copy leaves this session as it was.
    Rows rows;
    rows.reserve(theSample->itsRows.size());
    XProgress progress(UInt32(theSample->itsRows.size()), kProgressKind, kProgressDelayMs, false);
    for (const auto& sourceRow : theSample->itsRows) {
        std::unique_ptr<XMeasurementObject> clone = sourceRow->CloneObject();
        if (!clone) throw XException(kErrBadArgument, "a row cannot be copied");
        // The clone's own keys are the source's columns, which this session
        // takes over, so its value indices stay valid.
        clone->BindToSession(this);
        rows.push_back(std::move(clone));
        progress.Increment();
    }
    itsColumns = theSample->itsColumns;
    itsRows = std::move(rows);
    // The counters come along too, so IDs taken from the copy continue after the source's.
    std::copy(std::begin(theSample->itsCounters), std::end(theSample->itsCounters), std::begin(itsCounters));
    XDataSample::Copy(source, purpose);
}

void XDataMeasurementSession::FetchAllRowData() {
    XProgress progress(UInt32(itsRows.size()), kProgressKind, kProgressDelayMs, false);
    for (const auto& row : itsRows) {
        row->FetchData();
        progress.Increment();
    }
}

// ---- stored form

UInt64 XDataMeasurementSession::GetStreamUsage() const {
    // The sum of 23 fixed bytes, the name and one more byte, the string lengths of every column,
    // and each row's own usage.
    UInt64 usage = 23 + GetName().size() + 1;
    for (const XMeasurementKey& column : itsColumns) usage += column.first.size() + column.second.size();
    for (const auto& row : itsRows) usage += row->GetStreamUsage();
    return usage;
}

void XDataMeasurementSession::WriteStream2(XStream& stream, UInt32 options) const {
    XDataSample::WriteStream2(stream, options);
    // Writes in the order ReadStream2 reads: version, four counters, the column count with its
    // name pairs, then the row count with the objects.
    stream.WriteVersion(kVersion);
    for (UInt32 counter : itsCounters) stream.Write32(counter);
    stream.WriteCount(itsColumns.size(), "the column count of a session");
    for (const XMeasurementKey& column : itsColumns) {
        stream.WriteString(column.first);
        stream.WriteString(column.second);
    }
    stream.WriteCount(itsRows.size(), "the row count of a session");
    XProgress progress(UInt32(itsRows.size()), kProgressKind, kProgressDelayMs, false);
    for (const auto& row : itsRows) {
        stream.WriteObject(*row, 0);
        progress.Increment();
    }
}

void XDataMeasurementSession::ReadStream2(XStream& stream, UInt32 options) {
    XDataSample::ReadStream2(stream, options);
    const XVersion version = ReadCheckedClassVersion(stream, kVersion, kVersion.GetVersion());

    // Version 0 stored only three counters, so the fourth keeps its default of 1 then.
    UInt32 counters[kCounterCount] = {1, 1, 1, 1};
    counters[0] = stream.Read32();
    counters[1] = stream.Read32();
    counters[2] = stream.Read32();
    if (version.GetVersion() >= 1) counters[3] = stream.Read32();

    std::vector<XMeasurementKey> columns(stream.ReadCount(kColumnBytes));
    for (XMeasurementKey& column : columns) {
        column.first = stream.ReadString();
        column.second = stream.ReadString();
    }

    Rows rows;
    {
        // The outer progress has two steps: one for reading the row count and one when all rows
        // are read.
        XProgress outer(2, kProgressKind, kProgressDelayMs, false);
        const UInt32 rowCount = stream.ReadCount(kRowBytes);
        outer.Increment();
        rows.reserve(rowCount);
        XProgress progress(rowCount, kProgressKind, kProgressDelayMs, false);
        for (UInt32 i = 0; i < rowCount; ++i) {
            std::unique_ptr<XMeasurementObject> row = stream.ReadObjectAs<XMeasurementObject>(0);
            if (!row) throw XException(kErrWrongClass, "a session row is not a measured object");
            // Every value must point at a column read above; a row naming a column the session
            // lacks makes the whole read fail before anything is replaced.
            for (const XMeasurementObject::Value& value : row->GetValues())
                if (value.itsKeyIndex >= columns.size())
                    throw XException(kErrStreamCorrupt, "a session row names a column the session lacks");
            row->BindToSession(this);
            rows.push_back(std::move(row));
            progress.Increment();
        }
        outer.Increment();
    }

    // The session's own data is replaced only here, after every row has been read and checked.
    itsColumns = std::move(columns);
    itsRows = std::move(rows);
    std::copy(std::begin(counters), std::end(counters), std::begin(itsCounters));

    // The repairs run on the installed rows and columns; the surface-area repair is limited to
    // versions before 2, while the velocity repair runs always and checks for its old column
    // itself.
    if (version.GetVersion() < 2) RepairSurfaceAreas();
    RepairVelocities();
}

// The sample a session measures: its parent, above the folders it is kept in
// (the calibration belongs to the image, not to its "Measurement Sessions"
// folder). 0 when the session is not in the default library.
UInt32 XDataMeasurementSession::GetImageOf(UInt32 sessionID) {
    XSampleDB& db = XSampleDB::GetDB();
    // An ID of 0, or one the library does not hold, gives 0.
    if (sessionID == 0 || !db.Exists(sessionID)) return 0;
    UInt32 parent = db.GetNormalParent(sessionID);
    // A bounded walk: a damaged library cannot make it loop.
    for (int depth = 0; depth < 64 && parent != 0 && db.GetSampleVersion(parent).IsA(XDataFolder::kVersion); ++depth)
        parent = db.GetNormalParent(parent);
    // This is the first ancestor that is not a folder, or 0 when the walk reaches no parent or
    // stops after 64 folders.
    return parent;
}

// Sessions stored before version 2 kept calibrated surface areas computed
// with a faulty formula; where the stored voxel area shows the region is the
// one measured, the calibrated area is computed again.
void XDataMeasurementSession::RepairSurfaceAreas() {
    const bool hasColumn = std::any_of(itsColumns.begin(), itsColumns.end(),
                                       [](const XMeasurementKey& c) { return c.first == kSurfaceAreaCal; });
    if (!hasColumn) return;

    // Without a default library the calibration stays 1 on every axis.
    double x = 1.0, y = 1.0, z = 1.0;
    if (XSampleDB::HasDefault()) {
        // While the library builds this session from its stored form it has no ID yet.
        const UInt32 id = GetID() ? GetID() : XSampleDB::GetSampleBeingRead();
        XGetCalibrationTool::GetCalibrationValues(GetImageOf(id), x, y, z);
    }

    XProgress progress(UInt32(itsRows.size()), kProgressKind, kProgressDelayMs, false);
    for (const auto& row : itsRows) {
        const double cal = row->GetValue(kSurfaceAreaCal, kEmptyString);
        const double vox = row->GetValue(kSurfaceArea, kEmptyString);
        const auto* region = dynamic_cast<const XRegionMeasurementObject*>(row.get());
        // Only region rows that already hold a calibrated area are looked at, and a stored value
        // is overwritten only when the stored voxel area equals the recomputed one exactly.
        if (!std::isnan(cal) && region) {
            const auto [area, calibratedArea] = CalculateSurfaceArea(region->GetRegion(), x, y, z);
            if (vox == area) row->SetValue(calibratedArea, kSurfaceAreaCal, kEmptyString);
        }
        progress.Increment();
    }
}

// Track velocities were once stored as "Velocity vox." and "Calibrated
// Velocity"; they move to "TrackVelocity" and "CalTrackVelocity". The old
// columns stay, without values.
void XDataMeasurementSession::RepairVelocities() {
    const bool hasColumn = std::any_of(itsColumns.begin(), itsColumns.end(),
                                       [](const XMeasurementKey& c) { return c.first == kVelocityVox; });
    if (!hasColumn) return;

    XProgress progress(UInt32(itsRows.size()), kProgressKind, kProgressDelayMs, false);
    for (const auto& row : itsRows) {
        // Only track objects move, and only those holding a voxel velocity; other rows keep their
        // values.
        if (row->GetVersion().IsA(XTrackMeasurementObject::kVersion)) {
            const double v = row->GetValue(kVelocityVox, kEmptyString);
            const double c = row->GetValue(kCalibratedVelocity, kEmptyString);
            if (!std::isnan(v)) {
                row->RemoveValue(kVelocityVox, kEmptyString);
                row->RemoveValue(kCalibratedVelocity, kEmptyString);
                row->SetValue(v, kTrackVelocity, kEmptyString);
                row->SetValue(c, kCalTrackVelocity, kEmptyString);
            }
        }
        progress.Increment();
    }
}

// ---- sessions of an image sample

std::vector<UInt32> XDataMeasurementSession::GetSessionIDs(UInt32 imageSampleID) {
    XSampleDB& db = XSampleDB::GetDB();
    const UInt32 folder = db.GetSampleChild(imageSampleID, kSessionFolderName, XSampleDB::kChildTypeDerived);
    // An image without a session folder has no sessions.
    if (folder == 0) return {};
    std::vector<UInt32> sessions;
    for (UInt32 child : db.GetChildren(folder, XSampleDB::kChildTypeDerived))
        if (db.GetSampleVersion(child).IsA(kVersion)) sessions.push_back(child);
    return sessions;
}
