/*
 * Makes an image sample from the file's metadata, with the caller's overrides applied and its
 * change flag cleared. Import then adds it at the library root and writes its calibration
 * children, both inside one undo step that is committed only when both succeed.
 */
#include "XImageImporter.h"

#include "XException.h"
#include "XGetCalibrationTool.h"
#include "XTiffReader.h"
#include "XUndoSample.h"

std::unique_ptr<XImageSample> XImageImporter::MakeSample(const std::filesystem::path& path, const Options& options) {
    const XImageInfo info = XTiffReader::ReadInfo(path);
    auto sample = std::make_unique<XImageSample>(options.itsName.empty() ? XString::FromUTF8(info.itsPath.filename().string())
                                                                         : options.itsName);
    sample->SetFromInfo(info);
    double calibration[3];
    sample->GetCalibration(calibration[0], calibration[1], calibration[2]);
    // Only the axes the caller set replace the file's calibration. SetCalibration then checks all
    // three, so an override of zero or less throws kErrBadArgument.
    for (int axis = 0; axis < 3; ++axis)
        if (options.itsCalibration[axis]) calibration[axis] = *options.itsCalibration[axis];
    sample->SetCalibration(calibration[0], calibration[1], calibration[2]);
    if (options.itsFrameInterval) sample->SetFrameInterval(*options.itsFrameInterval);
    if (!options.itsChannelNames.empty()) sample->SetChannelNames(options.itsChannelNames);
    // The setters above marked the sample changed. The flag is cleared so that a freshly made
    // sample counts as unchanged.
    sample->ClearChangeFlags();
    return sample;
}

UInt32 XImageImporter::Import(const std::filesystem::path& path, const Options& options, XSampleDB* db) {
    std::unique_ptr<XImageSample> sample = MakeSample(path, options);
    double x, y, z;
    // The calibration is read before the sample is moved into the library, because the pointer is
    // empty after the move.
    sample->GetCalibration(x, y, z);
    XSampleDB& library = XResolveDB(db);
    XUndoSample undo("Import Image", &library);
    const UInt32 id = library.AddSample(std::move(sample), XSampleDB::kRoot, -1, XSampleDB::kChildTypeNormal);
    XGetCalibrationTool::SetCalibrationValues(id, x, y, z, &library);
    // Commit comes only after the sample and its children are both added. An exception before it
    // leaves the undo step uncommitted.
    undo.Commit();
    return id;
}

UInt32 XImageImporter::Import(const std::filesystem::path& path) { return Import(path, Options()); }
