#pragma once
// The voxels of an image file, loaded once and shared. Each (timepoint,
// channel) volume is read the first time it is asked for into one contiguous
// immutable buffer; every later request gets a view of the same buffer, and
// the buffer lives as long as any view of it. Stacks opened with OpenShared
// are shared by everyone reading the same unchanged file.
//
// The volumes held by all stacks together stay within a memory limit: a
// volume that would pass it first makes every stack drop the volumes nobody
// else is using, and is refused (XException(kErrImageFile)) if that is not
// enough. Users walking the timepoints release each one when done with it.
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "XImageInfo.h"

class XImageStack {
public:
    explicit XImageStack(XImageInfo info);
    // Reads the file's metadata (XTiffReader::ReadInfo).
    explicit XImageStack(const std::filesystem::path& path);
    // The stack of a file, shared with every other user of the same file while
    // it is unchanged (same size and modification time).
    static std::shared_ptr<XImageStack> OpenShared(const std::filesystem::path& path);

    const XImageInfo& GetInfo() const { return itsInfo; }
    X3DRect GetBounds() const { return itsInfo.GetBounds(); }

    // A view of the volume of timepoint t and channel c (both from 1), or null
    // outside the image. Reads the volume the first time; XException when the
    // file cannot be read.
    std::unique_ptr<XVolume> GetVolume(UInt32 t, UInt32 c) const;
    // Whether that volume has been read.
    bool IsLoaded(UInt32 t, UInt32 c) const;
    // Drops the stack's hold on every channel's volume of timepoint t; views
    // still in use keep theirs, and a later request reads the volume again.
    void Release(UInt32 t) const;

    // The limit on the bytes of the volumes held by all stacks together
    // (default: three quarters of the physical memory), and those bytes now.
    static UInt64 GetMemoryLimit();
    static void SetMemoryLimit(UInt64 bytes);
    static UInt64 GetHeldBytes();

    ~XImageStack();
    XImageStack(const XImageStack&) = delete;
    XImageStack& operator=(const XImageStack&) = delete;

private:
    std::shared_ptr<const UInt8[]> LoadBuffer(UInt32 t, UInt32 c) const;
    // Drops the volumes only this stack holds (not waiting for a stack in use).
    void DropUnused(bool wait) const;

    XImageInfo itsInfo;
    mutable std::mutex itsMutex;
    mutable std::vector<std::shared_ptr<const UInt8[]>> itsBuffers;  // by (t - 1) * channels + (c - 1)
};
