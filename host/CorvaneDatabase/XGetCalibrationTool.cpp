/*
 * Reads and writes a sample's three calibration values as its number children, named per axis. The
 * work happens in the library XResolveDB gives for db. Reads never fail on a bad or missing value.
 * Writes change an existing child or add one.
 */
#include "XGetCalibrationTool.h"

#include <cmath>

#include "XDBFindChild.h"
#include "XDBGetMutableSample.h"
#include "XDBGetSample.h"
#include "XDataFloat.h"

namespace {
// A missing child, a non-finite value, or a value of zero or less all give 1.0, so callers always
// get a usable scale; a stored -0.5, for example, reads as 1.0.
double ReadAxis(XSampleDB& db, UInt32 sampleID, const char* name) {
    UInt32 child = XDBFindChild<XDataFloat>(sampleID, name, 0, &db);
    if (!child) return 1.0;
    double value = XDBGetSample<XDataFloat>(child, 0, &db)->GetValue();
    return std::isfinite(value) && value > 0.0 ? value : 1.0;
}

void WriteAxis(XSampleDB& db, UInt32 sampleID, const char* name, double value) {
    // An existing child is changed through a mutable accessor, and its Commit stores the change.
    // Only when no child has that name is a new normal child added.
    if (UInt32 child = XDBFindChild<XDataFloat>(sampleID, name, 0, &db)) {
        XDBGetMutableSample<XDataFloat> number(child, 0, &db);
        number->SetValue(value);
        number.Commit();
        return;
    }
    db.AddSample(std::make_unique<XDataFloat>(name, value), sampleID, -1, XSampleDB::kChildTypeNormal);
}
}  // namespace

void XGetCalibrationTool::GetCalibrationValues(UInt32 sampleID, double& x, double& y, double& z, XSampleDB* db) {
    XSampleDB& library = XResolveDB(db);
    x = ReadAxis(library, sampleID, kXName);
    y = ReadAxis(library, sampleID, kYName);
    z = ReadAxis(library, sampleID, kZName);
}

void XGetCalibrationTool::SetCalibrationValues(UInt32 sampleID, double x, double y, double z, XSampleDB* db) {
    XSampleDB& library = XResolveDB(db);
    // The axes are written one after another, so an exception on y leaves x already written.
    WriteAxis(library, sampleID, kXName, x);
    WriteAxis(library, sampleID, kYName, y);
    WriteAxis(library, sampleID, kZName, z);
}
