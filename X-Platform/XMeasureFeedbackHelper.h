#pragma once
// Highlights the objects selected in a measurement table in every volume
// display that shows the table's image sample: per object and display up to
// three 2D overlays (XY, XZ, YZ panes), one 3D renderable in the display's
// feedback root and one entry in its volume renderer. It follows displays
// as they open, close or change what they show, and the five process-wide
// feedback options, kept in the user preferences (section "Measurements")
// and announced through the application message centre.
#include <array>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "X3DPolyLine.h"
#include "XDBGetSample.h"
#include "XDataMeasurementSession.h"
#include "XGLRenderable.h"
#include "XImageOverlay.h"
#include "XListener.h"
#include "XPolyLineDisplayHelper.h"
#include "XSpeaker.h"
#include "XVolumeDisplayProtocol.h"

class XMeasurementObject;
class X3DRegion;

class XMeasureFeedbackHelper : public XListener, public XSpeaker {
public:
    // Spoken when the opacity, the object IDs or the current-timepoint filter changed.
    class XFeedbackOptionsChangedMessage : public XMessage {
    public:
        using XMessage::XMessage;
        std::unique_ptr<XMessage> Clone() const override {
            return std::make_unique<XFeedbackOptionsChangedMessage>(*this);
        }
    };
    // Spoken when showing objects or outlines changed.
    class XFeedbackObjectOptionsChangedMessage : public XMessage {
    public:
        using XMessage::XMessage;
        std::unique_ptr<XMessage> Clone() const override {
            return std::make_unique<XFeedbackObjectOptionsChangedMessage>(*this);
        }
    };

    // The feedback of one shown object.
    struct Record {
        std::unique_ptr<XGLRenderable> its3D;
        std::set<XVolumeDisplayProtocol*> itsDisplays;
        // The volume renderer's IDs of the object's feedback, per display
        // (each display has its own renderer).
        std::map<XVolumeDisplayProtocol*, UInt32> itsRegionRendererIDs;
        std::map<XVolumeDisplayProtocol*, UInt32> itsLineRendererIDs;
        XImageOverlayPtr itsXY, itsXZ, itsYZ;
    };

    // The polylines of the shown line objects, with the session they live in.
    struct FeedbackPolyLines {
        std::unique_ptr<XDBGetSample<XDataMeasurementSession>> itsSession;
        std::vector<const X3DPolyLine*> itsPolyLines;
    };

    static const XString kPrefsSection;  // "Measurements"
    static constexpr UInt32 kNoObject = 0xFFFFFFFF;

    XMeasureFeedbackHelper();
    ~XMeasureFeedbackHelper() override;
    XMeasureFeedbackHelper(const XMeasureFeedbackHelper&) = delete;
    XMeasureFeedbackHelper& operator=(const XMeasureFeedbackHelper&) = delete;

    // Shows the objects (indices into the session) of session `sessionID`
    // belonging to image sample `placeholderID`; an empty list removes every
    // object and unbinds.
    void SetFeedbackObjects(const std::vector<UInt32>& objectIndices, UInt32 sessionID, UInt32 placeholderID);
    void HandleMessage(const XMessage& message) override;
    // The edit line for the edited object, else the polyline of each shown
    // line object, in ascending object index. XException 2210 when the bound
    // sample is no session.
    virtual FeedbackPolyLines GetFeedbackPolyLines() const;

    UInt32 GetSessionID() const { return itsSessionID; }
    UInt32 GetPlaceholderID() const { return itsPlaceholderID; }
    const std::map<UInt32, std::unique_ptr<Record>>& GetRecords() const { return itsRecords; }
    const std::set<XVolumeDisplayProtocol*>& GetKnownDisplays() const { return itsKnownDisplays; }
    const XPolyLineDisplayHelper& GetMeasuredStyle() const { return itsMeasuredStyle; }
    const XPolyLineDisplayHelper& GetTrackStyle() const { return itsTrackStyle; }

    // The process-wide options (read from the preferences the first time any is needed).
    static double GetFeedbackOpacity();
    static bool GetShowIDs();
    static bool GetShowObjects();
    static bool GetShowOutlines();
    static bool GetShowCurrentTpOnly();
    // Each stores, writes its preference and speaks its message only when the value changes.
    static void SetFeedbackOpacity(double opacity);
    static void SetShowIDs(bool show);
    static void SetShowObjects(bool show);
    static void SetShowOutlines(bool show);
    static void SetShowCurrentTpOnly(bool show);

    // The 3D renderable of a region in its colour: the region itself when
    // objects are shown, else its bounding box when outlines are, else no region.
    static std::unique_ptr<XGLRenderable> CreateRegionRenderable(const X3DRegion& region, const XARGB32Colour& colour);
    static std::unique_ptr<XGLRenderable> CreatePolyLineRenderable(const X3DPolyLine& polyLine,
                                                                   const XPolyLineDisplayHelper& style,
                                                                   const XARGB32Colour& colour);

private:
    void ClearObjects();
    void RemoveObjects(const std::set<UInt32>& indices);
    void AddObjects(const std::set<UInt32>& indices);
    void UpdateDisplays();
    void UpdateFeedback();
    void RedrawDisplays();
    std::set<XVolumeDisplayProtocol*> TargetDisplays(const XDataMeasurementSession& session, UInt32 index) const;
    void AddRegionFeedback(XVolumeDisplayProtocol& display, Record& record, const X3DRegion& region, UInt32 id,
                           const XARGB32Colour& colour);
    void AddPolyLineFeedback(XVolumeDisplayProtocol& display, Record& record, const X3DPolyLine& polyLine,
                             UInt32 id, const XString& name, const XARGB32Colour& colour);
    static void RemoveFeedback(XVolumeDisplayProtocol& display, Record& record);
    void DestroyRecord(Record& record) const;
    XDBGetSample<XDataMeasurementSession> OpenSession() const;

    static void LoadOptions();

    UInt32 itsSessionID = 0;
    UInt32 itsPlaceholderID = 0;
    std::set<XVolumeDisplayProtocol*> itsKnownDisplays;
    std::map<UInt32, std::unique_ptr<Record>> itsRecords;
    XPolyLineDisplayHelper itsMeasuredStyle;
    XPolyLineDisplayHelper itsTrackStyle;
    UInt32 itsEditedObjectIndex = kNoObject;
    const X3DPolyLine* itsEditLine = nullptr;
};
