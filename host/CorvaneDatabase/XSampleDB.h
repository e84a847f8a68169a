#pragma once
// The sample library: one SQLite file holding a tree of samples, each stored
// in its stream form. Samples are read and changed only through the scoped
// accessors XDBGetSample and XDBGetMutableSample; changes that a user makes
// are grouped by XUndoSample into one transaction and one undo step.
//
// Every change is one SQLite transaction (WAL journal, synchronous=FULL), so
// a crash leaves the file as it was before or after the change. Messages
// about changes (XMessageSampleChanged/Attached/Detached) are spoken only
// once the change is committed, by the library and again through the
// application message centre.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "XDataSample.h"
#include "XSpeaker.h"

// kReadLibrary opens only a file that already is a sample library: an empty
// or foreign file is refused untouched instead of being made one.
enum class XOpenMode { kOpenOrCreate, kOpenExisting, kReadLibrary };

class XSampleDB : public XSpeaker {
public:
    // The library commands work on; XException when none is open.
    static XSampleDB& GetDB();
    static bool HasDefault();
    // Opens (creating when absent) a library file and makes it the default,
    // closing the earlier default. A file that is not a library: XException.
    static XSampleDB& OpenDefault(const std::filesystem::path& path, XOpenMode mode = XOpenMode::kOpenOrCreate);
    static void CloseDefault();

    // A library of its own (not the default); closed when destroyed.
    explicit XSampleDB(const std::filesystem::path& path, XOpenMode mode = XOpenMode::kOpenOrCreate);
    ~XSampleDB() override;
    XSampleDB(const XSampleDB&) = delete;
    XSampleDB& operator=(const XSampleDB&) = delete;

    // Samples at the top of the library have parent 0. Child types: 1 is a
    // plain child (a property such as a calibration value), 4 a derived-data
    // child (measurement sessions, folders of them).
    static constexpr UInt32 kRoot = 0;
    static constexpr UInt32 kChildTypeNormal = 1;
    static constexpr UInt32 kChildTypeDerived = 4;

    // The first child of `parent` named `name` with that child type (0: any), or 0.
    UInt32 GetSampleChild(UInt32 parent, const XString& name, UInt32 childType) const;
    // Stores a new sample under `parent` at `position` among its siblings
    // (-1 appends) and returns its new ID. The library owns the sample from then on.
    UInt32 AddSample(std::unique_ptr<XDataSample> sample, UInt32 parent, SInt32 position, UInt32 childType);
    // Removes a sample and everything beneath it, with their preferences.
    void DeleteSample(UInt32 id);
    // Takes a sample out of the tree (kept, parentless) without deleting it.
    void DetachSample(UInt32 id);
    // The sample's parent (0 at the top and for detached samples).
    UInt32 GetNormalParent(UInt32 id) const;
    // Every sample of the library, detached ones too, by ascending ID.
    std::vector<UInt32> GetAllSamples() const;
    // The attached samples whose class IsA `classVersion`, of that child type (0: any), by ascending ID.
    std::vector<UInt32> GetAllSamples(XVersion classVersion, UInt32 childType) const;
    // Attached children in sibling order; childType 0 lists children of every type.
    std::vector<UInt32> GetChildren(UInt32 parent, UInt32 childType = 0) const;
    bool Exists(UInt32 id) const;
    bool IsAttached(UInt32 id) const;
    UInt32 GetChildType(UInt32 id) const;
    XVersion GetSampleVersion(UInt32 id) const;
    XString GetSampleName(UInt32 id) const;
    const std::filesystem::path& GetPath() const;

    // Undo: the last committed step is restored as one transaction of its
    // own; returns the step's name. XException when there is nothing to undo.
    XString Undo();
    bool CanUndo() const;
    // The name of the step Undo would restore (empty when none).
    XString GetUndoName() const;
    // True while an XUndoSample is open on this library.
    bool IsInUndoStep() const;

    // SQLite's own check of the file: "ok" when sound.
    XString CheckIntegrity() const;
    // How many times a sample was built from its stored form (reads that the
    // cache answered are not counted).
    UInt64 GetParseCount() const;
    // While a sample's stored form is being read: its ID (readers that look
    // at the sample's place in the library use it); 0 otherwise.
    static UInt32 GetSampleBeingRead();

    // --- Used by the accessors, XUndoSample and XSamplePrefsSaver. ---
    // The shared, read-only sample (from the cache when unchanged).
    std::shared_ptr<const XDataSample> GetSample(UInt32 id) const;
    // A private copy built from the stored form (the cached sample itself,
    // taken out of the cache, when no reader holds it).
    std::unique_ptr<XDataSample> LoadWorkingCopy(UInt32 id) const;
    // Stores a changed sample in one transaction (joining an open undo step)
    // and hands it to the cache.
    void CommitSample(UInt32 id, std::unique_ptr<XDataSample> sample);
    std::optional<XString> ReadSamplePref(UInt32 id, const XString& section, const XString& key) const;
    struct SamplePref {
        XString itsSection, itsKey, itsValue;
    };
    // Every preference kept with a sample, by section and key.
    std::vector<SamplePref> GetSamplePrefs(UInt32 id) const;
    // An empty value removes the entry.
    void WriteSamplePref(UInt32 id, const XString& section, const XString& key, const std::optional<XString>& value);
    void BeginUndoStep(const XString& name);
    void CommitUndoStep();
    void RollbackUndoStep();

    // The open file's state; defined with the implementation.
    struct Impl;

private:
    class Transaction;
    std::unique_ptr<Impl> itsImpl;
};

// Resolves an accessor's library argument: the given one, else the default.
inline XSampleDB& XResolveDB(XSampleDB* db) { return db ? *db : XSampleDB::GetDB(); }
