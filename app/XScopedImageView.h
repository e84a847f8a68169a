#pragma once
// The image sample a session belongs to (the sample above its "Measurement
// Sessions" folder), shown in a headless image view on top of the view
// manager while the command runs, so that whatever measures against the top
// view reads that image.
#include "XTypes.h"

class XSampleDB;
class XView;

class XScopedImageView {
public:
    // XException kErrBadArgument when the session does not lie in an image
    // sample's "Measurement Sessions" folder; kErrImageFile when the image
    // file cannot be read.
    XScopedImageView(XSampleDB& db, UInt32 sessionID);
    ~XScopedImageView();
    XScopedImageView(const XScopedImageView&) = delete;
    XScopedImageView& operator=(const XScopedImageView&) = delete;

    XView* GetView() const { return itsView; }
    UInt32 GetImageSampleID() const { return itsImage; }

    // The image sample whose sessions folder holds the session, or 0.
    static UInt32 FindImageSample(XSampleDB& db, UInt32 sessionID);

private:
    UInt32 itsImage = 0;
    XView* itsView = nullptr;
};
