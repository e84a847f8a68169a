#pragma once
// An overlay that blends a picture in pane coordinates over the pane at a
// blend factor, optionally outlining the picture's shape (its pixels of
// alpha above 0) in the colour of the shape.
#include <vector>

#include "XARGB32Image.h"
#include "XImageOverlay.h"

class XAlphaBlendImageOverlay : public XImageOverlay {
public:
    XAlphaBlendImageOverlay() = default;

    void SetImage(XARGB32Image image, float blendFactor);
    bool HasImage() const { return !itsImage.IsEmpty(); }
    const XARGB32Image& GetImage() const { return itsImage; }
    // The picture's bounds in pane coordinates.
    const XRect& GetImageBounds() const { return itsImage.GetBounds(); }
    float GetBlendFactor() const { return itsBlendFactor; }
    void SetBlendFactor(float blendFactor) { itsBlendFactor = blendFactor; }
    bool GetDrawOutline() const { return itsDrawOutline; }
    void SetDrawOutline(bool draw) { itsDrawOutline = draw; }

    // The picture at the blend factor (nothing at 0), then the outline when asked.
    void DrawSelf(XImagePane& pane, XGC& gc) override;

private:
    struct Segment {
        XPointF itsFrom, itsTo;
    };
    void BuildOutline();

    XARGB32Image itsImage;
    float itsBlendFactor = 0.0f;
    bool itsDrawOutline = true;
    UInt32 itsOutlineColour = 0xFF000000;
    std::vector<Segment> itsOutline;
};
