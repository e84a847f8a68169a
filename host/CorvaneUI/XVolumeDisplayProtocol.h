#pragma once
// What a view that displays a volume offers to those who draw feedback in
// it: its current timepoint, the sample it shows, a redraw, the speaker of
// its own messages, the root of its 3D scene, its three 2D panes and its
// volume renderer. A display without one of these answers null.
#include <memory>

#include "XMessage.h"
#include "XTypes.h"

class XGLRenderable;
class XImagePane;
class XSpeaker;
class XVolumeRenderer;

class XVolumeDisplayProtocol {
public:
    // Spoken by the display's speaker when what it shows changed: another
    // sample, or another timepoint of it.
    class XVDPSampleChangedMessage : public XMessage {
    public:
        using XMessage::XMessage;
        std::unique_ptr<XMessage> Clone() const override {
            return std::make_unique<XVDPSampleChangedMessage>(*this);
        }
    };

    virtual ~XVolumeDisplayProtocol() = default;

    // Counted from 1.
    virtual UInt32 GetCurrentTimepoint() const = 0;
    // 0: none.
    virtual UInt32 GetDisplayedSampleID() const = 0;
    // Repaints the panes and the 3D scene (`now`: at once).
    virtual void Redraw(bool now) = 0;
    virtual XSpeaker& GetDisplaySpeaker() = 0;
    virtual XGLRenderable* GetFeedbackRoot() = 0;
    virtual XImagePane* GetXYPane() = 0;
    virtual XImagePane* GetXZPane() = 0;
    virtual XImagePane* GetYZPane() = 0;
    virtual XVolumeRenderer* GetVolumeRenderer() = 0;
};
