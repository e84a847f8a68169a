/*
 * Merges several measurement sessions into a new one. Every row of every part is ordered by its
 * timepoint, cloned, given a fresh ID from the joined session and added in that order. Afterwards
 * the column keys of all parts are added, and three counters are raised to at least each part's
 * value.
 */
#include "XSessionJoiner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "XDataMeasurementSession.h"
#include "XMeasurementObject.h"
#include "XProgress.h"

namespace {

constexpr UInt32 kProgressKind = 3;
constexpr UInt32 kProgressDelayMs = 2000;

// The timepoint an object belongs to: its "Timepoint" value, else the "(tN)"
// that ends its name, else 0.
double TimepointOf(const XMeasurementObject& object) {
    // A finite stored value wins; otherwise the name is parsed.
    const double value = object.GetValue("Timepoint");
    if (std::isfinite(value)) return value;
    const std::string name = object.GetName().ToUTF8();
    const size_t open = name.rfind("(t");
    // This check comes before back(), so an empty name never reaches back(): rfind finds nothing
    // in it.
    if (open == std::string::npos || name.back() != ')') return 0;
    UInt32 t = 0;
    const char* first = name.data() + open + 2;
    const char* last = name.data() + name.size() - 1;
    // "Cell (t12)" parses 12 with end at ')'. "Cell (t1x)" stops early and "(t-3)" fails for
    // UInt32, so both give 0.
    const auto [end, error] = std::from_chars(first, last, t);
    return error == std::errc() && end == last ? double(t) : 0;
}

}  // namespace

std::unique_ptr<XDataMeasurementSession> XSessionJoiner::Join(
    const std::vector<const XDataMeasurementSession*>& parts) {
    struct Place {
        double itsTimepoint;
        size_t itsPart, itsRow;
    };
    std::vector<Place> places;
    for (size_t p = 0; p < parts.size(); ++p)
        for (size_t r = 0; r < parts[p]->GetRowCount(); ++r)
            places.push_back({TimepointOf(*parts[p]->GetRow(r)), p, r});
    // The sort is stable, so equal timepoints keep part order, then row order.
    std::stable_sort(places.begin(), places.end(),
                     [](const Place& a, const Place& b) { return a.itsTimepoint < b.itsTimepoint; });

    // An empty parts list gives an empty-named session with no rows.
    auto joined = std::make_unique<XDataMeasurementSession>(parts.empty() ? XString() : parts.front()->GetName());
    XProgress progress(UInt32(places.size()), kProgressKind, kProgressDelayMs, false);
    progress.SetMessage("Joining sessions");
    for (const Place& place : places) {
        std::unique_ptr<XMeasurementObject> object = parts[place.itsPart]->GetRow(place.itsRow)->CloneObject();
        // A colour that followed the old ID follows the new one; a chosen colour stays.
        std::unique_ptr<XMeasurementObject> probe = object->CloneObject();
        probe->SetDefaultColour();
        // The probe holds the default colour for the old ID. If the two are equal, the object's
        // colour was the default, so it is set again after the ID changes.
        const bool defaultColour = probe->GetColour() == object->GetColour();
        object->SetID(joined->TakeObjectID());
        if (defaultColour) object->SetDefaultColour();
        joined->AddRow(*object);
        progress.Increment();
    }
    // Columns no object has a value for are kept too.
    for (const XDataMeasurementSession* part : parts)
        for (const XMeasurementKey& key : part->GetColumns())
            joined->FindOrAddColumn(key.first, key.second);
    for (const auto word : {XDataMeasurementSession::kNextJoinedObject, XDataMeasurementSession::kCounterWord2,
                            XDataMeasurementSession::kNextJoinedTrack})
        for (const XDataMeasurementSession* part : parts)
            joined->SetCounter(word, std::max(joined->GetCounter(word), part->GetCounter(word)));
    return joined;
}

