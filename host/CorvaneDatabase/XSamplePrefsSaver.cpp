/*
 * Keeps one sample's preferences in the sample library: every read and write passes straight to
 * the database, keyed by the sample ID fixed at construction.
 */
#include "XSamplePrefsSaver.h"

XSamplePrefsSaver::XSamplePrefsSaver(UInt32 sampleID, XSampleDB* db) : itsDB(XResolveDB(db)), itsSampleID(sampleID) {}

std::optional<XString> XSamplePrefsSaver::ReadEntry(const XString& section, const XString& key) const {
    return itsDB.ReadSamplePref(itsSampleID, section, key);
}

void XSamplePrefsSaver::WriteEntry(const XString& section, const XString& key, const std::optional<XString>& value) {
    itsDB.WriteSamplePref(itsSampleID, section, key, value);
}
