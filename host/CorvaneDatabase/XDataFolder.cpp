/*
 * Stores a folder as the sample base plus its own version word, and finds or adds the "Measurement
 * Sessions" folder as a derived child of a sample.
 */
#include "XDataFolder.h"

#include "XSampleDB.h"

void XDataFolder::WriteStream2(XStream& stream, UInt32 options) const {
    XDataSample::WriteStream2(stream, options);
    stream.WriteVersion(kVersion);
}

void XDataFolder::ReadStream2(XStream& stream, UInt32 options) {
    XDataSample::ReadStream2(stream, options);
    ReadCheckedClassVersion(stream, kVersion, 0);
}

UInt32 XDataFolder::GetSessionsFolder(UInt32 sampleID, bool create) {
    XSampleDB& db = XSampleDB::GetDB();
    UInt32 folder = db.GetSampleChild(sampleID, kMeasurementSessionsName, XSampleDB::kChildTypeDerived);
    // A found folder is returned as it is; without create, a missing one gives 0.
    if (folder || !create) return folder;
    return db.AddSample(std::make_unique<XDataFolder>(kMeasurementSessionsName), sampleID, -1,
                        XSampleDB::kChildTypeDerived);
}
