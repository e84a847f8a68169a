/*
 * Loads and caches the volumes of an image file, one per (timepoint, channel), under a byte budget
 * shared by the whole process. Each stack adds itself to a global set when built and removes
 * itself when destroyed. When a new volume would pass the limit, LoadBuffer drops its own unused
 * buffers and then asks every other live stack to do the same through DropUnused. AllocateVolume
 * adds to the shared byte count and its deleters subtract from it, so the count follows the
 * lifetimes of the buffers rather than the contents of the slots. OpenShared gives out one stack
 * per path, size and modification time.
 */
#include "XImageStack.h"

#include <chrono>
#include <cstdlib>
#include <fmt/format.h>
#include <atomic>
#include <map>
#include <set>
#include <unistd.h>
#include <new>
#include <sys/mman.h>

#include "XException.h"
#include "XTiffReader.h"

namespace {
std::atomic<UInt64> ourMemoryLimit{0};  // 0: the default
std::atomic<UInt64> ourHeldBytes{0};
// Every live stack, so that one short of memory can ask the others to drop what nobody uses.
std::mutex ourStacksMutex;
std::set<const XImageStack*> ourLiveStacks;
}  // namespace

XImageStack::XImageStack(XImageInfo info) : itsInfo(std::move(info)) {
    // One slot per volume: with 3 timepoints and 2 channels there are 6 slots, and t = 2, c = 2 is
    // slot (2 - 1) * 2 + 1 = 3.
    itsBuffers.resize(size_t(itsInfo.itsTimepointCount) * itsInfo.itsChannelCount);
    std::lock_guard lock(ourStacksMutex);
    ourLiveStacks.insert(this);
}

XImageStack::~XImageStack() {
    std::lock_guard lock(ourStacksMutex);
    ourLiveStacks.erase(this);
}

UInt64 XImageStack::GetMemoryLimit() {
    if (UInt64 limit = ourMemoryLimit.load()) return limit;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    // Dividing before multiplying keeps pages times page size from overflowing: 1,000,000 pages of
    // 4096 bytes give 750,000 * 4096 bytes. When sysconf gives no answer, the limit is 3 << 32
    // bytes.
    return pages > 0 && pageSize > 0 ? UInt64(pages) / 4 * 3 * UInt64(pageSize) : UInt64(3) << 32;
}

void XImageStack::SetMemoryLimit(UInt64 bytes) { ourMemoryLimit.store(bytes); }

UInt64 XImageStack::GetHeldBytes() { return ourHeldBytes.load(); }

void XImageStack::Release(UInt32 t) const {
    if (t < 1 || t > itsInfo.itsTimepointCount) return;
    std::lock_guard lock(itsMutex);
    for (UInt32 c = 0; c < itsInfo.itsChannelCount; ++c) itsBuffers[size_t(t - 1) * itsInfo.itsChannelCount + c].reset();
}

void XImageStack::DropUnused(bool wait) const {
    std::unique_lock lock(itsMutex, std::defer_lock);
    // LoadBuffer calls this on other stacks while it holds its own mutex and the stacks mutex.
    // Another stack may be inside LoadBuffer, holding its own mutex and waiting for the stacks
    // mutex, so waiting here could block both for good.
    if (wait) lock.lock();
    else if (!lock.try_lock()) return;
    // A use count of 1 means only the slot holds the buffer; views made by GetVolume share
    // ownership and keep their buffer.
    for (auto& slot : itsBuffers)
        if (slot && slot.use_count() == 1) slot.reset();
}

XImageStack::XImageStack(const std::filesystem::path& path) : XImageStack(XTiffReader::ReadInfo(path)) {}

std::shared_ptr<XImageStack> XImageStack::OpenShared(const std::filesystem::path& path) {
    struct Key {
        std::filesystem::path path;
        UInt64 size;
        std::filesystem::file_time_type modified;
        auto operator<=>(const Key&) const = default;
    };
    static std::mutex ourMutex;
    static std::map<Key, std::weak_ptr<XImageStack>> ourStacks;

    std::error_code ec;
    Key key;
    // A canonical path lets different spellings of one file share a key; size and modification
    // time make a rewritten file get a new stack.
    key.path = std::filesystem::weakly_canonical(path, ec);
    if (!ec) key.size = std::filesystem::file_size(key.path, ec);
    if (!ec) key.modified = std::filesystem::last_write_time(key.path, ec);
    if (ec) return std::make_shared<XImageStack>(path);  // reading reports what is wrong

    std::lock_guard lock(ourMutex);
    // Purging expired entries on every call keeps the map from growing with stacks that are gone.
    std::erase_if(ourStacks, [](const auto& entry) { return entry.second.expired(); });
    // For a new key, operator[] inserts an empty weak_ptr whose lock() gives null, and the lines
    // below fill it.
    if (auto stack = ourStacks[key].lock()) return stack;
    auto stack = std::make_shared<XImageStack>(key.path);
    ourStacks[key] = stack;
    return stack;
}

bool XImageStack::IsLoaded(UInt32 t, UInt32 c) const {
    if (t < 1 || t > itsInfo.itsTimepointCount || c < 1 || c > itsInfo.itsChannelCount) return false;
    std::lock_guard lock(itsMutex);
    return itsBuffers[size_t(t - 1) * itsInfo.itsChannelCount + (c - 1)] != nullptr;
}

namespace {
// Memory for a volume. Large volumes are asked to lie on 2 MB pages where the
// system offers them: measuring reads an object's short rows far apart in a
// large image, and on 4 KB pages nearly every row would miss the address
// translation cache.
std::shared_ptr<UInt8[]> AllocateVolume(UInt64 bytes) {
    // Counted while it lives: the deleters give the bytes back.
    ourHeldBytes += bytes;
#ifdef MADV_HUGEPAGE
    constexpr UInt64 kHugePage = UInt64(2) << 20;
    // Only volumes of at least 8 MB take this path. The size is rounded up to whole huge pages (9
    // MB becomes 10 MB), while the held count records the unrounded size.
    if (bytes >= 4 * kHugePage) {
        const UInt64 rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        void* memory = std::aligned_alloc(size_t(kHugePage), size_t(rounded));
        if (!memory) {
            ourHeldBytes -= bytes;
            throw std::bad_alloc();
        }
        madvise(memory, size_t(rounded), MADV_HUGEPAGE);  // a hint: without it the pages are small
        return std::shared_ptr<UInt8[]>(static_cast<UInt8*>(memory), [bytes](UInt8* p) {
            std::free(p);
            ourHeldBytes -= bytes;
        });
    }
#endif
    try {
        return std::shared_ptr<UInt8[]>(std::make_unique_for_overwrite<UInt8[]>(bytes).release(), [bytes](UInt8* p) {
            delete[] p;
            ourHeldBytes -= bytes;
        });
    } catch (...) {
        ourHeldBytes -= bytes;
        throw;
    }
}
}  // namespace

std::shared_ptr<const UInt8[]> XImageStack::LoadBuffer(UInt32 t, UInt32 c) const {
    // The mutex is held through the whole read, so two threads asking for the same volume read it
    // only once.
    std::lock_guard lock(itsMutex);
    auto& slot = itsBuffers[size_t(t - 1) * itsInfo.itsChannelCount + (c - 1)];
    if (slot) return slot;
    const UInt64 bytes = itsInfo.GetVolumeBytes(), limit = GetMemoryLimit();
    // For example, with a limit of 12 GiB, 11.5 GiB held and a 1 GiB volume, unused volumes are
    // dropped first.
    if (ourHeldBytes.load() + bytes > limit) {
        // Volumes nobody uses any more go first, this stack's and the others'.
        for (auto& own : itsBuffers)
            if (own && own.use_count() == 1) own.reset();
        std::lock_guard stacks(ourStacksMutex);
        for (const XImageStack* other : ourLiveStacks)
            if (other != this) other->DropUnused(false);
    }
    // The count is read again because the drops above, and other threads, have changed it.
    if (const UInt64 held = ourHeldBytes.load(); held + bytes > limit)
        throw XException(kErrImageFile,
                         XString::FromUTF8(fmt::format("{}: a volume of {} bytes does not fit the memory limit of {} "
                                                       "bytes with the {} bytes of image data in use",
                                                       itsInfo.itsPath.string(), bytes, limit, held)));
    std::shared_ptr<UInt8[]> buffer;
    try {
        buffer = AllocateVolume(itsInfo.GetVolumeBytes());
    } catch (const std::bad_alloc&) {
        throw XException(kErrImageFile, XString::FromUTF8(fmt::format("{}: not enough memory for a volume of {} bytes",
                                                            itsInfo.itsPath.string(), itsInfo.GetVolumeBytes())));
    }
    XTiffReader::ReadVolume(itsInfo, t - 1, c - 1, buffer.get());
    // Stored as const, so no view can write to the shared voxels.
    slot = std::shared_ptr<const UInt8[]>(std::move(buffer));
    return slot;
}

std::unique_ptr<XVolume> XImageStack::GetVolume(UInt32 t, UInt32 c) const {
    if (t < 1 || t > itsInfo.itsTimepointCount || c < 1 || c > itsInfo.itsChannelCount) return nullptr;
    std::shared_ptr<const UInt8[]> buffer = LoadBuffer(t, c);
    const UInt8* base = buffer.get();
    const ptrdiff_t row = ptrdiff_t(itsInfo.GetRowBytes()), plane = ptrdiff_t(itsInfo.GetPlaneBytes());
    // The aliasing shared_ptr shares the buffer's ownership while pointing at its base, so the
    // view keeps the volume alive even after Release empties the slot.
    return std::make_unique<XVolume>(itsInfo.GetBounds(), itsInfo.itsVoxelType, itsInfo.itsComponentCount,
                                     std::shared_ptr<const void>(buffer, base), base, row, plane,
                                     itsInfo.itsComponentNames);
}
