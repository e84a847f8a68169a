#pragma once
// Preferences kept in the library with one sample, deleted with it, and
// restored by undo with it.
#include "XPrefsSaver.h"
#include "XSampleDB.h"

class XSamplePrefsSaver : public XPrefsSaver {
public:
    explicit XSamplePrefsSaver(UInt32 sampleID, XSampleDB* db = nullptr);

    UInt32 GetSampleID() const { return itsSampleID; }

protected:
    std::optional<XString> ReadEntry(const XString& section, const XString& key) const override;
    void WriteEntry(const XString& section, const XString& key, const std::optional<XString>& value) override;

private:
    XSampleDB& itsDB;
    UInt32 itsSampleID;
};
