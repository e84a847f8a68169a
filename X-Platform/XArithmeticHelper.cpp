/*
 * Serves the session arithmetic and join commands for one view. It records the measurement
 * sessions of the view's sample and owns the four operations. It runs the chosen operation as one
 * undo step. It also finds the view that acts as the measurement source and chooses the
 * measurement strategies by measuring probe objects. Joining works in stages: CanJoinObjects
 * checks the rows, JoinObjects dispatches on the class of the first row's object, and each Join
 * method builds the combined shape, takes a new ID and a numbered name, measures the result and
 * adds it as a new row. GetVSP stores what it finds in itsVSP, and the measuring code calls it
 * first.
 */
#include "XArithmeticHelper.h"

#include <cmath>
#include <map>
#include <typeinfo>

#include "CorvaneInternalError.h"
#include "X3DTrack.h"
#include "XArithmeticColocalise.h"
#include "XArithmeticInternalise.h"
#include "XArithmeticMerge.h"
#include "XArithmeticSubtract.h"
#include "XDBGetMutableSample.h"
#include "XDBGetSample.h"
#include "XDataMeasurementSession.h"
#include "XMeasurementStrategy.h"
#include "XMeasurementStrategyManager.h"
#include "XPolyLineMeasurementObject.h"
#include "XProgress.h"
#include "XRegionMeasurementObject.h"
#include "XTrackMeasurementObject.h"
#include "XUndoSample.h"
#include "XView.h"
#include "XViewManager.h"
#include "XVolumeSelectionProtocol.h"

namespace {
// These are the value names that the timepoint and the tracking ID are stored under.
const XString kTimepoint = "Timepoint";
const XString kTrackingID = "Tracking ID";

using XSessionReader = XDBGetSample<XDataMeasurementSession>;
using XSessionWriter = XDBGetMutableSample<XDataMeasurementSession>;

// The objects at the rows, in order; a row out of range gives null.
template <class Session>
auto GetRowObjects(Session& session, const std::vector<UInt32>& rows) {
    // The element type follows what session.GetRow returns, so the same template works for both
    // reading and writing sessions.
    std::vector<decltype(session.GetRow(0))> objects;
    // A row that is not below GetRowCount becomes nullptr, so callers must check each entry before
    // using it.
    for (UInt32 row : rows) objects.push_back(row < session.GetRowCount() ? session.GetRow(row) : nullptr);
    return objects;
}

// "Joined", the kind word and the number.
XString MakeJoinedName(const char* kind, UInt32 number) {
    // For example, kind "Region" and number 3 give "Joined Region 3".
    return XString("Joined ") + kind + " " + XString(std::to_string(number));
}
}  // namespace

XArithmeticHelper::XArithmeticHelper(XView* topView, bool withOperations) : itsView(topView) {
    // With no view, the session list stays empty.
    if (itsView) itsSessionIDs = XDataMeasurementSession::GetSessionIDs(itsView->GetSampleID());
    if (!withOperations) return;
    // Each operation keeps a reference to this helper. The order in which they are pushed fixes
    // the index that SetCurrentOperation takes.
    itsOperations.push_back(std::make_unique<XArithmeticMerge>(*this));
    itsOperations.push_back(std::make_unique<XArithmeticColocalise>(*this));
    itsOperations.push_back(std::make_unique<XArithmeticInternalise>(*this));
    itsOperations.push_back(std::make_unique<XArithmeticSubtract>(*this));
}

XArithmeticHelper::~XArithmeticHelper() = default;

void XArithmeticHelper::SetCurrentOperation(UInt32 index) {
    XAssertAt(index < itsOperations.size(), "XArithmeticHelper", __LINE__);
    // An index that is out of range leaves the current operation as it was.
    if (index < itsOperations.size()) itsCurrentOperation = itsOperations[index].get();
}

void XArithmeticHelper::PerformOperation() {
    XProgress progress(1, 1, 2000, false);
    progress.SetMessage("Performing session arithmetic...");
    XAssertAt(itsCurrentOperation != 0, "XArithmeticHelper", __LINE__);
    if (!itsCurrentOperation) return;
    // Commit is reached only when Perform returns normally.
    XUndoSample undo("Session Arithmetic");
    itsCurrentOperation->Perform();
    undo.Commit();
}

XVolumeSelectionProtocol* XArithmeticHelper::GetVSP() {
    // Only a found protocol is cached. A null result is not kept, so later calls search again.
    if (itsVSP) return itsVSP;
    // The views that belong with the top view: itself, then the other views of its sample.
    const XViewManager& manager = XViewManager::GetManager();
    XView* top = manager.GetTopView();
    if (!top) return nullptr;
    std::vector<XView*> views = {top};
    for (const std::unique_ptr<XView>& view : manager.GetViews())
        if (view.get() != top && view->GetSampleID() == top->GetSampleID()) views.push_back(view.get());
    // The first view that is a XVolumeSelectionProtocol wins, so the top view is preferred over
    // the others.
    for (XView* view : views)
        if (auto* protocol = dynamic_cast<XVolumeSelectionProtocol*>(view)) {
            itsVSP = protocol;
            break;
        }
    return itsVSP;
}

void XArithmeticHelper::SelectStrategies(const std::set<XString>& measurementNames,
                                         std::vector<XMeasurementStrategy*>& strategies) {
    // This call is made only to fill itsVSP.
    GetVSP();
    XAssertAt(itsVSP, "XArithmeticHelper", __LINE__);
    strategies.clear();
    if (!itsVSP) return;
    // Every probe is measured at timepoint 1.
    const XMeasurementContext context(itsVSP, 1);
    for (XMeasurementStrategy* strategy : XMeasurementStrategyManager::GetManager().GetAllStrategies()) {
        std::set<XString> produced;
        if (strategy->SupportsSourceData(kSourceDataVolume)) {
            std::unique_ptr<XVolume> volume = itsVSP->GetVolume(1, 1);
            XAssertAt(volume, "XArithmeticHelper", __LINE__);
            if (volume) {
                const X3DPoint origin = volume->GetBounds().GetOrigin();
                // The probe is a single voxel at the volume's origin, so it lies inside the data.
                const X3DRegion voxel(X3DRect(origin.x, origin.y, origin.z, origin.x + 1, origin.y + 1, origin.z + 1));
                XRegionMeasurementObject probe(1, "TEMPREGION", voxel);
                strategy->Measure(probe, context);
                produced.merge(probe.GetMeasurementNames());
            }
        }
        if (strategy->SupportsSourceData(kSourceDataPolyLine)) {
            // The polyline probe has two nodes, one unit apart along z.
            X3DPolyLine line;
            line.AddNode(X3DPoint(0, 0, 0));
            line.AddNode(X3DPoint(0, 0, 1));
            XPolyLineMeasurementObject probe(2, "TEMPLINE", line);
            strategy->Measure(probe, context);
            produced.merge(probe.GetMeasurementNames());
        }
        // A track probe is made only when the data has more than one timepoint. Its two nodes are
        // placed at timepoints 1 and 2.
        if (strategy->SupportsSourceData(kSourceDataTrack) && itsVSP->GetTimepointCount() > 1) {
            X3DTrack track;
            track.AddNodeInTimeOrder(X3DPoint(0, 0, 0), 1, X3DPointF(0, 0, 0));
            track.AddNodeInTimeOrder(X3DPoint(0, 0, 1), 2, X3DPointF(0, 0, 1));
            XTrackMeasurementObject probe(2, "TEMPTRACK", track);
            strategy->Measure(probe, context);
            produced.merge(probe.GetMeasurementNames());
        }
        // A strategy is added once, as soon as any name it produced is among the requested names.
        // The break keeps it from being added twice.
        for (const XString& name : produced)
            if (measurementNames.count(name)) {
                strategies.push_back(strategy);
                break;
            }
    }
}

bool XArithmeticHelper::CanJoinObjects(UInt32 sessionID, const std::vector<UInt32>& rows) {
    // Fewer than two rows can never be joined.
    if (rows.size() < 2) return false;
    XSessionReader session(sessionID);
    const auto objects = GetRowObjects(*session, rows);
    for (const XMeasurementObject* object : objects)
        if (!object || object->GetVersion() != objects.front()->GetVersion()) return false;
    const XMeasurementObject* first = objects.front();
    if (dynamic_cast<const XRegionMeasurementObject*>(first) || dynamic_cast<const XPolyLineMeasurementObject*>(first))
        return true;
    // Track rows can only be joined when their timepoints do not collide.
    if (dynamic_cast<const XTrackMeasurementObject*>(first)) return TracksShareNoTimepoint(sessionID, rows);
    return false;
}

bool XArithmeticHelper::TracksShareNoTimepoint(UInt32 sessionID, const std::vector<UInt32>& rows) {
    XSessionReader session(sessionID);
    // The set collects every timepoint seen so far, and a failed insert means a repeat. For
    // example, tracks with timepoints {1,2} and {2,3} fail at 2. Rows that are not tracks are
    // skipped.
    std::set<UInt32> seen;
    for (const XMeasurementObject* object : GetRowObjects(*session, rows)) {
        const auto* track = dynamic_cast<const XTrackMeasurementObject*>(object);
        if (!track) continue;
        for (UInt32 t : track->GetTrack().GetTimepoints())
            if (!seen.insert(t).second) return false;
    }
    return true;
}

void XArithmeticHelper::JoinObjects(UInt32 sessionID, const std::vector<UInt32>& rows) {
    XAssertAt(rows.size() > 1, "XArithmeticHelper", __LINE__);
    // Only an empty list returns here. A single row goes on to the join.
    if (rows.empty()) return;
    XUndoSample undo("Join Objects");
    XSessionReader session(sessionID);
    // This fills itsVSP before the join methods measure against it.
    GetVSP();
    // If the first row is missing or is none of the three classes, nothing is added, but the undo
    // step is still committed.
    const XMeasurementObject* first = GetRowObjects(*session, {rows.front()}).front();
    if (dynamic_cast<const XRegionMeasurementObject*>(first))
        JoinRegions(sessionID, rows);
    else if (dynamic_cast<const XPolyLineMeasurementObject*>(first))
        JoinPolyLines(sessionID, rows);
    else if (dynamic_cast<const XTrackMeasurementObject*>(first))
        JoinTracks(sessionID, rows);
    undo.Commit();
}

void XArithmeticHelper::JoinRegions(UInt32 sessionID, const std::vector<UInt32>& rows) {
    XSessionWriter session(sessionID);
    const auto objects = GetRowObjects(*session, rows);
    // The timepoint comes from the first object. It is NaN when there are no objects or the first
    // one is missing.
    const double t = objects.empty() || !objects.front() ? NAN : objects.front()->GetValue(kTimepoint);

    X3DRegion united;
    // Every region row goes into the union. Rows of any other class are ignored.
    for (const XMeasurementObject* object : objects)
        if (const auto* region = dynamic_cast<const XRegionMeasurementObject*>(object))
            united = united.Union(region->GetRegion());

    // Both the object ID and the join number are taken from the session's counters, so every join
    // gets fresh values.
    const SInt32 id = session->TakeObjectID();
    const UInt32 number = session->TakeCounter(XDataMeasurementSession::kNextJoinedObject);
    XRegionMeasurementObject joined(id, MakeJoinedName("Region", number), united);
    joined.SetDefaultColour();
    if (!std::isnan(t)) joined.SetValue(t, kTimepoint);

    std::vector<XMeasurementStrategy*> strategies;
    SelectStrategies(session->GetMeasurementNames(), strategies);
    if (strategies.empty()) CorvaneInternalError("ourStrategies.size() != 0", "XArithmeticHelper", __LINE__);
    // Without a timepoint the object is measured at timepoint 1.
    const XMeasurementContext context(itsVSP, std::isnan(t) ? 1 : XArithmeticOperation::GetContextTimepoint(t));
    for (XMeasurementStrategy* strategy : strategies)
        if (strategy->SupportsSourceData(kSourceDataVolume)) strategy->Measure(joined, context);

    // The original rows stay in the session, and the joined object is added alongside them.
    session->AddRow(joined);
    session.Commit();
}

void XArithmeticHelper::JoinPolyLines(UInt32 sessionID, const std::vector<UInt32>& rows) {
    XSessionWriter session(sessionID);
    std::vector<const XLineMeasurementObject*> lines;
    for (const XMeasurementObject* object : GetRowObjects(*session, rows))
        if (const auto* line = dynamic_cast<const XLineMeasurementObject*>(object)) lines.push_back(line);
    // When there are no lines, the method returns before any ID or counter is taken.
    if (lines.empty()) return;
    const double t = lines.front()->GetValue(kTimepoint);

    X3DPolyLine joinedLine = lines.front()->GetPolyLine();
    // Each later line comes first in the call, with the joined result so far appended to it. For
    // lines A, B and C this gives JoinTwoPolyLines(B, A), then JoinTwoPolyLines(C, that result).
    for (size_t i = 1; i < lines.size(); ++i) joinedLine = JoinTwoPolyLines(lines[i]->GetPolyLine(), joinedLine);

    const SInt32 id = session->TakeObjectID();
    const UInt32 number = session->TakeCounter(XDataMeasurementSession::kNextJoinedObject);
    XPolyLineMeasurementObject joined(id, MakeJoinedName("Line", number), joinedLine);
    joined.SetDefaultColour();
    if (!std::isnan(t)) joined.SetValue(t, kTimepoint);

    std::vector<XMeasurementStrategy*> strategies;
    SelectStrategies(session->GetMeasurementNames(), strategies);
    if (strategies.empty()) CorvaneInternalError("ourStrategies.size() != 0", "XArithmeticHelper", __LINE__);
    // A NaN timepoint fails this comparison, so a line with no timepoint is added without being
    // measured.
    if (t >= 0.0) {
        const XMeasurementContext context(itsVSP, XArithmeticOperation::GetContextTimepoint(t));
        for (XMeasurementStrategy* strategy : strategies)
            if (strategy->SupportsSourceData(kSourceDataPolyLine)) strategy->Measure(joined, context);
    }
    session->AddRow(joined);
    session.Commit();
}

void XArithmeticHelper::JoinTracks(UInt32 sessionID, const std::vector<UInt32>& rows) {
    XSessionWriter session(sessionID);
    X3DTrack track;
    std::set<double> trackingIDs;
    for (const XMeasurementObject* object : GetRowObjects(*session, rows)) {
        const auto* member = dynamic_cast<const XTrackMeasurementObject*>(object);
        if (!member) continue;
        const X3DTrack& memberTrack = member->GetTrack();
        // Every node of every member track is inserted by its timepoint, so the joined track runs
        // in time order.
        for (size_t i = 0; i < memberTrack.GetNodeCount(); ++i)
            track.AddNodeInTimeOrder(memberTrack.GetNode(i).GetPoint(), memberTrack.GetTimepoints()[i],
                                     memberTrack.GetPositions()[i]);
        const double trackingID = member->GetValue(kTrackingID);
        // Only real numbers are collected as tracking IDs, because NaN cannot be matched later.
        if (!std::isnan(trackingID)) trackingIDs.insert(trackingID);
    }

    // The join number comes from the track counter, and it also becomes the joined track's
    // tracking ID.
    const UInt32 number = session->TakeCounter(XDataMeasurementSession::kNextJoinedTrack);
    const SInt32 id = session->TakeObjectID();
    // The kind word is "Track " with its own blank: two blanks before the number.
    XTrackMeasurementObject joined(id, MakeJoinedName("Track ", number), track);
    joined.SetDefaultColour();

    std::vector<XMeasurementStrategy*> strategies;
    SelectStrategies(session->GetMeasurementNames(), strategies);
    if (strategies.empty()) CorvaneInternalError("ourStrategies.size() != 0", "XArithmeticHelper", __LINE__);
    // A track with no nodes gets no tracking ID and is not measured. Otherwise it is measured at
    // its first timepoint.
    if (!track.GetTimepoints().empty()) {
        joined.SetValue(double(number), kTrackingID);
        const XMeasurementContext context(itsVSP, track.GetTimepoints().front());
        for (XMeasurementStrategy* strategy : strategies)
            if (strategy->SupportsSourceData(kSourceDataTrack)) strategy->Measure(joined, context);
    }

    // The member regions of the joined tracks take the new tracking ID and its colour.
    for (size_t row = 0; row < session->GetRowCount(); ++row) {
        const XMeasurementObject* object = session->GetRow(row);
        // typeid matches the exact class only, so objects of subclasses are left alone. A row that
        // is not exactly a region is skipped.
        if (typeid(*object) != typeid(XRegionMeasurementObject)) continue;
        // NaN compares equal to every member of a set: only numbers may match.
        const double trackingID = object->GetValue(kTrackingID);
        if (std::isnan(trackingID) || !trackingIDs.count(trackingID)) continue;
        // The stored object is const, so a clone is changed and then written back with SetRow.
        std::unique_ptr<XMeasurementObject> relabelled = object->CloneObject();
        relabelled->SetValue(double(number), kTrackingID);
        relabelled->SetDefaultColour();
        session->SetRow(row, *relabelled);
    }
    // The member tracks stay in the session, and the joined track is added after the regions have
    // been relabelled.
    session->AddRow(joined);
    session.Commit();
}

X3DPolyLine XArithmeticHelper::JoinTwoPolyLines(const X3DPolyLine& one, const X3DPolyLine& two) {
    X3DPolyLine result = one;

    // The nodes of least degree, in node order.
    auto minimumNodes = [](const X3DPolyLine& line) {
        std::vector<const XPolyNode*> nodes;
        size_t least = SIZE_MAX;
        // The degree of a node is its line count. A polyline with no nodes leaves least at
        // SIZE_MAX and gives an empty list.
        for (const XPolyNode& node : line.GetNodes()) least = std::min(least, node.GetLineCount());
        for (const XPolyNode& node : line.GetNodes())
            if (node.GetLineCount() == least) nodes.push_back(&node);
        return nodes;
    };
    const std::vector<const XPolyNode*> minNodesOne = minimumNodes(result), minNodesTwo = minimumNodes(two);
    XAssertAt(!minNodesOne.empty(), "XArithmeticHelper", __LINE__);
    XAssertAt(!minNodesTwo.empty(), "XArithmeticHelper", __LINE__);

    // The closest pair; on a tie the earlier pair stays.
    auto distance = [](const XPolyNode& a, const XPolyNode& b) {
        // The differences are worked out in long and then taken as a float root. For example,
        // (0,0,0) to (3,4,0) gives 5.
        const long dx = long(a.GetPoint().x) - b.GetPoint().x, dy = long(a.GetPoint().y) - b.GetPoint().y,
                   dz = long(a.GetPoint().z) - b.GetPoint().z;
        return std::sqrt(float(dx * dx + dy * dy + dz * dz));
    };
    UInt32 nearOne = 0, nearTwo = 0;
    // When either polyline has no nodes, two is still appended, but no line links the two.
    const bool canLink = !minNodesOne.empty() && !minNodesTwo.empty();
    if (canLink) {
        // Node IDs from one stay valid in result, because result started as a copy of one.
        nearOne = minNodesOne.front()->GetID(), nearTwo = minNodesTwo.front()->GetID();
        float best = distance(*minNodesOne.front(), *minNodesTwo.front());
        for (const XPolyNode* a : minNodesOne)
            for (const XPolyNode* b : minNodesTwo) {
                const float d = distance(*a, *b);
                // The strict < keeps the earlier pair when two distances are equal.
                if (d < best) best = d, nearOne = a->GetID(), nearTwo = b->GetID();
            }
    }

    std::map<UInt32, UInt32> newIDs;
    // Each node of two gets the new ID that AddNode returns in result, and the map lets its lines
    // be rebuilt between those new IDs.
    for (const XPolyNode& node : two.GetNodes()) newIDs[node.GetID()] = result.AddNode(node.GetPoint());
    for (const auto& line : two.GetLines()) result.AddLine(newIDs[line.itsFirst], newIDs[line.itsSecond]);
    // The link runs from one's chosen node to the new ID of two's chosen node.
    if (canLink) result.AddLine(nearOne, newIDs[nearTwo]);
    return result;
}
