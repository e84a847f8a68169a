/*
 * Finds the image sample two levels above a session and keeps it open in a view registered with
 * the view manager for as long as this object lives. The destructor closes that view.
 */
#include "XScopedImageView.h"

#include <fmt/format.h>

#include "XMeasurementSessionsProtocol.h"
#include "XException.h"
#include "XImageSample.h"
#include "XImageView.h"
#include "XSampleDB.h"
#include "XViewManager.h"

UInt32 XScopedImageView::FindImageSample(XSampleDB& db, UInt32 sessionID) {
    const UInt32 folder = db.GetNormalParent(sessionID);
    if (folder == 0 || db.GetSampleName(folder) != XMeasurementSessionsProtocol::kSessionFolderName) return 0;
    const UInt32 image = db.GetNormalParent(folder);
    return image != 0 && db.GetSampleVersion(image).IsA(XImageSample::kVersion) ? image : 0;
}

XScopedImageView::XScopedImageView(XSampleDB& db, UInt32 sessionID) : itsImage(FindImageSample(db, sessionID)) {
    if (!itsImage)
        throw XException(kErrBadArgument,
                         XString(fmt::format("session {} does not lie in the \"{}\" folder of an image sample",
                                             sessionID, XMeasurementSessionsProtocol::kSessionFolderName)));
    auto view = std::make_unique<XImageView>(itsImage);
    // Runs before AddView, so an unreadable file throws while nothing is registered yet and no
    // view is left open.
    view->GetDataset()->CheckFile();
    itsView = XViewManager::GetManager().AddView(std::move(view), itsImage);
}

XScopedImageView::~XScopedImageView() {
    if (itsView) XViewManager::GetManager().CloseView(itsView);
}
