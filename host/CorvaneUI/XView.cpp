#include "XView.h"

void XView::SetSampleID(UInt32 sampleID) {
    // Stored first, so SampleChanged overrides see the new sample.
    itsSampleID = sampleID;
    SampleChanged(kAllFlags);
}
