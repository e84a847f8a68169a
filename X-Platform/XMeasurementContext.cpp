/*
 * Derives calibration and plane count from the optional source dataset, with fallbacks when there
 * is no source.
 */
#include "XMeasurementContext.h"

#include "XVolumeSelectionProtocol.h"

void XMeasurementContext::GetCalibration(double& x, double& y, double& z) const {
    // Set first so the outputs hold 1.0 even when there is no source to fill them.
    x = y = z = 1.0;
    if (itsSource) itsSource->GetCalibration(x, y, z);
}

bool XMeasurementContext::IsSinglePlane() const {
    if (!itsSource) return false;
    const X3DRect bounds = itsSource->GetDatasetBounds();
    // A back of 1 above front, for example front 0 and back 1, counts as one plane; without a
    // source the answer is false.
    return bounds.itsBack - bounds.itsFront == 1;
}
