#pragma once
// Copies the sample trees of other libraries into one library: every sample
// at the top of an input with everything beneath it (an image sample with
// its calibration, its "Measurement Sessions" folder, its sessions and their
// charts), each with its preferences, in the input's order. Samples get new
// IDs in the output; names, stored data and object IDs stay as they were.
// Each sample goes through its class's stored form, so any sample class this
// program knows is copied whole.
//
// With session joining, image samples of one image file (one from each
// input) become one image sample, and their sessions of one name become one
// session: the objects of every part in timepoint order, IDs renumbered from
// 1, counters past them; so sessions measured in timepoint ranges by separate
// jobs join into the session one job would have made.
//
// Inputs are checked whole before anything is written: a file that is not a
// library, a library of a newer version, a damaged file or a sample that does
// not read is refused with its path. The merge itself is one undo step.
#include <filesystem>
#include <memory>
#include <vector>

#include "XSampleDB.h"

class XDataSample;

class XLibraryMerger {
public:
    struct Result {
        UInt32 itsImageSamples = 0;  // top-level samples added to the output
        UInt32 itsSessions = 0;      // sessions added (a joined session counts once)
        UInt32 itsJoinedSessions = 0;
        UInt32 itsSamples = 0;       // every sample added
    };

    explicit XLibraryMerger(bool joinSessions);
    ~XLibraryMerger();

    // Opens and checks an input completely. XException naming the file when
    // it is refused.
    void AddInput(const std::filesystem::path& path);
    size_t GetInputCount() const { return itsInputs.size(); }

    // Copies every input into `output` as one undo step named "Merge Libraries".
    Result MergeInto(XSampleDB& output);

    // The session that joining gives for sessions of one name: rows of every
    // part ordered by timepoint (their "Timepoint" value, else the "(tN)" that
    // ends their name; parts keep their order within a timepoint), IDs from
    // 1, colours that followed the old ID following the new one, columns of
    // every part, and counters past the objects (and past the parts').
    // The module joins them (XException when no module is loaded).
    static std::unique_ptr<XDataSample> JoinSessions(const std::vector<const XDataSample*>& parts);

private:
    struct Input;
    struct ImageGroup;

    void CheckTree(const Input& input) const;
    UInt32 CopyTree(const Input& input, UInt32 id, XSampleDB& output, UInt32 parent, Result& result) const;
    void CopyPrefs(const XSampleDB& from, UInt32 id, XSampleDB& output, UInt32 to) const;
    void MergeGroup(const ImageGroup& group, XSampleDB& output, Result& result) const;

    bool itsJoinSessions;
    std::vector<std::unique_ptr<Input>> itsInputs;
};
