/*
 * Recolours a session's chosen objects. Each one is cloned, given a contrasting, custom or rainbow
 * colour and written back, all under one progress display and one undo record. Indices are checked
 * for range and repeats before any row is touched. The session and the undo record are committed
 * only after every row has been replaced.
 */
#include "XObjectColourChange.h"

#include <algorithm>
#include <fmt/format.h>
#include <memory>
#include <set>

#include "CorvaneInternalError.h"
#include "XDBGetMutableSample.h"
#include "XDataMeasurementSession.h"
#include "XException.h"
#include "XProgress.h"
#include "XUndoSample.h"

namespace {
constexpr UInt32 kProgressType = 1;
constexpr UInt32 kProgressDelayMs = 2000;

void CheckObjects(const std::vector<UInt32>& objects, size_t rowCount) {
    // A set finds repeats: for {3, 1, 3} the second 3 throws. The first bad index in list order
    // decides which error is thrown.
    std::set<UInt32> seen;
    for (UInt32 object : objects) {
        if (object >= rowCount)
            throw XException(kErrBadArgument,
                             XString(fmt::format("row {} is beyond the session's {} objects", object, rowCount)));
        if (!seen.insert(object).second)
            throw XException(kErrBadArgument, XString(fmt::format("row {} is listed twice", object)));
    }
}
}  // namespace

const XString& XObjectColourChange::GetUndoName() {
    static const XString name("Change Object Colors");
    return name;
}

XARGB32Colour XObjectColourChange::GetRainbowColour(size_t position, size_t count) {
    XARGB32Colour colour(255, 0, 0, 0);
    // Position 2 of 4 gives fraction 0.5, which is 650 − 0.5 × 200 = 550 nm. A count of 0 gives
    // the start wavelength.
    const double fraction = count == 0 ? 0.0 : double(position) / double(count);
    colour.SetWavelength(kRainbowStart - fraction * kRainbowSpan);
    return colour;
}

std::vector<UInt32> XObjectColourChange::OrderByDisplayRows(std::vector<UInt32> objects,
                                                            const std::function<SInt32(UInt32)>& displayRow) {
    // Shown objects first by row, then the others by index.
    auto key = [&](UInt32 object) {
        const SInt32 row = displayRow(object);
        // Objects that are not shown get the key 2^40, which is above any SInt32 row, so they sort
        // last. The object index breaks ties. With rows 5→3, 2→−1 and 7→0, the list {5, 2, 7}
        // becomes {7, 5, 2}.
        return row < 0 ? std::pair<SInt64, UInt32>(SInt64(1) << 40, object) : std::pair<SInt64, UInt32>(row, object);
    };
    std::stable_sort(objects.begin(), objects.end(), [&](UInt32 a, UInt32 b) { return key(a) < key(b); });
    return objects;
}

void XObjectColourChange::Apply(UInt32 sessionID, const std::vector<UInt32>& objects, Choice choice,
                                const XARGB32Colour& custom) {
    // Empty input is reported by the assertion, then returns before any progress, undo or session
    // is opened.
    XAssertAt(!objects.empty(), "XObjectColourChange", __LINE__);
    if (objects.empty()) return;
    XProgress progress(UInt32(objects.size()), kProgressType, kProgressDelayMs, false);
    progress.SetMessage("Changing object colors...");
    XUndoSample undo(GetUndoName());
    XDBGetMutableSample<XDataMeasurementSession> session(sessionID);
    CheckObjects(objects, session->GetRowCount());

    for (size_t i = 0; i < objects.size(); ++i) {
        const XMeasurementObject* object = session->GetRow(objects[i]);
        std::unique_ptr<XMeasurementObject> clone = object ? object->CloneObject() : nullptr;
        // A null row or a failed clone throws. Rows already replaced in this call are left
        // uncommitted because Commit is never reached.
        if (!clone) throw XException(kErrBadArgument, XString(fmt::format("row {} cannot be copied", objects[i])));
        switch (choice) {
            case Choice::kContrasting:
                // The lone clone carries the session's keys, so its tracking ID is found.
                clone->SetDefaultColour();
                break;
            case Choice::kCustom:
                clone->SetColour(custom);
                break;
            case Choice::kRainbow:
                clone->SetColour(GetRainbowColour(i, objects.size()));
                break;
        }
        session->SetRow(objects[i], *clone);
        progress.Increment();
    }
    session.Commit();
    undo.Commit();
}
