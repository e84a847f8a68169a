#pragma once
// A view the host shows on one sample. Views listen (to the library, the
// application) and speak (to whoever follows them); the view manager owns them.
#include "XListener.h"
#include "XSpeaker.h"
#include "XTypes.h"

class XView : public XListener, public XSpeaker {
public:
    static constexpr UInt32 kAllFlags = 0xFFFFFFFF;

    XView() = default;
    ~XView() override = default;

    // The sample the view shows (0: none).
    UInt32 GetSampleID() const { return itsSampleID; }
    // Shows another sample, then SampleChanged with every flag.
    void SetSampleID(UInt32 sampleID);

    // Where a sample made from this view (a chart, say) is added: under the
    // shown sample, at the end of its children.
    virtual void GetNewSampleInsertionPoint(UInt32& parent, UInt32& position) const {
        parent = itsSampleID;
        position = 0xFFFFFFFF;
    }

    // The shown sample changed (bit 0: its data or children).
    virtual void SampleChanged(UInt32 flags) {}
    // The view became the active one.
    virtual void ViewActivatedSelf() {}
    void HandleMessage(const XMessage& message) override {}

    bool IsVisible() const { return itsVisible; }
    void SetVisible(bool visible) { itsVisible = visible; }

private:
    UInt32 itsSampleID = 0;
    bool itsVisible = true;
};
