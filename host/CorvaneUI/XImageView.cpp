/*
 * Wraps an optional image dataset: each data query forwards to it, or gives an empty answer when
 * there is none. ClampCursor keeps the cursor inside the dataset bounds after every change. Sample
 * and timepoint changes speak a message. Redraw refreshes the three panes, the feedback scene and
 * the window's handler.
 */
#include "XImageView.h"

#include <algorithm>

#include "XException.h"

// A failure to open the sample is not caught here, so the constructor throws.
XImageView::XImageView(UInt32 imageSampleID) : itsDataset(XImageDataset::Open(imageSampleID)) { CentreCursor(); }

void XImageView::CentreCursor() {
    const X3DRect b = GetDatasetBounds();
    itsCursor = {b.itsLeft + b.GetWidth() / 2, b.itsTop + b.GetHeight() / 2, b.itsFront + b.GetDepth() / 2};
    ClampCursor();
}

void XImageView::SampleChanged(UInt32 flags) {
    // Nothing happens when the dataset already belongs to the view's sample.
    if (itsDataset && itsDataset->GetSampleID() == GetSampleID()) return;
    try {
        itsDataset = XImageDataset::Open(GetSampleID());
    } catch (const XException&) {
        itsDataset.reset();
    }
    // Timepoints count from 1, and the cursor is recentred on the new bounds.
    itsTimepoint = 1;
    CentreCursor();
    SpeakMessage(XVDPSampleChangedMessage(this));
}

void XImageView::SetCurrentTimepoint(UInt32 timepoint) {
    // With no timepoints the range is 1..1, so the timepoint stays 1. E.g. 9 with 5 timepoints
    // becomes 5.
    timepoint = std::clamp<UInt32>(timepoint, 1, std::max<UInt32>(GetTimepointCount(), 1));
    if (timepoint == itsTimepoint) return;
    itsTimepoint = timepoint;
    SpeakMessage(XVDPSampleChangedMessage(this));
    Redraw(false);
}

void XImageView::SetCursor(const X3DPoint& cursor) {
    itsCursor = cursor;
    ClampCursor();
    Redraw(false);
}

void XImageView::ClampCursor() {
    const X3DRect bounds = GetDatasetBounds();
    // With empty bounds the upper limit would fall below the lower one, which std::clamp does not
    // allow, so the cursor resets to the origin instead.
    if (bounds.IsEmpty()) {
        itsCursor = X3DPoint();
        return;
    }
    itsCursor = {std::clamp(itsCursor.x, bounds.itsLeft, bounds.itsRight - 1),
                 std::clamp(itsCursor.y, bounds.itsTop, bounds.itsBottom - 1),
                 std::clamp(itsCursor.z, bounds.itsFront, bounds.itsBack - 1)};
}

void XImageView::Redraw(bool now) {
    for (XImagePane* pane : {&itsXYPane, &itsXZPane, &itsYZPane}) pane->Refresh(now);
    itsFeedbackRoot.RefreshScene(now);
    if (itsRedrawHandler) itsRedrawHandler(now);
}

UInt32 XImageView::GetChannelCount() const { return itsDataset ? itsDataset->GetChannelCount() : 0; }

bool XImageView::IsChannelMeasured(UInt32 c) const { return itsDataset && itsDataset->IsChannelMeasured(c); }

XString XImageView::GetChannelName(UInt32 c) const { return itsDataset ? itsDataset->GetChannelName(c) : XString(); }

UInt32 XImageView::GetTimepointCount() const { return itsDataset ? itsDataset->GetTimepointCount() : 0; }

XTime XImageView::GetTimepointTime(UInt32 t) const {
    return itsDataset ? itsDataset->GetTimepointTime(t) : XTime();
}

std::unique_ptr<XVolume> XImageView::GetVolume(UInt32 t, UInt32 c) const {
    return itsDataset ? itsDataset->GetVolume(t, c) : nullptr;
}

X3DRect XImageView::GetDatasetBounds() const { return itsDataset ? itsDataset->GetDatasetBounds() : X3DRect(); }

void XImageView::GetCalibration(double& x, double& y, double& z) const {
    if (itsDataset) return itsDataset->GetCalibration(x, y, z);
    // Without a dataset every axis reports 1.0.
    x = y = z = 1.0;
}
