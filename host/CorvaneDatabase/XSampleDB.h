#pragma once
// The sample library: one SQLite file holding a tree of samples, each stored
// in its stream form. Samples are read and changed only through the scoped
// accessors XDBGetSample and XDBGetMutableSample.
#include <filesystem>
#include <memory>
#include <vector>

#include "XDataSample.h"

class XSampleDB {
public:
    // The library commands work on; XException when none is open.
    static XSampleDB& GetDB();
    // Opens (creating when absent) a library file and makes it the default.
    static XSampleDB& OpenDefault(const std::filesystem::path& path);
    static void CloseDefault();

    // Samples at the top of the library have parent 0. Child types: 4 is a
    // derived-data child (measurement sessions, folders of them).
    static constexpr UInt32 kRoot = 0;
    static constexpr UInt32 kChildTypeDerived = 4;

    // The first child of `parent` named `name` with that child type, or 0.
    UInt32 GetSampleChild(UInt32 parent, const XString& name, UInt32 childType) const;
    // Stores a new sample under `parent` at `position` among its siblings
    // (-1 appends) and returns its new ID.
    UInt32 AddSample(std::unique_ptr<XDataSample> sample, UInt32 parent, SInt32 position, UInt32 childType);
    // Removes a sample and everything beneath it.
    void DeleteSample(UInt32 id);
    // Takes a sample out of the tree (kept, parentless) without deleting it.
    void DetachSample(UInt32 id);
    // The sample's parent (0 at the top).
    UInt32 GetNormalParent(UInt32 id) const;
    std::vector<UInt32> GetAllSamples() const;
    // Children in sibling order; childType 0 lists children of every type.
    std::vector<UInt32> GetChildren(UInt32 parent, UInt32 childType = 0) const;
    bool Exists(UInt32 id) const;
    XVersion GetSampleVersion(UInt32 id) const;
    XString GetSampleName(UInt32 id) const;
    const std::filesystem::path& GetPath() const;

    // ... implementation details are the library's.
};
