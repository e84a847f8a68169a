/*
 * Decides which rows and columns the general measurements table shows for a session, and keeps the
 * table current. Rows are the model's rows minus tracks, where a track is a track object or a
 * region whose name marks it as one. Columns are the model's columns filtered by the object kinds
 * the session contains, then by the user's hidden columns. Class questions go through a one-entry
 * cache, and the table subscribes to app messages to rebuild when its session changes or to hand
 * tracks' objects to the feedback.
 */
#include "WMeasurementsGeneralTable.h"

#include <algorithm>
#include <charconv>

#include "XAppMessageCentre.h"
#include "XAsciiText.h"
#include "XMessageSampleChanged.h"
#include "XMessageUpdateTrackFeedback.h"
#include "XPolyLineMeasurementObject.h"
#include "XRegionMeasurementObject.h"
#include "XSessionColumnModel.h"
#include "XTrackMeasurementObject.h"

static constexpr XVersion kExternalObjectClass{15302, 0};

// A plain decimal number ("12", "-3.5", "1e3"); not blank, not inf or nan.
static bool IsNumericText(const XString& text) {
    // The first-character test rejects leading spaces, a plus sign and words such as nan. The
    // whole text must parse, so "12" passes and "12a" fails.
    if (text.empty()) return false;
    char first = text.front();
    if (!(XAsciiText::IsDigit(first) || first == '-' || first == '.')) return false;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

namespace {
// What a class is, asked of the class registry once per class a session's rows have.
struct XRowClass {
    bool itsTrack = false, itsRegion = false, itsPolyLine = false, itsExternal = false;
};

class XRowClasses {
public:
    const XRowClass& Of(XVersion version) {
        const UInt32 word = version.GetWord();
        // A one-entry cache: rows of one class in a row cost one set of registry questions. For
        // example, classes A, A, B ask about A once and B once, while A, B, A asks three times.
        if (itsKnown && word == itsWord) return itsClass;
        itsKnown = true;
        itsWord = word;
        itsClass = {version.IsA(XTrackMeasurementObject::kVersion), version.IsA(XRegionMeasurementObject::kVersion),
                    version.IsA(XPolyLineMeasurementObject::kVersion), version.IsA(kExternalObjectClass)};
        return itsClass;
    }

private:
    bool itsKnown = false;
    UInt32 itsWord = 0;
    XRowClass itsClass;
};

// A region named "Track  " around a number stands for a track.
bool IsTrackName(const XString& name) {
    static const XString kTrackMark("Track  ");
    size_t found = name.find(kTrackMark);
    if (found == XString::npos) return false;
    XString rest = name;
    // Only the first mark is removed: "Track  7" leaves "7" and counts, while "Track  7b" leaves
    // "7b" and does not.
    rest.erase(found, kTrackMark.size());
    return IsNumericText(rest);
}

bool IsTrackRow(const XMeasurementObject& object, const XRowClass& rowClass) {
    if (rowClass.itsTrack) return true;
    return rowClass.itsRegion && IsTrackName(object.GetName());
}
}  // namespace

bool WMeasurementsGeneralTable::IsTrackLike(const XMeasurementObject& object) {
    XVersion version = object.GetVersion();
    if (version.IsA(XTrackMeasurementObject::kVersion)) return true;
    if (!version.IsA(XRegionMeasurementObject::kVersion)) return false;
    return IsTrackName(object.GetName());
}

UInt32 WMeasurementsGeneralTable::GetObjectKinds(const XDataMeasurementSession& session) {
    UInt32 kinds = 0;
    XRowClasses classes;
    for (size_t row = 0; row < session.GetRowCount(); ++row) {
        const XMeasurementObject* object = session.GetRow(row);
        if (!object) continue;
        const XRowClass& rowClass = classes.Of(object->GetVersion());
        if (rowClass.itsRegion) kinds |= 0x1;
        if (rowClass.itsPolyLine) kinds |= 0x2;
        // A session of tracks only sets no bit; null rows are skipped.
        if (rowClass.itsExternal) kinds |= 0x38;
    }
    return kinds;
}

std::vector<XColumnPair> WMeasurementsGeneralTable::BuildColumns(const XDataMeasurementSession& session,
                                                                 const XSessionColumnModel& model) {
    return RemoveHiddenColumns(XSessionColumnModel::FilterColumns(model.GetColumns(), GetObjectKinds(session)));
}

std::vector<UInt32> WMeasurementsGeneralTable::BuildRows(const XDataMeasurementSession& session,
                                                         const XSessionColumnModel& model) {
    std::vector<UInt32> rows;
    XRowClasses classes;
    for (UInt32 index : model.GetRows()) {
        const XMeasurementObject* object = session.GetRow(index);
        // Null rows and track rows are dropped, and the rest keep the model's order.
        if (object && !IsTrackRow(*object, classes.Of(object->GetVersion()))) rows.push_back(index);
    }
    return rows;
}

WMeasurementsGeneralTable::WMeasurementsGeneralTable() { Subscribe(XAppMessageCentre::GetAppMessageCentre()); }

void WMeasurementsGeneralTable::HandleMessage(const XMessage& message) {
    if (auto* tracks = dynamic_cast<const XMessageUpdateTrackFeedback*>(&message)) {
        ShowObjectsOfTracks(tracks->GetSessionID(), tracks->GetTrackingIDs());
        return;
    }
    auto* changed = dynamic_cast<const XMessageSampleChanged*>(&message);
    // A change to this table's own session rebuilds it in the same placeholder; other samples and
    // an unbound table are ignored.
    if (changed && GetSessionID() != 0 && changed->GetSampleID() == GetSessionID())
        BindSession(GetSessionID(), GetPlaceholderID());
}

void WMeasurementsGeneralTable::ShowObjectsOfTracks(UInt32 sessionID, const std::vector<double>& trackingIDs) {
    if (sessionID != GetSessionID() || GetSessionID() == 0) return;
    auto session = OpenSession();
    std::vector<UInt32> objects;
    for (UInt32 index : GetRowMap()) {
        const XMeasurementObject* object = session->GetRow(index);
        if (!object) continue;
        // Only rows the table currently shows are searched, and tracking IDs are compared as
        // doubles for exact equality. With no match, an empty list still goes to the feedback.
        double id = object->GetValue("Tracking ID");
        if (std::find(trackingIDs.begin(), trackingIDs.end(), id) != trackingIDs.end()) objects.push_back(index);
    }
    HandToFeedback(objects);
}
