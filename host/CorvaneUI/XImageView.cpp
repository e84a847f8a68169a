#include "XImageView.h"

#include "XException.h"

XImageView::XImageView(UInt32 imageSampleID) : itsDataset(XImageDataset::Open(imageSampleID)) {}

void XImageView::SampleChanged(UInt32 flags) {
    if (itsDataset && itsDataset->GetSampleID() == GetSampleID()) return;
    try {
        itsDataset = XImageDataset::Open(GetSampleID());
    } catch (const XException&) {
        itsDataset.reset();
    }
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
    x = y = z = 1.0;
}
