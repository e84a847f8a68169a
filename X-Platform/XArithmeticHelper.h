#pragma once
// Carries one session-arithmetic or join command for a view: the measurement
// sessions of the sample the view shows, the four operations (when asked for),
// the operation chosen, the dataset new objects are measured against, and
// the choice of strategies that measure them. Also joins selected objects of
// one session into a single new object.
#include <memory>
#include <set>
#include <vector>

#include "XSpeaker.h"
#include "XString.h"

class X3DPolyLine;
class XArithmeticOperation;
class XMeasurementStrategy;
class XView;
class XVolumeSelectionProtocol;

class XArithmeticHelper : public XSpeaker {
public:
    // `topView`: the view on top when the command began (not owned). With
    // `withOperations` the four operations are made, in the operator list's
    // order: merge, colocalise, internalise, subtract.
    XArithmeticHelper(XView* topView, bool withOperations);
    ~XArithmeticHelper() override;
    XArithmeticHelper(const XArithmeticHelper&) = delete;
    XArithmeticHelper& operator=(const XArithmeticHelper&) = delete;

    const std::vector<UInt32>& GetSessionIDs() const { return itsSessionIDs; }
    const std::vector<std::unique_ptr<XArithmeticOperation>>& GetOperations() const { return itsOperations; }
    XArithmeticOperation* GetCurrentOperation() const { return itsCurrentOperation; }
    void SetCurrentOperation(UInt32 index);
    // Runs the current operation under a progress display, as one undo step:
    // either every output session is stored or none is.
    void PerformOperation();

    // The dataset of the views that belong with the top view, found once.
    XVolumeSelectionProtocol* GetVSP();
    // Replaces `strategies` with the registered strategies that yield at least
    // one of the measurement names, found by measuring small probe objects.
    void SelectStrategies(const std::set<XString>& measurementNames, std::vector<XMeasurementStrategy*>& strategies);

    // Whether the objects at the rows can be joined: at least two, all of one
    // class, regions or polylines, or tracks that share no timepoint.
    bool CanJoinObjects(UInt32 sessionID, const std::vector<UInt32>& rows);
    // Joins the objects at the rows into one new object added to the session,
    // as one undo step "Join Objects".
    void JoinObjects(UInt32 sessionID, const std::vector<UInt32>& rows);
    void JoinRegions(UInt32 sessionID, const std::vector<UInt32>& rows);
    void JoinPolyLines(UInt32 sessionID, const std::vector<UInt32>& rows);
    void JoinTracks(UInt32 sessionID, const std::vector<UInt32>& rows);
    // Polyline one with polyline two appended and one line joining their
    // closest pair of nodes of least degree.
    static X3DPolyLine JoinTwoPolyLines(const X3DPolyLine& one, const X3DPolyLine& two);
    // False as soon as a timepoint repeats, within a track or across the tracks at the rows.
    bool TracksShareNoTimepoint(UInt32 sessionID, const std::vector<UInt32>& rows);

private:
    XView* itsView;
    std::vector<UInt32> itsSessionIDs;
    std::vector<std::unique_ptr<XArithmeticOperation>> itsOperations;
    XArithmeticOperation* itsCurrentOperation = nullptr;
    XVolumeSelectionProtocol* itsVSP = nullptr;
};
