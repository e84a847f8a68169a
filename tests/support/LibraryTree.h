#pragma once
// The attached samples of a library as a merge or a batch run must keep
// them, for tests that compare two libraries sample by sample.
#include <filesystem>
#include <string>
#include <vector>

#include "XMemoryStream.h"
#include "XSampleDB.h"

// One attached sample: its depth in the tree, class, child type, stored form
// (name, values, object IDs and all) and preferences ("section/key=value").
struct XSampleCopy {
    int depth;
    UInt32 versionWord, childType;
    std::vector<UInt8> stored;
    std::vector<std::string> prefs;
    bool operator==(const XSampleCopy&) const = default;
};

inline void WalkLibraryTree(const XSampleDB& db, UInt32 parent, int depth, std::vector<XSampleCopy>& out) {
    for (UInt32 id : db.GetChildren(parent)) {
        XMemoryStream stream;
        stream.WriteObject(*db.LoadWorkingCopy(id), 0);
        XSampleCopy copy{depth, db.GetSampleVersion(id).GetWord(), db.GetChildType(id), stream.TakeBuffer(), {}};
        for (const XSampleDB::SamplePref& pref : db.GetSamplePrefs(id))
            copy.prefs.push_back(pref.itsSection.ToUTF8() + "/" + pref.itsKey.ToUTF8() + "=" + pref.itsValue.ToUTF8());
        out.push_back(std::move(copy));
        WalkLibraryTree(db, id, depth + 1, out);
    }
}

// Every attached sample of a library, top-down in sibling order.
inline std::vector<XSampleCopy> LibraryTree(const std::filesystem::path& library) {
    XSampleDB db(library, XOpenMode::kReadLibrary);
    std::vector<XSampleCopy> samples;
    WalkLibraryTree(db, XSampleDB::kRoot, 0, samples);
    return samples;
}
