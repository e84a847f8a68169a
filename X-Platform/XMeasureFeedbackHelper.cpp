/*
 * Shows chosen rows of one measurement session as feedback in the open volume displays that show a
 * given placeholder sample: a 3D renderable in each display's scene, feedback in its volume
 * renderer, and overlays on its XY, XZ and YZ panes. SetFeedbackObjects picks the rows, and each
 * picked row gets a Record holding its renderable, its overlays, its renderer IDs per display and
 * the displays it is shown on. UpdateDisplays follows the open volume displays, and UpdateFeedback
 * then adds or removes each record's feedback to match TargetDisplays. The display options are
 * shared by the whole process and loaded once from the preferences; a change is spoken through the
 * application message centre, and each helper hears it in HandleMessage.
 */
#include "XMeasureFeedbackHelper.h"

#include <algorithm>
#include <cmath>

#include "CorvaneInternalError.h"
#include "XAppMessageCentre.h"
#include "XException.h"
#include "XGLColourAttachment.h"
#include "XGLPolyLineVisualiser.h"
#include "XGLRegionFeedback.h"
#include "XImagePane.h"
#include "XLineMeasurementObject.h"
#include "XMessageViewClosing.h"
#include "XMessageViewOpening.h"
#include "XPolyLineFeedbackImageOverlay.h"
#include "XProgress.h"
#include "XRegionFeedbackImageOverlay.h"
#include "XRegionMeasurementObject.h"
#include "XUserPrefsSaver.h"
#include "XViewManager.h"
#include "XVolumeRenderer.h"

// The preferences section under which every feedback option is read and written.
const XString XMeasureFeedbackHelper::kPrefsSection = "Measurements";

namespace {
// Names this file in internal error reports.
constexpr const char* kSourceName = "XMeasureFeedbackHelper";

// The cached options; the defaults here equal those LoadOptions uses for a missing key, and
// itsLoaded stays false until the first load.
struct Options {
    bool itsLoaded = false;
    double itsOpacity = 0.5;
    bool itsShowIDs = true;
    bool itsShowObjects = true;
    bool itsShowOutlines = true;
    bool itsShowCurrentTpOnly = false;
};
// Shared by every helper in the process.
Options ourOptions;

// Speaks an option message at once from the application message centre, which each helper
// subscribes to in its constructor, so every helper reacts in HandleMessage.
template <class Message>
void SpeakOption() {
    XAppMessageCentre& centre = XAppMessageCentre::GetAppMessageCentre();
    centre.SpeakMessage(Message(&centre), XWhen::kNow);
}

// Stores one boolean option, writes it to the preferences as 1 or 0 and announces it, but only
// when it changes; objectOption selects the object-options message, which rebuilds records,
// instead of the plain one, which redraws.
void SetFlag(bool& stored, bool value, const char* key, bool objectOption) {
    // Loading first makes the comparison below use the stored preference, not the struct default:
    // with ShowIDs stored as 0, setting true before any load would match the default true and
    // return, leaving the preference at 0.
    XMeasureFeedbackHelper::GetShowIDs();  // loads the options first
    if (stored == value) return;
    stored = value;
    XUserPrefsSaver().Write8(XMeasureFeedbackHelper::kPrefsSection, key, value ? 1 : 0);
    if (objectOption) SpeakOption<XMeasureFeedbackHelper::XFeedbackObjectOptionsChangedMessage>();
    else SpeakOption<XMeasureFeedbackHelper::XFeedbackOptionsChangedMessage>();
}
// Adds a record's overlays to each pane the display has, making the three
// projections (XY, XZ, YZ) together the first time a pane needs one.
template <class Record, class MakeOverlays>
void AttachPaneOverlays(XVolumeDisplayProtocol& display, Record& record, MakeOverlays makeOverlays) {
    // Each entry binds a pane to the record's overlay slot by reference, so overlays made for one
    // pane are seen by the panes after it.
    struct Pane {
        XImagePane* itsPane;
        XImageOverlayPtr& itsOverlay;
        const char* itsError;
    };
    for (const Pane& pane : {Pane{display.GetXYPane(), record.itsXY, "feedback.feedbackXY"},
                             Pane{display.GetXZPane(), record.itsXZ, "feedback.feedbackXZ"},
                             Pane{display.GetYZPane(), record.itsYZ, "feedback.feedbackYZ"}}) {
        if (!pane.itsPane) continue;
        // The first pane with no overlay makes all three projections at once and stores each in
        // its slot, so later panes find theirs already set.
        if (!pane.itsOverlay) {
            auto overlays = makeOverlays();
            record.itsXY = std::move(overlays[0]);
            record.itsXZ = std::move(overlays[1]);
            record.itsYZ = std::move(overlays[2]);
        }
        // Reported as an internal error when making the overlays still left this pane's slot
        // empty.
        if (!pane.itsOverlay) CorvaneInternalError(pane.itsError, kSourceName, __LINE__);
        else pane.itsPane->AddOverlay(pane.itsOverlay.get(), true);
    }
}
}  // namespace

// Reads the preferences only on the first call; every later call returns at once, so the cache,
// not the preferences, is what the getters give.
void XMeasureFeedbackHelper::LoadOptions() {
    if (ourOptions.itsLoaded) return;
    XUserPrefsSaver prefs;
    // std::clamp passes a NaN through unchanged, since every comparison with it is false, so the
    // NaN test must follow the clamp: a stored NaN becomes 0.5 and a stored 1.7 becomes 1.
    ourOptions.itsOpacity = std::clamp(prefs.ReadDouble(kPrefsSection, "FeedbackOpacity", 0.5), 0.0, 1.0);
    if (std::isnan(ourOptions.itsOpacity)) ourOptions.itsOpacity = 0.5;
    ourOptions.itsShowIDs = prefs.Read8Defaulted(kPrefsSection, "ShowIDs", 1) != 0;
    ourOptions.itsShowObjects = prefs.Read8Defaulted(kPrefsSection, "ShowObjects", 1) != 0;
    ourOptions.itsShowOutlines = prefs.Read8Defaulted(kPrefsSection, "ShowOutlines", 1) != 0;
    ourOptions.itsShowCurrentTpOnly = prefs.Read8Defaulted(kPrefsSection, "ShowCurrentTpOnly", 0) != 0;
    ourOptions.itsLoaded = true;
}

// Each getter loads the options first through the comma operator, so it works before any helper
// has been constructed.
double XMeasureFeedbackHelper::GetFeedbackOpacity() { return LoadOptions(), ourOptions.itsOpacity; }
bool XMeasureFeedbackHelper::GetShowIDs() { return LoadOptions(), ourOptions.itsShowIDs; }
bool XMeasureFeedbackHelper::GetShowObjects() { return LoadOptions(), ourOptions.itsShowObjects; }
bool XMeasureFeedbackHelper::GetShowOutlines() { return LoadOptions(), ourOptions.itsShowOutlines; }
bool XMeasureFeedbackHelper::GetShowCurrentTpOnly() { return LoadOptions(), ourOptions.itsShowCurrentTpOnly; }

void XMeasureFeedbackHelper::SetFeedbackOpacity(double opacity) {
    LoadOptions();
    // Outside 0..1 (or not a number) is no opacity: kept within range.
    opacity = std::isnan(opacity) ? 0.5 : std::clamp(opacity, 0.0, 1.0);
    // An equal value is neither written nor announced.
    if (ourOptions.itsOpacity == opacity) return;
    ourOptions.itsOpacity = opacity;
    // Announced as a plain options message, which each helper handles by RedrawDisplays.
    XUserPrefsSaver().WriteDouble(kPrefsSection, "FeedbackOpacity", opacity);
    SpeakOption<XFeedbackOptionsChangedMessage>();
}

// IDs and current-timepoint-only use the redraw message; objects and outlines use the
// object-options message, which rebuilds the records.
void XMeasureFeedbackHelper::SetShowIDs(bool show) { SetFlag(ourOptions.itsShowIDs, show, "ShowIDs", false); }
void XMeasureFeedbackHelper::SetShowObjects(bool show) {
    SetFlag(ourOptions.itsShowObjects, show, "ShowObjects", true);
}
void XMeasureFeedbackHelper::SetShowOutlines(bool show) {
    SetFlag(ourOptions.itsShowOutlines, show, "ShowOutlines", true);
}
void XMeasureFeedbackHelper::SetShowCurrentTpOnly(bool show) {
    SetFlag(ourOptions.itsShowCurrentTpOnly, show, "ShowCurrentTpOnly", false);
}

// Subscribing to the application centre is what delivers the option messages to HandleMessage.
XMeasureFeedbackHelper::XMeasureFeedbackHelper() {
    itsMeasuredStyle.SetAsMeasured();
    itsTrackStyle.SetAsTrack();
    LoadOptions();
    Subscribe(XAppMessageCentre::GetAppMessageCentre());
}

XMeasureFeedbackHelper::~XMeasureFeedbackHelper() {
    try {
        ClearObjects();
    } catch (...) {
        // Nothing may escape a destructor; what was not undone goes with the displays.
    }
}

// Opens the session by ID each time; every caller here checks first that itsSessionID is non-zero.
XDBGetSample<XDataMeasurementSession> XMeasureFeedbackHelper::OpenSession() const {
    return XDBGetSample<XDataMeasurementSession>(itsSessionID);
}

// A change of session or placeholder clears every record first, since the same row index in
// another session is another object. Then only the difference is applied: records {1, 2, 5} and
// indices {2, 3, 2} remove 1 and 5 and add 3, the duplicate collapsing in the set.
void XMeasureFeedbackHelper::SetFeedbackObjects(const std::vector<UInt32>& objectIndices, UInt32 sessionID,
                                                UInt32 placeholderID) {
    if (sessionID != itsSessionID || placeholderID != itsPlaceholderID) {
        ClearObjects();
        itsSessionID = sessionID;
        itsPlaceholderID = placeholderID;
    }
    const std::set<UInt32> wanted(objectIndices.begin(), objectIndices.end());
    std::set<UInt32> current;
    for (const auto& entry : itsRecords) current.insert(entry.first);
    std::set<UInt32> gone, added;
    std::set_difference(current.begin(), current.end(), wanted.begin(), wanted.end(), std::inserter(gone, gone.end()));
    std::set_difference(wanted.begin(), wanted.end(), current.begin(), current.end(),
                        std::inserter(added, added.end()));
    RemoveObjects(gone);
    AddObjects(added);
    // An empty list has already removed every record; the session is dropped so that no later
    // update opens it.
    if (objectIndices.empty()) {
        itsSessionID = 0;
        return;
    }
    // New records stay empty until UpdateFeedback builds their feedback on the displays found
    // here.
    UpdateDisplays();
    if (itsSessionID != 0) UpdateFeedback();
}

// The full region when objects are shown, otherwise its bounding box when outlines are, otherwise
// a renderable with no region; the attachment draws it in the object's colour at alpha 1.
std::unique_ptr<XGLRenderable> XMeasureFeedbackHelper::CreateRegionRenderable(const X3DRegion& region,
                                                                             const XARGB32Colour& colour) {
    auto renderable = std::make_unique<XGLRegionFeedback>();
    if (GetShowObjects()) renderable->Set3DRegion(region);
    else if (GetShowOutlines()) renderable->Set3DRegion(X3DRegion(region.GetBounds()));
    renderable->AddAttachment(std::make_unique<XGLColourAttachment>(colour));
    return renderable;
}

// The style chooses track or measured drawing; the colour is attached as for regions.
std::unique_ptr<XGLRenderable> XMeasureFeedbackHelper::CreatePolyLineRenderable(const X3DPolyLine& polyLine,
                                                                               const XPolyLineDisplayHelper& style,
                                                                               const XARGB32Colour& colour) {
    auto renderable = std::make_unique<XGLPolyLineVisualiser>(style);
    renderable->SetPolyLine(polyLine);
    renderable->AddAttachment(std::make_unique<XGLColourAttachment>(colour));
    return renderable;
}

// Frees the record's renderable and overlays, and removes its renderer feedback only on displays
// still known, so a display closed meanwhile is never reached through its old pointer; an ID of 0
// is skipped.
void XMeasureFeedbackHelper::DestroyRecord(Record& record) const {
    record.its3D.reset();
    record.itsXY.reset();
    record.itsXZ.reset();
    record.itsYZ.reset();
    for (const auto& [display, id] : record.itsRegionRendererIDs) {
        if (!itsKnownDisplays.contains(display)) continue;  // closed meanwhile
        XVolumeRenderer* renderer = display->GetVolumeRenderer();
        if (renderer && renderer->AcceptsRegionFeedback() && id != 0) renderer->RemoveRegionFeedback(id);
    }
    for (const auto& [display, id] : record.itsLineRendererIDs) {
        if (!itsKnownDisplays.contains(display)) continue;
        XVolumeRenderer* renderer = display->GetVolumeRenderer();
        if (renderer && renderer->AcceptsPolyLineFeedback() && id != 0) renderer->RemovePolyLineFeedback(id);
    }
    record.itsRegionRendererIDs.clear();
    record.itsLineRendererIDs.clear();
}

// Indices without a record are ignored.
void XMeasureFeedbackHelper::RemoveObjects(const std::set<UInt32>& indices) {
    for (UInt32 index : indices) {
        auto it = itsRecords.find(index);
        if (it == itsRecords.end()) continue;
        DestroyRecord(*it->second);
        itsRecords.erase(it);
    }
}

// Adds empty records only; their feedback is built later by UpdateFeedback, and nothing is added
// while no session is set.
void XMeasureFeedbackHelper::AddObjects(const std::set<UInt32>& indices) {
    if (itsSessionID == 0) return;
    auto session = OpenSession();
    // One progress step per index.
    XProgress progress(UInt32(indices.size()), 3, 2000, false);
    for (UInt32 index : indices) {
        itsRecords.emplace(index, std::make_unique<Record>());
        progress.Increment();
    }
}

// The map is moved out and the member cleared before any record is destroyed, so itsRecords is
// empty even if a destruction throws; a moved-from map is only valid, not certainly empty.
void XMeasureFeedbackHelper::ClearObjects() {
    std::map<UInt32, std::unique_ptr<Record>> records = std::move(itsRecords);
    itsRecords.clear();
    for (auto& entry : records) DestroyRecord(*entry.second);
}

// Each volume display seen for the first time is subscribed to, and displays no longer open drop
// out of itsKnownDisplays, which the other methods use to tell live display pointers from old
// ones.
void XMeasureFeedbackHelper::UpdateDisplays() {
    std::set<XVolumeDisplayProtocol*> displays;
    for (const auto& view : XViewManager::GetManager().GetViews())
        if (auto* display = dynamic_cast<XVolumeDisplayProtocol*>(view.get())) displays.insert(display);
    for (XVolumeDisplayProtocol* display : displays)
        if (!itsKnownDisplays.contains(display)) Subscribe(display->GetDisplaySpeaker());
    itsKnownDisplays = std::move(displays);
}

// Displays showing the placeholder sample; with ShowCurrentTpOnly, only those at the row's
// timepoint as well, so a row with Timepoint 3 goes to a display at timepoint 3 but not to one at
// timepoint 2.
std::set<XVolumeDisplayProtocol*> XMeasureFeedbackHelper::TargetDisplays(const XDataMeasurementSession& session,
                                                                          UInt32 index) const {
    // Stays NaN without the option or without the row, and a NaN timepoint is not compared.
    double timepoint = std::nan("");
    if (GetShowCurrentTpOnly())
        if (const XMeasurementObject* object = session.GetRow(index)) timepoint = object->GetValue("Timepoint");
    std::set<XVolumeDisplayProtocol*> targets;
    for (XVolumeDisplayProtocol* display : itsKnownDisplays) {
        if (display->GetDisplayedSampleID() != itsPlaceholderID) continue;
        if (!std::isnan(timepoint) && timepoint != double(display->GetCurrentTimepoint())) continue;
        targets.insert(display);
    }
    return targets;
}

// Per record: removes its feedback from displays it should leave, adds it to displays it should
// join, then refreshes its overlays and 3D scene.
void XMeasureFeedbackHelper::UpdateFeedback() {
    auto session = OpenSession();
    for (auto& [index, recordPtr] : itsRecords) {
        Record& record = *recordPtr;
        const std::set<XVolumeDisplayProtocol*> targets = TargetDisplays(*session, index);
        // Only displays still known are touched; the others drop out when itsDisplays is replaced
        // below.
        for (XVolumeDisplayProtocol* display : record.itsDisplays)
            if (itsKnownDisplays.contains(display) && !targets.contains(display)) RemoveFeedback(*display, record);
        std::set<XVolumeDisplayProtocol*> added;
        std::set_difference(targets.begin(), targets.end(), record.itsDisplays.begin(), record.itsDisplays.end(),
                            std::inserter(added, added.end()));
        // With nothing to add, the record only forgets the displays it left.
        if (added.empty()) {
            record.itsDisplays = targets;
            continue;
        }
        const XMeasurementObject* object = session->GetRow(index);
        // A missing row leaves the record's displays unchanged.
        if (!object) continue;
        const XARGB32Colour colour = object->GetColour();
        // itsDisplays is replaced only after the adds, because each add returns at once for a
        // display already listed; an object that is neither a region nor a line leaves it
        // unchanged.
        if (auto* region = dynamic_cast<const XRegionMeasurementObject*>(object)) {
            for (XVolumeDisplayProtocol* display : added)
                AddRegionFeedback(*display, record, region->GetRegion(), UInt32(region->GetID()), colour);
            record.itsDisplays = targets;
        } else if (auto* line = dynamic_cast<const XLineMeasurementObject*>(object)) {
            for (XVolumeDisplayProtocol* display : added)
                AddPolyLineFeedback(*display, record, line->GetPolyLine(), UInt32(line->GetID()), line->GetName(),
                                    colour);
            record.itsDisplays = targets;
        }
        // The refreshes make the added and removed feedback show.
        for (XImageOverlay* overlay : {record.itsXY.get(), record.itsXZ.get(), record.itsYZ.get()})
            if (overlay) overlay->RefreshOwners(false);
        if (record.its3D) record.its3D->RefreshScene(false);
    }
}

// One 3D renderable per record, made on the first display that has a feedback root and added to
// the root of each such display.
void XMeasureFeedbackHelper::AddRegionFeedback(XVolumeDisplayProtocol& display, Record& record,
                                               const X3DRegion& region, UInt32 id, const XARGB32Colour& colour) {
    if (record.itsDisplays.contains(&display)) return;
    if (XGLRenderable* root = display.GetFeedbackRoot()) {
        // Built under the show options current now; an option change rebuilds the record through
        // the object-options message.
        if (!record.its3D) record.its3D = CreateRegionRenderable(region, colour);
        if (!record.its3D) CorvaneInternalError("feedback.feedback3D", kSourceName, __LINE__);
        else root->AddChild(record.its3D.get(), 0);
    }
    XVolumeRenderer* renderer = display.GetVolumeRenderer();
    // Filled feedback when objects are shown, outline feedback when only outlines are, none when
    // neither is; an ID already held for this display is updated rather than added a second time.
    if (renderer && renderer->AcceptsRegionFeedback()) {
        const bool filled = GetShowObjects(), outline = GetShowOutlines();
        if (filled || outline) {
            const UInt32 mode = filled ? XVolumeRenderer::kModeFilled : XVolumeRenderer::kModeOutline;
            auto it = record.itsRegionRendererIDs.find(&display);
            if (it != record.itsRegionRendererIDs.end())
                renderer->UpdateRegionFeedback(region, colour, mode, it->second);
            else
                record.itsRegionRendererIDs[&display] = renderer->AddRegionFeedback(region, colour, mode);
        }
    }
    AttachPaneOverlays(display, record, [&] {
        return XRegionFeedbackImageOverlay::CreateOverlays(region, id, colour, GetFeedbackOpacity());
    });
}

// Follows the same steps as AddRegionFeedback, with a line style in place of the show options.
void XMeasureFeedbackHelper::AddPolyLineFeedback(XVolumeDisplayProtocol& display, Record& record,
                                                 const X3DPolyLine& polyLine, UInt32 id, const XString& name,
                                                 const XARGB32Colour& colour) {
    if (record.itsDisplays.contains(&display)) return;
    // A name containing "Track " is drawn in the track style, any other name in the measured
    // style.
    const XPolyLineDisplayHelper& style = name.find("Track ") != XString::npos ? itsTrackStyle : itsMeasuredStyle;
    if (XGLRenderable* root = display.GetFeedbackRoot()) {
        if (!record.its3D) record.its3D = CreatePolyLineRenderable(polyLine, style, colour);
        if (!record.its3D) CorvaneInternalError("feedback.feedback3D", kSourceName, __LINE__);
        else root->AddChild(record.its3D.get(), 0);
    }
    XVolumeRenderer* renderer = display.GetVolumeRenderer();
    // Unlike region feedback, this renderer feedback does not depend on the show options.
    if (renderer && renderer->AcceptsPolyLineFeedback()) {
        auto it = record.itsLineRendererIDs.find(&display);
        if (it != record.itsLineRendererIDs.end())
            renderer->UpdatePolyLineFeedback(polyLine, style, colour, it->second);
        else
            record.itsLineRendererIDs[&display] = renderer->AddPolyLineFeedback(polyLine, style, colour);
    }
    AttachPaneOverlays(display, record,
                       [&] { return XPolyLineFeedbackImageOverlay::CreateOverlays(polyLine, style, id); });
}

// Undoes one display's feedback for a record shown on it; the renderable and overlays stay in the
// record for the other displays.
void XMeasureFeedbackHelper::RemoveFeedback(XVolumeDisplayProtocol& display, Record& record) {
    if (!record.itsDisplays.contains(&display)) return;
    if (XGLRenderable* root = display.GetFeedbackRoot(); root && record.its3D) root->RemoveChild(record.its3D.get());
    // The display's renderer IDs go with its entries, so that coming back adds them again.
    if (XVolumeRenderer* renderer = display.GetVolumeRenderer()) {
        if (auto it = record.itsRegionRendererIDs.find(&display); it != record.itsRegionRendererIDs.end()) {
            renderer->RemoveRegionFeedback(it->second);
            record.itsRegionRendererIDs.erase(it);
        }
        if (auto it = record.itsLineRendererIDs.find(&display); it != record.itsLineRendererIDs.end()) {
            renderer->RemovePolyLineFeedback(it->second);
            record.itsLineRendererIDs.erase(it);
        }
    }
    if (XImagePane* pane = display.GetXYPane(); pane && record.itsXY) pane->RemoveOverlay(record.itsXY.get(), true);
    if (XImagePane* pane = display.GetXZPane(); pane && record.itsXZ) pane->RemoveOverlay(record.itsXZ.get(), true);
    if (XImagePane* pane = display.GetYZPane(); pane && record.itsYZ) pane->RemoveOverlay(record.itsYZ.get(), true);
}

// Redraws every known display, then brings the feedback up to date when a session is set.
void XMeasureFeedbackHelper::RedrawDisplays() {
    for (XVolumeDisplayProtocol* display : itsKnownDisplays) display->Redraw(false);
    if (itsSessionID != 0) UpdateFeedback();
}

// Only an opening volume display reaches the shared update at the end; every other message returns
// inside its branch.
void XMeasureFeedbackHelper::HandleMessage(const XMessage& message) {
    if (auto* opening = dynamic_cast<const XMessageViewOpening*>(&message)) {
        if (!dynamic_cast<XVolumeDisplayProtocol*>(opening->GetView())) return;
    } else if (auto* closing = dynamic_cast<const XMessageViewClosing*>(&message)) {
        auto* display = dynamic_cast<XVolumeDisplayProtocol*>(closing->GetView());
        if (!display) return;
        // The closing view is still among the views; it is followed no longer.
        try {
            UpdateDisplays();
            // Erased after UpdateDisplays, so that UpdateFeedback and DestroyRecord no longer
            // touch it.
            itsKnownDisplays.erase(display);
            if (itsSessionID != 0) UpdateFeedback();
        } catch (const XException& e) {
            // Only kErrViewFollow is absorbed; any other error is passed on.
            if (e.GetErrorNumber() != kErrViewFollow) throw;
        }
        return;
    } else if (dynamic_cast<const XVolumeDisplayProtocol::XVDPSampleChangedMessage*>(&message)) {
        UpdateDisplays();
        if (itsSessionID != 0) UpdateFeedback();
        return;
    } else if (dynamic_cast<const XFeedbackOptionsChangedMessage*>(&message)) {
        RedrawDisplays();
        return;
    } else if (dynamic_cast<const XFeedbackObjectOptionsChangedMessage*>(&message)) {
        // Records are destroyed and made again empty, since their renderables were built under the
        // old show options; RedrawDisplays then builds them anew.
        std::set<UInt32> keys;
        for (const auto& entry : itsRecords) keys.insert(entry.first);
        RemoveObjects(keys);
        AddObjects(keys);
        RedrawDisplays();
        return;
    } else {
        return;
    }
    // A view opened or closed.
    try {
        UpdateDisplays();
        if (itsSessionID != 0) UpdateFeedback();
    } catch (const XException& e) {
        if (e.GetErrorNumber() != kErrViewFollow) throw;
    }
}

// Lists the poly-lines of the records' line rows and keeps in the result the session it read,
// since the pointers point into its rows; rows that are missing or not lines are left out.
XMeasureFeedbackHelper::FeedbackPolyLines XMeasureFeedbackHelper::GetFeedbackPolyLines() const {
    FeedbackPolyLines result;
    if (itsSessionID == 0) return result;
    result.itsSession = std::make_unique<XDBGetSample<XDataMeasurementSession>>(itsSessionID);
    const XDataMeasurementSession& session = **result.itsSession;
    for (const auto& entry : itsRecords) {
        // The line being edited stands in for its stored row, and is left out when there is none.
        if (entry.first == itsEditedObjectIndex) {
            if (itsEditLine) result.itsPolyLines.push_back(itsEditLine);
            continue;
        }
        if (auto* line = dynamic_cast<const XLineMeasurementObject*>(session.GetRow(entry.first)))
            result.itsPolyLines.push_back(&line->GetPolyLine());
    }
    return result;
}
