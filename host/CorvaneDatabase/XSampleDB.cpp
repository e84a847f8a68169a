#include "XSampleDB.h"

#include <fmt/format.h>
#include <algorithm>
#include <cstring>
#include <list>
#include <set>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "CorvaneInternalError.h"
#include "XAppMessageCentre.h"
#include "XClassRegistry.h"
#include "XDatabaseErrors.h"
#include "XException.h"
#include "XMemoryStream.h"
#include "XMessageSampleAttached.h"
#include "XMessageSampleChanged.h"
#include "XMessageSampleDetached.h"
#include "XNarrow.h"
#include "XStringTable.h"

namespace {

constexpr const char* kFormatName = "Legacy Measurements sample library";
// 2: undo records may hold differences; 3: large stored forms may be kept as shared chunks.
constexpr SInt64 kSchemaVersion = 3;
// Samples kept parsed in memory; the least recently used goes first.
constexpr size_t kCacheLimit = 256;
// Undo steps kept in the library; older ones are dropped.
constexpr int kUndoStepsKept = 32;

const bool gErrorTextsAdded = [] {
    XStringTable& table = XStringTable::Get();
    table.Add(kErrNothingToUndo, "there is nothing to undo");
    table.Add(kErrNotALibrary, "the file is not a sample library");
    table.Add(kErrNoLibraryOpen, "no sample library is open");
    table.Add(kErrLibraryTooNew, "the sample library was written by a newer version than this one reads");
    table.Add(kErrLibraryBusy, "the sample library is in use by another program");
    return true;
}();

const char* kSchema = R"sql(
CREATE TABLE library_info(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE samples(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  version INTEGER NOT NULL,
  name BLOB NOT NULL,
  parent INTEGER NOT NULL,
  position INTEGER NOT NULL,
  child_type INTEGER NOT NULL,
  attached INTEGER NOT NULL,
  data BLOB NOT NULL);
CREATE INDEX samples_by_parent ON samples(parent, attached, position);
CREATE TABLE sample_prefs(
  sample INTEGER NOT NULL REFERENCES samples(id) ON DELETE CASCADE,
  section BLOB NOT NULL, key BLOB NOT NULL, value BLOB NOT NULL,
  PRIMARY KEY(sample, section, key));
CREATE TABLE undo_steps(step INTEGER PRIMARY KEY AUTOINCREMENT, name BLOB NOT NULL);
CREATE TABLE undo_samples(
  step INTEGER NOT NULL REFERENCES undo_steps(step) ON DELETE CASCADE,
  id INTEGER NOT NULL, present INTEGER NOT NULL,
  version INTEGER, name BLOB, parent INTEGER, position INTEGER, child_type INTEGER, attached INTEGER, data BLOB,
  PRIMARY KEY(step, id));
CREATE TABLE undo_prefs(
  step INTEGER NOT NULL REFERENCES undo_steps(step) ON DELETE CASCADE,
  sample INTEGER NOT NULL, section BLOB NOT NULL, key BLOB NOT NULL, value BLOB NOT NULL,
  PRIMARY KEY(step, sample, section, key));
)sql";

// Large stored forms are kept as content-defined chunks (see XChunkStore
// below): the sample's data is then empty and its chunk list says which
// chunks, in order, make the form. Versions of a sample and its undo records
// share the chunks they have in common. Libraries of schema 2 and older get
// these tables the first time a large form is stored.
const char* kChunkSchema = R"sql(
CREATE TABLE IF NOT EXISTS chunks(id INTEGER PRIMARY KEY, hash INTEGER NOT NULL, data BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS chunks_by_hash ON chunks(hash);
CREATE TABLE IF NOT EXISTS sample_chunks(id INTEGER PRIMARY KEY, list BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS undo_chunks(
  step INTEGER NOT NULL REFERENCES undo_steps(step) ON DELETE CASCADE,
  id INTEGER NOT NULL, list BLOB NOT NULL,
  PRIMARY KEY(step, id));
)sql";

XException NoSuchSample(UInt32 id) { return XException(kErrNoSuchSample, XString(fmt::format("sample {}", id))); }

std::unique_ptr<XSampleDB>& Default() {
    static std::unique_ptr<XSampleDB> ourDefault;
    return ourDefault;
}

}  // namespace

// ---------------------------------------------------------------------------
// The open library: connection, prepared statements, cache, transaction state.

struct XSampleDB::Impl {
    XSampleDB* itsOwner = nullptr;
    std::filesystem::path itsPath;
    sqlite3* itsDB = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> itsStatements;

    // Parsed samples, most recently used first.
    // The cache owns each sample through a holder that readers share; while
    // no reader holds it, a working copy can take the sample instead of
    // parsing its stored form again.
    struct Holder {
        std::unique_ptr<XDataSample> sample;
    };
    struct CacheEntry {
        std::shared_ptr<Holder> holder;
        std::list<UInt32>::iterator place;
    };
    std::unordered_map<UInt32, CacheEntry> itsCache;
    std::list<UInt32> itsRecency;
    UInt64 itsParseCount = 0;

    // Open transaction: depth 0 is none; deeper levels are savepoints. Each
    // level remembers how many messages were pending when it began.
    int itsDepth = 0;
    std::vector<size_t> itsMarks;
    std::vector<std::unique_ptr<XMessage>> itsPending;
    std::set<UInt32> itsTouched;
    // Open undo step (0: none) and the nesting of XUndoSample objects.
    SInt64 itsUndoStep = 0;
    // The stored forms of the samples the open step changed, as they were
    // before it: its records are written from them when it commits.
    std::unordered_map<UInt32, std::vector<UInt8>> itsEarlierForms;
    int itsUndoDepth = 0;
    // The chunk tables exist; the open transaction replaced or removed a
    // chunk list, so chunks no list names any more are dropped as it commits.
    bool itsHasChunks = false;
    bool itsChunksDropped = false;

    ~Impl() { Close(); }

    void Close() {
        for (auto& [sql, stmt] : itsStatements) sqlite3_finalize(stmt);
        itsStatements.clear();
        if (itsDB) sqlite3_close_v2(itsDB);
        itsDB = nullptr;
    }

    [[noreturn]] void Fail(int rc) const {
        XString detail(sqlite3_errmsg(itsDB));
        int primary = rc & 0xFF;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) throw XException(kErrLibraryBusy, detail);
        if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
            throw XException(kErrNotALibrary, XString::FromUTF8(itsPath.string() + ": " + detail));
        throw XException(kErrDatabase, detail);
    }

    void Exec(const std::string& sql) const {
        int rc = sqlite3_exec(itsDB, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) Fail(rc);
    }

    sqlite3_stmt* Prepare(const char* sql) {
        auto it = itsStatements.find(sql);
        if (it != itsStatements.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v3(itsDB, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) Fail(rc);
        itsStatements.emplace(sql, stmt);
        return stmt;
    }

    // --- Transactions -----------------------------------------------------

    void Begin() {
        if (!itsDB) throw XException(kErrNoLibraryOpen);
        if (itsDepth == 0)
            Exec("BEGIN IMMEDIATE");
        else
            Exec(fmt::format("SAVEPOINT sp{}", itsDepth));
        itsMarks.push_back(itsPending.size());
        ++itsDepth;
    }

    // Commits the innermost level; on failure rolls it back and throws.
    void Commit() {
        int level = itsDepth - 1;
        try {
            if (level == 0 && itsChunksDropped) SweepChunks();
            Exec(level == 0 ? std::string("COMMIT") : fmt::format("RELEASE sp{}", level));
        } catch (...) {
            Rollback();
            throw;
        }
        --itsDepth;
        itsMarks.pop_back();
        if (itsDepth > 0) return;
        itsChunksDropped = false;
        itsTouched.clear();
        Deliver(std::exchange(itsPending, {}));
    }

    // Rolls the innermost level back and forgets what it cached. Never throws.
    void Rollback() noexcept {
        int level = itsDepth - 1;
        size_t mark = itsMarks.back();
        itsMarks.pop_back();
        --itsDepth;
        if (level == 0) {
            if (!sqlite3_get_autocommit(itsDB)) sqlite3_exec(itsDB, "ROLLBACK", nullptr, nullptr, nullptr);
            itsPending.clear();
            itsEarlierForms.clear();
            itsChunksDropped = false;
        } else {
            std::string sql = fmt::format("ROLLBACK TO sp{0}; RELEASE sp{0}", level);
            sqlite3_exec(itsDB, sql.c_str(), nullptr, nullptr, nullptr);
            itsPending.resize(mark);
        }
        for (UInt32 id : itsTouched) Forget(id);
        if (itsDepth == 0) itsTouched.clear();
        // The chunk tables may have been made in what was rolled back.
        itsHasChunks = DetectChunkStore();
    }

    // The changes are stored: a listener's failure is reported, never passed
    // on, and every other listener still hears every message.
    void Deliver(std::vector<std::unique_ptr<XMessage>> messages) {
        for (const auto& message : messages) {
            itsOwner->SpeakMessageToEach(*message);
            XAppMessageCentre::GetAppMessageCentre().SpeakMessageToEach(*message);
        }
    }

    template <class Message, class... Args>
    void Announce(Args... args) {
        itsPending.push_back(std::make_unique<Message>(itsOwner, args...));
    }

    // --- Cache ------------------------------------------------------------

    std::shared_ptr<const XDataSample> Remember(UInt32 id, std::unique_ptr<XDataSample> sample) {
        Forget(id);
        itsRecency.push_front(id);
        auto holder = std::make_shared<Holder>(Holder{std::move(sample)});
        std::shared_ptr<const XDataSample> shared(holder, holder->sample.get());
        itsCache[id] = {std::move(holder), itsRecency.begin()};
        while (itsCache.size() > kCacheLimit) {
            itsCache.erase(itsRecency.back());
            itsRecency.pop_back();
        }
        return shared;
    }

    // The cached sample itself when only the cache holds it (it leaves the cache), else null.
    std::unique_ptr<XDataSample> TakeCached(UInt32 id) {
        auto it = itsCache.find(id);
        if (it == itsCache.end() || it->second.holder.use_count() != 1) return nullptr;
        std::unique_ptr<XDataSample> sample = std::move(it->second.holder->sample);
        Forget(id);
        return sample;
    }

    void Forget(UInt32 id) {
        auto it = itsCache.find(id);
        if (it == itsCache.end()) return;
        itsRecency.erase(it->second.place);
        itsCache.erase(it);
    }

    // --- Undo records ------------------------------------------------------

    // Keeps the sample's state before the open undo step first changed it
    // (row and preferences); later changes in the same step keep the first.
    void RecordEarlierState(UInt32 id);
    void RecordAbsent(UInt32 id);
    // Stores the earlier states of a closing step as their differences from
    // the states after it, where that is much smaller (present = 2).
    void CompactUndoRecords(SInt64 step);
    // Turns a step's difference record of a sample back into its earlier state (present = 1).
    void ExpandUndoRecord(SInt64 step, UInt32 id);

    std::unique_ptr<XDataSample> Parse(UInt32 id);

    // --- Stored forms, inline or as chunks ---------------------------------

    bool DetectChunkStore() const noexcept;
    // Makes the chunk tables (in the open transaction) if the library lacks them.
    void EnsureChunkStore();
    // A sample's whole stored form; `exists` false (and nothing) when there is no such sample.
    std::vector<UInt8> ReadForm(UInt32 id, bool& exists);
    // The form a chunk list names.
    std::vector<UInt8> Assemble(UInt32 id, const std::vector<UInt8>& list);
    // Stores the form's chunks, reusing stored ones with the same bytes; returns its list.
    std::vector<UInt8> WriteChunks(const std::vector<UInt8>& bytes);
    // Replaces the stored form of an existing sample row.
    void StoreForm(UInt32 id, const std::vector<UInt8>& bytes);
    // Forgets a sample's chunk list (its chunks go when the transaction commits, unless named elsewhere).
    void DropChunkList(UInt32 id);
    // Drops the chunks that no sample and no undo record names.
    void SweepChunks();
};

// A prepared statement in use; reset when it goes out of scope. A statement
// text must not be in use twice at once (copy results out before recursing).
class Stmt {
public:
    Stmt(XSampleDB::Impl& impl, const char* sql) : itsImpl(impl), itsStmt(impl.Prepare(sql)) {}
    ~Stmt() {
        sqlite3_reset(itsStmt);
        sqlite3_clear_bindings(itsStmt);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& Bind(int index, SInt64 value) {
        Check(sqlite3_bind_int64(itsStmt, index, value));
        return *this;
    }
    // Bytes are bound without a copy: they must outlive the statement's use.
    Stmt& BindBytes(int index, const void* data, size_t size) {
        if (size == 0)
            Check(sqlite3_bind_zeroblob(itsStmt, index, 0));
        else
            Check(sqlite3_bind_blob64(itsStmt, index, data, size, SQLITE_STATIC));
        return *this;
    }
    Stmt& Bind(int index, const XString& text) { return BindBytes(index, text.data(), text.size()); }

    bool Step() {
        int rc = sqlite3_step(itsStmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        itsImpl.Fail(rc);
    }
    void Run() {
        while (Step()) {
        }
    }

    // Ready to be bound and stepped again.
    void Reset() {
        sqlite3_reset(itsStmt);
        sqlite3_clear_bindings(itsStmt);
    }
    sqlite3_stmt* Get() const { return itsStmt; }
    SInt64 Int(int column) const { return sqlite3_column_int64(itsStmt, column); }
    bool IsNull(int column) const { return sqlite3_column_type(itsStmt, column) == SQLITE_NULL; }
    XString Text(int column) const {
        const void* data = sqlite3_column_blob(itsStmt, column);
        int size = sqlite3_column_bytes(itsStmt, column);
        return data ? XString(static_cast<const char*>(data), static_cast<size_t>(size)) : XString();
    }
    std::vector<UInt8> Bytes(int column) const {
        const auto* data = static_cast<const UInt8*>(sqlite3_column_blob(itsStmt, column));
        int size = sqlite3_column_bytes(itsStmt, column);
        return data ? std::vector<UInt8>(data, data + size) : std::vector<UInt8>();
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) itsImpl.Fail(rc);
    }
    XSampleDB::Impl& itsImpl;
    sqlite3_stmt* itsStmt;
};

void XSampleDB::Impl::RecordEarlierState(UInt32 id) {
    if (!itsUndoStep) return;
    // The row without its stored form, which is kept here and written when
    // the step commits, compactly where it can be (CompactUndoRecords).
    Stmt record(*this,
                "INSERT OR IGNORE INTO undo_samples(step, id, present, version, name, parent, position, child_type, "
                "attached, data) SELECT ?1, id, 1, version, name, parent, position, child_type, attached, X'' "
                "FROM samples WHERE id = ?2");
    record.Bind(1, itsUndoStep).Bind(2, id).Run();
    if (sqlite3_changes(itsDB) != 1) return;
    // A form kept as chunks is recorded as its chunk list, which keeps them.
    bool chunked = false;
    if (itsHasChunks) {
        Stmt list(*this, "INSERT INTO undo_chunks(step, id, list) SELECT ?1, id, list FROM sample_chunks WHERE id = ?2");
        list.Bind(1, itsUndoStep).Bind(2, id).Run();
        chunked = sqlite3_changes(itsDB) == 1;
    }
    if (!chunked) {
        bool exists = false;
        std::vector<UInt8> form = ReadForm(id, exists);
        if (exists) itsEarlierForms[id] = std::move(form);
    }
    Stmt prefs(*this,
               "INSERT INTO undo_prefs(step, sample, section, key, value) "
               "SELECT ?1, sample, section, key, value FROM sample_prefs WHERE sample = ?2");
    prefs.Bind(1, itsUndoStep).Bind(2, id).Run();
}

void XSampleDB::Impl::RecordAbsent(UInt32 id) {
    if (!itsUndoStep) return;
    Stmt record(*this, "INSERT OR IGNORE INTO undo_samples(step, id, present) VALUES(?1, ?2, 0)");
    record.Bind(1, itsUndoStep).Bind(2, id).Run();
}

namespace {
// A compact undo record of a sample's stored form: the earlier form is a
// head and a tail of the later one, bytes from the record between them, and
// short patches where head or tail differ (a changed count, say). The later
// form's size and hash guard against a base that changed since.
constexpr size_t kDeltaHeader = 40;
// A mismatch of up to kMaxPatch bytes followed by kResync equal bytes is a patch.
constexpr size_t kMaxPatch = 16, kResync = 32, kMaxPatches = 64;

UInt64 HashBytes(const UInt8* bytes, size_t size) {
    UInt64 h = 0x243F6A8885A308D3ull ^ size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        UInt64 word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    for (; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}

UInt64 HashBytes(const std::vector<UInt8>& bytes) { return HashBytes(bytes.data(), bytes.size()); }

void PutWord(std::vector<UInt8>& out, UInt64 value) {
    for (int i = 0; i < 8; ++i) out.push_back(UInt8(value >> (8 * i)));
}

UInt64 GetWord(const UInt8* p) {
    UInt64 value = 0;
    for (int i = 0; i < 8; ++i) value |= UInt64(p[i]) << (8 * i);
    return value;
}

struct XPatch {
    size_t at, length;  // in the earlier form
};

// How far `a` and `b` agree walking from their starts (step +1) or ends (step
// -1), at most `limit` bytes, jumping short mismatches that are followed by
// agreement again; the jumped mismatches are added to `patches` as offsets
// from the walk's start.
size_t Agreement(const UInt8* a, const UInt8* b, size_t limit, ptrdiff_t step, std::vector<XPatch>& patches) {
    auto at = [step](const UInt8* p, size_t i) { return step > 0 ? p[i] : *(p - ptrdiff_t(i)); };
    size_t i = 0;
    while (true) {
        while (i < limit && at(a, i) == at(b, i)) ++i;
        if (i == limit || patches.size() == kMaxPatches) return i;
        size_t skip = 1;
        for (; skip <= kMaxPatch && i + skip + kResync <= limit; ++skip) {
            size_t k = 0;
            while (k < kResync && at(a, i + skip + k) == at(b, i + skip + k)) ++k;
            if (k == kResync) break;
        }
        if (skip > kMaxPatch || i + skip + kResync > limit) return i;
        patches.push_back({i, skip});
        i += skip;
    }
}

// The record of `earlier` against `later`, or empty when it would not save much.
std::vector<UInt8> MakeDelta(const std::vector<UInt8>& earlier, const std::vector<UInt8>& later) {
    if (earlier.empty() || later.empty()) return {};
    const size_t shorter = std::min(earlier.size(), later.size());
    std::vector<XPatch> headPatches, tailPatches;
    const size_t head = Agreement(earlier.data(), later.data(), shorter, 1, headPatches);
    const size_t tail = Agreement(earlier.data() + earlier.size() - 1, later.data() + later.size() - 1,
                                  shorter - head, -1, tailPatches);
    // Patches as runs of the earlier form, the tail's counted from its end.
    std::vector<XPatch> patches = headPatches;
    for (const XPatch& p : tailPatches) patches.push_back({earlier.size() - p.at - p.length, p.length});
    size_t patchBytes = 0;
    for (const XPatch& p : patches) patchBytes += 16 + p.length;
    const size_t middle = earlier.size() - head - tail;
    if (kDeltaHeader + patchBytes + middle > earlier.size() / 2) return {};
    std::vector<UInt8> delta;
    delta.reserve(kDeltaHeader + patchBytes + middle);
    PutWord(delta, head);
    PutWord(delta, tail);
    PutWord(delta, later.size());
    PutWord(delta, HashBytes(later));
    PutWord(delta, patches.size());
    for (const XPatch& p : patches) {
        PutWord(delta, p.at);
        PutWord(delta, p.length);
        delta.insert(delta.end(), earlier.begin() + ptrdiff_t(p.at), earlier.begin() + ptrdiff_t(p.at + p.length));
    }
    delta.insert(delta.end(), earlier.begin() + ptrdiff_t(head), earlier.begin() + ptrdiff_t(head + middle));
    return delta;
}

// The earlier form from its record and the later form; `ok` false when the
// later form is not the one the record was made against or the record is damaged.
std::vector<UInt8> ApplyDelta(const std::vector<UInt8>& delta, const std::vector<UInt8>& later, bool& ok) {
    ok = false;
    if (delta.size() < kDeltaHeader) return {};
    const UInt8* p = delta.data();
    const UInt8* const end = p + delta.size();
    const UInt64 head = GetWord(p), tail = GetWord(p + 8), count = GetWord(p + 32);
    if (GetWord(p + 16) != later.size() || head > later.size() || tail > later.size() - head ||
        GetWord(p + 24) != HashBytes(later))
        return {};
    p += kDeltaHeader;
    std::vector<std::pair<XPatch, const UInt8*>> patches;
    for (UInt64 i = 0; i < count; ++i) {
        if (end - p < 16) return {};
        const XPatch patch{size_t(GetWord(p)), size_t(GetWord(p + 8))};
        p += 16;
        if (patch.length > size_t(end - p)) return {};
        patches.push_back({patch, p});
        p += patch.length;
    }
    std::vector<UInt8> earlier(later.begin(), later.begin() + ptrdiff_t(head));
    earlier.insert(earlier.end(), p, end);
    earlier.insert(earlier.end(), later.end() - ptrdiff_t(tail), later.end());
    for (const auto& [patch, bytes] : patches) {
        if (patch.at > earlier.size() || patch.length > earlier.size() - patch.at) return {};
        std::memcpy(earlier.data() + patch.at, bytes, patch.length);
    }
    ok = true;
    return earlier;
}
}  // namespace

void XSampleDB::Impl::CompactUndoRecords(SInt64 step) {
    std::vector<UInt32> ids;
    {
        Stmt list(*this, "SELECT id FROM undo_samples WHERE step = ?1 AND present = 1");
        list.Bind(1, step);
        while (list.Step()) ids.push_back(static_cast<UInt32>(list.Int(0)));
    }
    auto forms = std::move(itsEarlierForms);
    itsEarlierForms.clear();
    bool compacted = false;
    for (UInt32 id : ids) {
        auto earlier = forms.find(id);
        if (earlier == forms.end() && itsHasChunks) {
            Stmt chunked(*this, "SELECT 1 FROM undo_chunks WHERE step = ?1 AND id = ?2");
            if (chunked.Bind(1, step).Bind(2, id).Step()) continue;
        }
        if (earlier == forms.end()) {
            // Every record of the step was made with its form kept; a lost one cannot be undone.
            CorvaneInternalError("undo record without its earlier form", "XSampleDB", __LINE__);
            continue;
        }
        bool exists = false;
        const std::vector<UInt8> later = ReadForm(id, exists);
        const std::vector<UInt8> delta = exists ? MakeDelta(earlier->second, later) : std::vector<UInt8>();
        const std::vector<UInt8>& record = delta.empty() ? earlier->second : delta;
        Stmt update(*this, "UPDATE undo_samples SET present = ?4, data = ?3 WHERE step = ?1 AND id = ?2");
        update.Bind(1, step).Bind(2, id).BindBytes(3, record.data(), record.size()).Bind(4, delta.empty() ? 1 : 2).Run();
        compacted |= !delta.empty();
    }
    // Programs that know only full records refuse a library holding compact ones.
    if (compacted)
        Exec(fmt::format("UPDATE library_info SET value = '{}' WHERE key = 'schema' AND CAST(value AS INTEGER) < {}",
                         kSchemaVersion, kSchemaVersion));
}

void XSampleDB::Impl::ExpandUndoRecord(SInt64 step, UInt32 id) {
    std::vector<UInt8> delta, later;
    {
        Stmt e(*this, "SELECT data FROM undo_samples WHERE step = ?1 AND id = ?2");
        if (e.Bind(1, step).Bind(2, id).Step()) delta = e.Bytes(0);
    }
    bool exists = false;
    later = ReadForm(id, exists);
    bool ok = false;
    const std::vector<UInt8> earlier = ApplyDelta(delta, later, ok);
    if (!ok)
        throw XException(kErrStreamCorrupt,
                         XString(fmt::format("sample {} changed outside the undo history; it cannot be undone", id)));
    Stmt update(*this, "UPDATE undo_samples SET present = 1, data = ?3 WHERE step = ?1 AND id = ?2");
    update.Bind(1, step).Bind(2, id).BindBytes(3, earlier.data(), earlier.size()).Run();
}

// ---------------------------------------------------------------------------
// Chunked stored forms.

namespace {
// Forms from this size on are stored as chunks.
constexpr size_t kChunkedFrom = 256 * 1024;
// Chunk ends are where a rolling hash of the last 64 bytes has its top 15
// bits clear (about every 32 KiB past the minimum), so they depend on the
// content alone: an edit changes the chunks around it, and the others keep
// their bytes and are shared with the earlier version.
constexpr size_t kMinChunk = 16 * 1024, kMaxChunk = 256 * 1024;
constexpr UInt64 kChunkEndMask = 0x7FFFull << 49;

struct XGearTable {
    UInt64 values[256];
    constexpr XGearTable() : values() {
        UInt64 state = 0x4C4D2D6368756E6Bull;
        for (UInt64& v : values) {
            state += 0x9E3779B97F4A7C15ull;
            UInt64 z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            v = z ^ (z >> 31);
        }
    }
};
constexpr XGearTable kGear;

// The end of the chunk that begins at `begin`.
size_t ChunkEnd(const UInt8* bytes, size_t begin, size_t size) {
    if (size - begin <= kMinChunk) return size;
    const size_t limit = std::min(size, begin + kMaxChunk);
    UInt64 h = 0;
    // The hash forgets bytes after 64 steps, so it starts 64 bytes before the first possible end.
    for (size_t i = begin + kMinChunk - 64; i < limit; ++i) {
        h = (h << 1) + kGear.values[bytes[i]];
        if ((h & kChunkEndMask) == 0 && i + 1 >= begin + kMinChunk) return i + 1;
    }
    return limit;
}

// A chunk list: the form's size, then each chunk's ID, 8 bytes each.
std::vector<SInt64> ListedChunks(const std::vector<UInt8>& list, UInt64& size, bool& ok) {
    ok = list.size() >= 8 && list.size() % 8 == 0;
    if (!ok) return {};
    size = GetWord(list.data());
    std::vector<SInt64> ids;
    ids.reserve(list.size() / 8 - 1);
    for (size_t at = 8; at < list.size(); at += 8) ids.push_back(SInt64(GetWord(list.data() + at)));
    return ids;
}
}  // namespace

bool XSampleDB::Impl::DetectChunkStore() const noexcept {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(itsDB, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'sample_chunks'", -1,
                           &stmt, nullptr) != SQLITE_OK)
        return false;
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return found;
}

void XSampleDB::Impl::EnsureChunkStore() {
    if (itsHasChunks) return;
    Exec(kChunkSchema);
    Exec(fmt::format("UPDATE library_info SET value = '{}' WHERE key = 'schema'", kSchemaVersion));
    itsHasChunks = true;
}

std::vector<UInt8> XSampleDB::Impl::ReadForm(UInt32 id, bool& exists) {
    std::vector<UInt8> bytes;
    {
        Stmt read(*this, "SELECT data FROM samples WHERE id = ?1");
        exists = read.Bind(1, id).Step();
        if (!exists) return {};
        bytes = read.Bytes(0);
    }
    // No stored form is empty: an empty one stands for a chunk list.
    if (!bytes.empty() || !itsHasChunks) return bytes;
    std::vector<UInt8> list;
    {
        Stmt read(*this, "SELECT list FROM sample_chunks WHERE id = ?1");
        if (!read.Bind(1, id).Step()) return bytes;
        list = read.Bytes(0);
    }
    return Assemble(id, list);
}

std::vector<UInt8> XSampleDB::Impl::Assemble(UInt32 id, const std::vector<UInt8>& list) {
    auto damaged = [id](const char* what) {
        return XException(kErrStreamCorrupt, XString(fmt::format("sample {}: {}", id, what)));
    };
    UInt64 size = 0;
    bool ok = false;
    const std::vector<SInt64> ids = ListedChunks(list, size, ok);
    if (!ok || size > (UInt64(1) << 40)) throw damaged("its chunk list is damaged");
    std::vector<UInt8> bytes;
    bytes.reserve(size);
    Stmt read(*this, "SELECT data FROM chunks WHERE id = ?1");
    for (SInt64 chunk : ids) {
        if (!read.Bind(1, chunk).Step()) throw damaged("a chunk of its stored form is missing");
        const auto* data = static_cast<const UInt8*>(sqlite3_column_blob(read.Get(), 0));
        const size_t length = size_t(sqlite3_column_bytes(read.Get(), 0));
        if (length > size - bytes.size()) throw damaged("its chunks are longer than its stored form");
        if (length) bytes.insert(bytes.end(), data, data + length);
        read.Reset();
    }
    if (bytes.size() != size) throw damaged("its chunks are shorter than its stored form");
    return bytes;
}

std::vector<UInt8> XSampleDB::Impl::WriteChunks(const std::vector<UInt8>& bytes) {
    std::vector<UInt8> list;
    PutWord(list, bytes.size());
    Stmt find(*this, "SELECT id, data FROM chunks WHERE hash = ?1");
    Stmt insert(*this, "INSERT INTO chunks(hash, data) VALUES(?1, ?2)");
    for (size_t begin = 0; begin < bytes.size();) {
        const size_t end = ChunkEnd(bytes.data(), begin, bytes.size());
        const UInt8* chunk = bytes.data() + begin;
        const size_t length = end - begin;
        const SInt64 hash = SInt64(HashBytes(chunk, length));
        // The hash only finds candidates; a chunk is shared when its bytes are equal.
        SInt64 id = 0;
        find.Bind(1, hash);
        while (!id && find.Step()) {
            const void* data = sqlite3_column_blob(find.Get(), 1);
            if (size_t(sqlite3_column_bytes(find.Get(), 1)) == length && std::memcmp(data, chunk, length) == 0)
                id = find.Int(0);
        }
        find.Reset();
        if (!id) {
            insert.Bind(1, hash).BindBytes(2, chunk, length);
            insert.Run();
            insert.Reset();
            id = sqlite3_last_insert_rowid(itsDB);
        }
        PutWord(list, UInt64(id));
        begin = end;
    }
    return list;
}

void XSampleDB::Impl::StoreForm(UInt32 id, const std::vector<UInt8>& bytes) {
    if (bytes.size() >= kChunkedFrom) {
        EnsureChunkStore();
        const std::vector<UInt8> list = WriteChunks(bytes);
        Stmt clear(*this, "UPDATE samples SET data = X'' WHERE id = ?1");
        clear.Bind(1, id).Run();
        Stmt keep(*this, "INSERT OR REPLACE INTO sample_chunks(id, list) VALUES(?1, ?2)");
        keep.Bind(1, id).BindBytes(2, list.data(), list.size()).Run();
        itsChunksDropped = true;
        return;
    }
    Stmt update(*this, "UPDATE samples SET data = ?2 WHERE id = ?1");
    update.Bind(1, id).BindBytes(2, bytes.data(), bytes.size()).Run();
    if (itsHasChunks) {
        Stmt drop(*this, "DELETE FROM sample_chunks WHERE id = ?1");
        drop.Bind(1, id).Run();
        itsChunksDropped |= sqlite3_changes(itsDB) > 0;
    }
}

void XSampleDB::Impl::DropChunkList(UInt32 id) {
    if (!itsHasChunks) return;
    Stmt drop(*this, "DELETE FROM sample_chunks WHERE id = ?1");
    drop.Bind(1, id).Run();
    itsChunksDropped |= sqlite3_changes(itsDB) > 0;
}

void XSampleDB::Impl::SweepChunks() {
    if (!itsHasChunks) return;
    std::unordered_set<SInt64> named;
    for (const char* sql : {"SELECT list FROM sample_chunks", "SELECT list FROM undo_chunks"}) {
        Stmt lists(*this, sql);
        while (lists.Step()) {
            UInt64 size = 0;
            bool ok = false;
            for (SInt64 id : ListedChunks(lists.Bytes(0), size, ok)) named.insert(id);
            // A damaged list may still name chunks: nothing is dropped while one is found.
            if (!ok) return;
        }
    }
    std::vector<SInt64> unnamed;
    {
        Stmt all(*this, "SELECT id FROM chunks INDEXED BY chunks_by_hash");
        while (all.Step())
            if (!named.count(all.Int(0))) unnamed.push_back(all.Int(0));
    }
    Stmt drop(*this, "DELETE FROM chunks WHERE id = ?1");
    for (SInt64 id : unnamed) {
        drop.Bind(1, id).Run();
        drop.Reset();
    }
}

namespace {
// The ID of the sample whose stored form is being read, for readers that
// need to look at its place in the library (0 when none).
thread_local UInt32 tSampleBeingRead = 0;
}

std::unique_ptr<XDataSample> XSampleDB::Impl::Parse(UInt32 id) {
    bool exists = false;
    std::vector<UInt8> bytes = ReadForm(id, exists);
    if (!exists) throw NoSuchSample(id);
    // Readers may ask the library about other samples (their parent's
    // calibration, say), so the statement above is finished first.
    UInt32 outer = std::exchange(tSampleBeingRead, id);
    struct Restore {
        UInt32 value;
        ~Restore() { tSampleBeingRead = value; }
    } restore{outer};

    XMemoryStream stream(std::move(bytes));
    std::unique_ptr<XStorable> object;
    try {
        object = stream.ReadObject(0);
    } catch (const XException&) {
        throw;
    } catch (const std::exception& e) {
        throw XException(kErrStreamCorrupt, XString(fmt::format("sample {}: {}", id, e.what())));
    }
    auto* sample = dynamic_cast<XDataSample*>(object.get());
    if (!sample) throw XException(kErrWrongClass, XString(fmt::format("sample {} holds no sample", id)));
    if (stream.GetRemaining() != 0)
        throw XException(kErrStreamCorrupt, XString(fmt::format("sample {} has {} bytes past its end", id,
                                                                stream.GetRemaining())));
    object.release();
    std::unique_ptr<XDataSample> result(sample);
    result->SetID(id);
    result->ClearChangeFlags();
    ++itsParseCount;
    return result;
}

// Scoped transaction for one library operation: a savepoint when an undo
// step (or another operation) is already open, else a transaction of its own.
class XSampleDB::Transaction {
public:
    explicit Transaction(Impl& impl) : itsImpl(impl) { itsImpl.Begin(); }
    ~Transaction() {
        if (!itsDone) itsImpl.Rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        itsDone = true;
        itsImpl.Commit();
    }

private:
    Impl& itsImpl;
    bool itsDone = false;
};

// ---------------------------------------------------------------------------
// Opening and closing.

XSampleDB& XSampleDB::GetDB() {
    if (!Default()) throw XException(kErrNoLibraryOpen);
    return *Default();
}

bool XSampleDB::HasDefault() { return Default() != nullptr; }

XSampleDB& XSampleDB::OpenDefault(const std::filesystem::path& path, XOpenMode mode) {
    auto opened = std::make_unique<XSampleDB>(path, mode);
    CloseDefault();
    Default() = std::move(opened);
    return *Default();
}

void XSampleDB::CloseDefault() { Default().reset(); }

XSampleDB::XSampleDB(const std::filesystem::path& path, XOpenMode mode) : itsImpl(std::make_unique<Impl>()) {
    Impl& impl = *itsImpl;
    impl.itsOwner = this;
    impl.itsPath = path;
    std::error_code ec;
    bool existed = std::filesystem::exists(path, ec);
    if (mode != XOpenMode::kOpenOrCreate && !existed)
        throw XException(kErrFile, XString::FromUTF8("no sample library at " + path.string()));
    if (existed && std::filesystem::is_directory(path, ec))
        throw XException(kErrNotALibrary, XString::FromUTF8(path.string() + " is a folder"));

    int rc = sqlite3_open_v2(path.c_str(), &impl.itsDB, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string reason = impl.itsDB ? sqlite3_errmsg(impl.itsDB) : "cannot open";
        XString detail = XString::FromUTF8(path.string() + ": " + reason);
        impl.Close();
        throw XException(kErrFile, detail);
    }
    sqlite3_extended_result_codes(impl.itsDB, 1);
    sqlite3_busy_timeout(impl.itsDB, 5000);

    // Look before changing anything: a file that is not ours stays untouched.
    SInt64 tables = 0;
    {
        Stmt count(impl, "SELECT count(*) FROM sqlite_master");
        if (count.Step()) tables = count.Int(0);
    }
    if (tables == 0 && mode == XOpenMode::kReadLibrary) {
        impl.Close();
        throw XException(kErrNotALibrary, XString::FromUTF8(path.string()));
    }
    if (tables == 0) {
        impl.Exec("PRAGMA journal_mode=WAL");
        impl.Exec("BEGIN IMMEDIATE");
        try {
            impl.Exec(kSchema);
            impl.Exec(kChunkSchema);
            impl.Exec(fmt::format("INSERT INTO library_info VALUES('format', '{}'), ('schema', '{}')", kFormatName,
                                  kSchemaVersion));
            impl.Exec("COMMIT");
        } catch (...) {
            sqlite3_exec(impl.itsDB, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } else {
        XString format;
        SInt64 schema = 0;
        try {
            Stmt info(impl, "SELECT (SELECT value FROM library_info WHERE key = 'format'), "
                            "(SELECT value FROM library_info WHERE key = 'schema')");
            if (info.Step()) {
                format = info.Text(0);
                schema = info.Int(1);
            }
        } catch (const XException&) {
            throw XException(kErrNotALibrary, XString::FromUTF8(path.string()));
        }
        if (format != kFormatName) throw XException(kErrNotALibrary, XString::FromUTF8(path.string()));
        if (schema > kSchemaVersion) throw XException(kErrLibraryTooNew, XString::FromUTF8(path.string()));
    }
    {
        Stmt journal(impl, "PRAGMA journal_mode=WAL");
        if (!journal.Step() || journal.Text(0) != "wal")
            throw XException(kErrDatabase,
                             XString::FromUTF8(path.string() + ": the write-ahead journal cannot be used"));
    }
    impl.Exec("PRAGMA synchronous=FULL");
    impl.Exec("PRAGMA foreign_keys=ON");
    impl.itsHasChunks = impl.DetectChunkStore();
}

XSampleDB::~XSampleDB() {
    while (itsImpl->itsDepth > 0) itsImpl->Rollback();
}

const std::filesystem::path& XSampleDB::GetPath() const { return itsImpl->itsPath; }

// ---------------------------------------------------------------------------
// Queries.

bool XSampleDB::Exists(UInt32 id) const {
    Stmt s(*itsImpl, "SELECT 1 FROM samples WHERE id = ?1");
    return s.Bind(1, id).Step();
}

bool XSampleDB::IsAttached(UInt32 id) const {
    Stmt s(*itsImpl, "SELECT attached FROM samples WHERE id = ?1");
    if (!s.Bind(1, id).Step()) throw NoSuchSample(id);
    return s.Int(0) != 0;
}

UInt32 XSampleDB::GetChildType(UInt32 id) const {
    Stmt s(*itsImpl, "SELECT child_type FROM samples WHERE id = ?1");
    if (!s.Bind(1, id).Step()) throw NoSuchSample(id);
    return static_cast<UInt32>(s.Int(0));
}

UInt32 XSampleDB::GetNormalParent(UInt32 id) const {
    Stmt s(*itsImpl, "SELECT parent, attached FROM samples WHERE id = ?1");
    if (!s.Bind(1, id).Step()) throw NoSuchSample(id);
    return s.Int(1) ? static_cast<UInt32>(s.Int(0)) : 0;
}

XVersion XSampleDB::GetSampleVersion(UInt32 id) const {
    Stmt s(*itsImpl, "SELECT version FROM samples WHERE id = ?1");
    if (!s.Bind(1, id).Step()) throw NoSuchSample(id);
    return XVersion::FromWord(static_cast<UInt32>(s.Int(0)));
}

XString XSampleDB::GetSampleName(UInt32 id) const {
    Stmt s(*itsImpl, "SELECT name FROM samples WHERE id = ?1");
    if (!s.Bind(1, id).Step()) throw NoSuchSample(id);
    return s.Text(0);
}

std::vector<UInt32> XSampleDB::GetAllSamples() const {
    Stmt s(*itsImpl, "SELECT id FROM samples ORDER BY id");
    std::vector<UInt32> ids;
    while (s.Step()) ids.push_back(static_cast<UInt32>(s.Int(0)));
    return ids;
}

std::vector<UInt32> XSampleDB::GetAllSamples(XVersion classVersion, UInt32 childType) const {
    Stmt s(*itsImpl, "SELECT id, version FROM samples WHERE attached = 1 AND (?1 = 0 OR child_type = ?1) ORDER BY id");
    s.Bind(1, childType);
    std::vector<UInt32> ids;
    while (s.Step())
        if (XVersion::FromWord(static_cast<UInt32>(s.Int(1))).IsA(classVersion)) ids.push_back(static_cast<UInt32>(s.Int(0)));
    return ids;
}

std::vector<UInt32> XSampleDB::GetChildren(UInt32 parent, UInt32 childType) const {
    Stmt s(*itsImpl, "SELECT id FROM samples WHERE parent = ?1 AND attached = 1 AND (?2 = 0 OR child_type = ?2) "
                     "ORDER BY position, id");
    s.Bind(1, parent).Bind(2, childType);
    std::vector<UInt32> ids;
    while (s.Step()) ids.push_back(static_cast<UInt32>(s.Int(0)));
    return ids;
}

UInt32 XSampleDB::GetSampleChild(UInt32 parent, const XString& name, UInt32 childType) const {
    Stmt s(*itsImpl, "SELECT id FROM samples WHERE parent = ?1 AND attached = 1 AND (?2 = 0 OR child_type = ?2) "
                     "AND name = ?3 ORDER BY position, id LIMIT 1");
    s.Bind(1, parent).Bind(2, childType).Bind(3, name);
    return s.Step() ? static_cast<UInt32>(s.Int(0)) : 0;
}

XString XSampleDB::CheckIntegrity() const {
    XString result;
    {
        Stmt s(*itsImpl, "PRAGMA integrity_check");
        while (s.Step()) {
            if (!result.empty()) result += "\n";
            result += s.Text(0);
        }
    }
    if (result != "ok" || !itsImpl->itsHasChunks) return result;
    // Every chunk list names stored chunks whose sizes add up to its form's.
    std::vector<std::string> faults;
    for (const char* sql : {"SELECT id, list FROM sample_chunks", "SELECT id, list FROM undo_chunks"}) {
        std::vector<std::pair<SInt64, std::vector<UInt8>>> lists;
        {
            Stmt s(*itsImpl, sql);
            while (s.Step()) lists.emplace_back(s.Int(0), s.Bytes(1));
        }
        for (const auto& [id, list] : lists) {
            UInt64 size = 0, total = 0;
            bool ok = false;
            for (SInt64 chunk : ListedChunks(list, size, ok)) {
                Stmt length(*itsImpl, "SELECT length(data) FROM chunks WHERE id = ?1");
                if (!length.Bind(1, chunk).Step()) {
                    ok = false;
                    break;
                }
                total += UInt64(length.Int(0));
            }
            if (!ok || total != size)
                faults.push_back(fmt::format("the chunk list of sample {} does not match its chunks", id));
        }
    }
    if (faults.empty()) return result;
    result.clear();
    for (const std::string& fault : faults) result += XString((result.empty() ? "" : "\n") + fault);
    return result;
}

UInt64 XSampleDB::GetParseCount() const { return itsImpl->itsParseCount; }

// ---------------------------------------------------------------------------
// Reading samples.

std::shared_ptr<const XDataSample> XSampleDB::GetSample(UInt32 id) const {
    Impl& impl = *itsImpl;
    auto it = impl.itsCache.find(id);
    if (it != impl.itsCache.end()) {
        impl.itsRecency.splice(impl.itsRecency.begin(), impl.itsRecency, it->second.place);
        const std::shared_ptr<Impl::Holder>& holder = it->second.holder;
        return std::shared_ptr<const XDataSample>(holder, holder->sample.get());
    }
    return impl.Remember(id, impl.Parse(id));
}

std::unique_ptr<XDataSample> XSampleDB::LoadWorkingCopy(UInt32 id) const {
    // The cache holds samples as stored; one no reader holds is handed over as it is.
    if (std::unique_ptr<XDataSample> cached = itsImpl->TakeCached(id)) return cached;
    return itsImpl->Parse(id);
}

// ---------------------------------------------------------------------------
// Changing the library.

namespace {
std::vector<UInt8> StreamForm(const XDataSample& sample) {
    // Room for the form as the sample estimates it: a large one is not copied as it grows.
    std::vector<UInt8> room;
    room.reserve(size_t(std::min<UInt64>(sample.GetStreamUsage() + 64, UInt64(1) << 32)));
    XMemoryStream stream(std::move(room));
    stream.WriteObject(sample, 0);
    return stream.TakeBuffer();
}
}  // namespace

void XSampleDB::CommitSample(UInt32 id, std::unique_ptr<XDataSample> sample) {
    if (!sample) throw XException(kErrBadArgument, "no sample to store");
    Impl& impl = *itsImpl;
    std::vector<UInt8> bytes = StreamForm(*sample);
    Transaction transaction(impl);
    if (!Exists(id)) throw NoSuchSample(id);
    impl.RecordEarlierState(id);
    {
        Stmt update(impl, "UPDATE samples SET version = ?2, name = ?3 WHERE id = ?1");
        update.Bind(1, id).Bind(2, sample->GetVersion().GetWord()).Bind(3, sample->GetName()).Run();
    }
    impl.StoreForm(id, bytes);
    sample->SetID(id);
    sample->ClearChangeFlags();
    impl.itsTouched.insert(id);
    impl.Remember(id, std::move(sample));
    impl.Announce<XMessageSampleChanged>(id);
    transaction.Commit();
}

UInt32 XSampleDB::AddSample(std::unique_ptr<XDataSample> sample, UInt32 parent, SInt32 position, UInt32 childType) {
    if (!sample) throw XException(kErrBadArgument, "no sample to add");
    Impl& impl = *itsImpl;
    if (parent != kRoot && !Exists(parent)) throw NoSuchSample(parent);
    std::vector<UInt8> bytes = StreamForm(*sample);
    Transaction transaction(impl);

    // Siblings keep their order by position value; inserting before one
    // moves it and every later sibling one place on.
    std::vector<std::pair<UInt32, SInt64>> siblings;
    {
        Stmt list(impl, "SELECT id, position FROM samples WHERE parent = ?1 AND attached = 1 ORDER BY position, id");
        list.Bind(1, parent);
        while (list.Step()) siblings.emplace_back(static_cast<UInt32>(list.Int(0)), list.Int(1));
    }
    SInt64 place = siblings.empty() ? 0 : siblings.back().second + 1;
    if (position >= 0 && static_cast<size_t>(position) < siblings.size()) {
        place = siblings[static_cast<size_t>(position)].second;
        for (size_t i = static_cast<size_t>(position); i < siblings.size(); ++i)
            impl.RecordEarlierState(siblings[i].first);
        Stmt shift(impl, "UPDATE samples SET position = position + 1 WHERE parent = ?1 AND attached = 1 AND "
                         "position >= ?2");
        shift.Bind(1, parent).Bind(2, place).Run();
    }
    UInt32 id;
    {
        Stmt insert(impl, "INSERT INTO samples(version, name, parent, position, child_type, attached, data) "
                          "VALUES(?1, ?2, ?3, ?4, ?5, 1, ?6)");
        insert.Bind(1, sample->GetVersion().GetWord()).Bind(2, sample->GetName()).Bind(3, parent);
        // A large form goes into chunks once the row has its ID.
        const bool inline_ = bytes.size() < kChunkedFrom;
        insert.Bind(4, place).Bind(5, childType).BindBytes(6, bytes.data(), inline_ ? bytes.size() : 0).Run();
        id = XNarrow<UInt32>(sqlite3_last_insert_rowid(impl.itsDB), "the new sample's ID");
        if (!inline_) impl.StoreForm(id, bytes);
    }
    impl.RecordAbsent(id);
    sample->SetID(id);
    sample->ClearChangeFlags();
    impl.itsTouched.insert(id);
    impl.Remember(id, std::move(sample));
    impl.Announce<XMessageSampleAttached>(id, parent);
    transaction.Commit();
    return id;
}

void XSampleDB::DetachSample(UInt32 id) {
    Impl& impl = *itsImpl;
    if (!IsAttached(id)) return;
    UInt32 parent = GetNormalParent(id);
    Transaction transaction(impl);
    impl.RecordEarlierState(id);
    Stmt detach(impl, "UPDATE samples SET attached = 0, parent = 0, position = 0 WHERE id = ?1");
    detach.Bind(1, id).Run();
    impl.Announce<XMessageSampleDetached>(id, parent);
    transaction.Commit();
}

void XSampleDB::DeleteSample(UInt32 id) {
    Impl& impl = *itsImpl;
    bool attached = IsAttached(id);
    UInt32 parent = GetNormalParent(id);
    Transaction transaction(impl);
    // UNION (not UNION ALL) ends the walk even if a damaged file links a cycle.
    std::vector<UInt32> subtree;
    {
        Stmt walk(impl, "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION SELECT s.id FROM samples s JOIN sub ON "
                        "s.parent = sub.id AND s.id <> sub.id) SELECT id FROM sub");
        walk.Bind(1, id);
        while (walk.Step()) subtree.push_back(static_cast<UInt32>(walk.Int(0)));
    }
    for (UInt32 member : subtree) {
        impl.RecordEarlierState(member);
        Stmt remove(impl, "DELETE FROM samples WHERE id = ?1");
        remove.Bind(1, member).Run();
        impl.DropChunkList(member);
        impl.itsTouched.insert(member);
        impl.Forget(member);
    }
    if (attached) impl.Announce<XMessageSampleDetached>(id, parent);
    transaction.Commit();
}

// ---------------------------------------------------------------------------
// Sample preferences.

std::optional<XString> XSampleDB::ReadSamplePref(UInt32 id, const XString& section, const XString& key) const {
    Stmt s(*itsImpl, "SELECT value FROM sample_prefs WHERE sample = ?1 AND section = ?2 AND key = ?3");
    s.Bind(1, id).Bind(2, section).Bind(3, key);
    if (!s.Step()) return std::nullopt;
    return s.Text(0);
}

std::vector<XSampleDB::SamplePref> XSampleDB::GetSamplePrefs(UInt32 id) const {
    Stmt s(*itsImpl, "SELECT section, key, value FROM sample_prefs WHERE sample = ?1 ORDER BY section, key");
    s.Bind(1, id);
    std::vector<SamplePref> prefs;
    while (s.Step()) prefs.push_back({s.Text(0), s.Text(1), s.Text(2)});
    return prefs;
}

void XSampleDB::WriteSamplePref(UInt32 id, const XString& section, const XString& key,
                                const std::optional<XString>& value) {
    Impl& impl = *itsImpl;
    if (!Exists(id)) throw NoSuchSample(id);
    Transaction transaction(impl);
    impl.RecordEarlierState(id);
    if (value) {
        Stmt write(impl, "INSERT OR REPLACE INTO sample_prefs(sample, section, key, value) VALUES(?1, ?2, ?3, ?4)");
        write.Bind(1, id).Bind(2, section).Bind(3, key).Bind(4, *value).Run();
    } else {
        Stmt remove(impl, "DELETE FROM sample_prefs WHERE sample = ?1 AND section = ?2 AND key = ?3");
        remove.Bind(1, id).Bind(2, section).Bind(3, key).Run();
    }
    transaction.Commit();
}

// ---------------------------------------------------------------------------
// Undo steps.

bool XSampleDB::IsInUndoStep() const { return itsImpl->itsUndoDepth > 0; }

void XSampleDB::BeginUndoStep(const XString& name) {
    Impl& impl = *itsImpl;
    impl.Begin();
    if (impl.itsUndoDepth++ > 0) return;
    try {
        Stmt step(impl, "INSERT INTO undo_steps(name) VALUES(?1)");
        step.Bind(1, name).Run();
        impl.itsUndoStep = sqlite3_last_insert_rowid(impl.itsDB);
        impl.itsEarlierForms.clear();
    } catch (...) {
        impl.itsUndoDepth = 0;
        impl.Rollback();
        throw;
    }
}

void XSampleDB::CommitUndoStep() {
    Impl& impl = *itsImpl;
    if (--impl.itsUndoDepth > 0) {
        impl.Commit();
        return;
    }
    SInt64 step = std::exchange(impl.itsUndoStep, 0);
    try {
        impl.CompactUndoRecords(step);
        Stmt empty(impl, "DELETE FROM undo_steps WHERE step = ?1 AND NOT EXISTS "
                         "(SELECT 1 FROM undo_samples WHERE step = ?1)");
        empty.Bind(1, step).Run();
        Stmt prune(impl, "DELETE FROM undo_steps WHERE step NOT IN "
                         "(SELECT step FROM undo_steps ORDER BY step DESC LIMIT ?1)");
        prune.Bind(1, kUndoStepsKept).Run();
        impl.itsChunksDropped |= impl.itsHasChunks && sqlite3_changes(impl.itsDB) > 0;
    } catch (...) {
        impl.Rollback();
        throw;
    }
    impl.Commit();
}

void XSampleDB::RollbackUndoStep() {
    Impl& impl = *itsImpl;
    if (--impl.itsUndoDepth == 0) impl.itsUndoStep = 0;
    impl.Rollback();
}

bool XSampleDB::CanUndo() const {
    Stmt s(*itsImpl, "SELECT 1 FROM undo_steps LIMIT 1");
    return s.Step();
}

XString XSampleDB::GetUndoName() const {
    Stmt s(*itsImpl, "SELECT name FROM undo_steps ORDER BY step DESC LIMIT 1");
    return s.Step() ? s.Text(0) : XString();
}

XString XSampleDB::Undo() {
    Impl& impl = *itsImpl;
    if (impl.itsDepth > 0) throw XException(kErrBadArgument, "undo while a change is still open");
    Transaction transaction(impl);
    SInt64 step;
    XString name;
    {
        Stmt last(impl, "SELECT step, name FROM undo_steps ORDER BY step DESC LIMIT 1");
        if (!last.Step()) throw XException(kErrNothingToUndo);
        step = last.Int(0);
        name = last.Text(1);
    }
    std::vector<std::pair<UInt32, bool>> records;
    {
        Stmt list(impl, "SELECT id, present FROM undo_samples WHERE step = ?1 ORDER BY id");
        list.Bind(1, step);
        while (list.Step()) records.emplace_back(static_cast<UInt32>(list.Int(0)), list.Int(1) != 0);
    }
    std::vector<UInt32> compact;
    {
        Stmt list(impl, "SELECT id FROM undo_samples WHERE step = ?1 AND present = 2");
        list.Bind(1, step);
        while (list.Step()) compact.push_back(static_cast<UInt32>(list.Int(0)));
    }
    // Compact records become full ones first, against the states the step left.
    for (UInt32 id : compact) impl.ExpandUndoRecord(step, id);
    struct Place {
        bool exists = false, attached = false;
        UInt32 parent = 0;
    };
    auto placeOf = [&](UInt32 id) {
        Place place;
        Stmt s(impl, "SELECT parent, attached FROM samples WHERE id = ?1");
        if (s.Bind(1, id).Step()) place = {true, s.Int(1) != 0, static_cast<UInt32>(s.Int(0))};
        return place;
    };
    for (auto [id, present] : records) {
        Place before = placeOf(id);
        if (!present) {
            Stmt remove(impl, "DELETE FROM samples WHERE id = ?1");
            remove.Bind(1, id).Run();
            impl.DropChunkList(id);
        } else {
            if (before.exists) {
                Stmt restore(impl, "UPDATE samples SET (version, name, parent, position, child_type, attached, data) = "
                                   "(SELECT version, name, parent, position, child_type, attached, data FROM "
                                   "undo_samples WHERE step = ?1 AND id = ?2) WHERE id = ?2");
                restore.Bind(1, step).Bind(2, id).Run();
            } else {
                Stmt restore(impl, "INSERT INTO samples(id, version, name, parent, position, child_type, attached, "
                                   "data) SELECT id, version, name, parent, position, child_type, attached, data "
                                   "FROM undo_samples WHERE step = ?1 AND id = ?2");
                restore.Bind(1, step).Bind(2, id).Run();
            }
            impl.DropChunkList(id);
            if (impl.itsHasChunks) {
                Stmt list(impl, "INSERT INTO sample_chunks(id, list) SELECT id, list FROM undo_chunks "
                                "WHERE step = ?1 AND id = ?2");
                list.Bind(1, step).Bind(2, id).Run();
            }
            Stmt clear(impl, "DELETE FROM sample_prefs WHERE sample = ?1");
            clear.Bind(1, id).Run();
            Stmt prefs(impl, "INSERT INTO sample_prefs(sample, section, key, value) SELECT sample, section, key, "
                             "value FROM undo_prefs WHERE step = ?1 AND sample = ?2");
            prefs.Bind(1, step).Bind(2, id).Run();
        }
        Place after = placeOf(id);
        impl.itsTouched.insert(id);
        impl.Forget(id);
        bool moved = before.parent != after.parent;
        if (before.attached && (!after.attached || moved))
            impl.Announce<XMessageSampleDetached>(id, before.parent);
        if (after.attached && (!before.attached || moved)) impl.Announce<XMessageSampleAttached>(id, after.parent);
        if (before.exists && after.exists) impl.Announce<XMessageSampleChanged>(id);
    }
    {
        Stmt drop(impl, "DELETE FROM undo_steps WHERE step = ?1");
        drop.Bind(1, step).Run();
        impl.itsChunksDropped |= impl.itsHasChunks;
    }
    transaction.Commit();
    return name;
}

UInt32 XSampleDB::GetSampleBeingRead() { return tSampleBeingRead; }
