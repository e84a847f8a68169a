/*
 * Copies the top-level samples of checked input libraries into one output library and, with
 * joining on, merges image samples of one image file into a single image whose sessions folders
 * are combined. AddInput opens each input, checks its integrity, walks its whole tree with
 * CheckTree and closes it again; only inputs that pass are kept. MergeInto first scans every
 * input's top level into an ordered list of entries, each one sample or one ImageGroup, then
 * writes each entry through CopyTree or MergeGroup. Both recurse through CopyTree and copy
 * preferences with CopyPrefs. Inputs open on demand through Input::Open and are closed after each
 * scan and after each entry.
 */
#include "XLibraryMerger.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <map>
#include <set>
#include <string_view>

#include "XDataFolder.h"
#include "XException.h"
#include "XImageSample.h"
#include "XMeasurementSessionsProtocol.h"
#include "XModuleServices.h"
#include "XProgress.h"
#include "XUndoSample.h"

// An input, opened while it is read: a merge of a thousand jobs' libraries
// must not hold a thousand files (and their journals) open at once.
struct XLibraryMerger::Input {
    std::filesystem::path itsPath;
    // Null while the input is closed; mutable so that a const Input, and with it the const merge
    // methods, can open and close it on demand.
    mutable std::unique_ptr<XSampleDB> itsDB;

    // Opens the library in kReadLibrary mode on first use and returns that same database on every
    // call until Close.
    const XSampleDB& Open() const {
        if (!itsDB) itsDB = std::make_unique<XSampleDB>(itsPath, XOpenMode::kReadLibrary);
        return *itsDB;
    }
    void Close() const { itsDB.reset(); }
};

// Image samples of one image file, at most one from each input; the first
// member is the one kept.
struct XLibraryMerger::ImageGroup {
    // Pairs of input and sample ID in the order the inputs were scanned, so the front pair comes
    // from the earliest input.
    std::vector<std::pair<const Input*, UInt32>> itsMembers;
};

namespace {

constexpr UInt32 kProgressKind = 3;
constexpr UInt32 kProgressDelayMs = 2000;

// An input's failure, naming the file, with the reason the library gave.
XException Refused(const std::filesystem::path& path, const XException& reason) {
    // Keeps the library's error number, so callers can still tell the kind of failure, and puts
    // the path first in the text; an empty detail reads as "no detail".
    return XException(reason.GetErrorNumber(),
                      XString::FromUTF8(fmt::format("{} is refused ({})", path.string(),
                                                    reason.GetDetail().empty() ? std::string("no detail")
                                                                                : reason.GetDetail().ToUTF8())));
}

// A sample counts as a session when its stored version has the class of the protocol's session
// version, whatever the rest of that version holds.
bool IsSession(const XSampleDB& db, UInt32 id) {
    return db.GetSampleVersion(id).GetClass() == XMeasurementSessionsProtocol::kSessionVersion.GetClass();
}

// The derived child of an image that has the measurement sessions name; callers treat a result of
// 0 as no folder.
UInt32 SessionsFolderOf(const XSampleDB& db, UInt32 image) {
    return db.GetSampleChild(image, XString(XDataFolder::kMeasurementSessionsName), XSampleDB::kChildTypeDerived);
}

}  // namespace

XLibraryMerger::XLibraryMerger(bool joinSessions) : itsJoinSessions(joinSessions) {}
XLibraryMerger::~XLibraryMerger() = default;

// The input is kept only after both checks pass. On any XException the unique_ptr is dropped along
// with its open database, and the error is rethrown through Refused. Closing the input after the
// checks leaves no input open between AddInput and MergeInto.
void XLibraryMerger::AddInput(const std::filesystem::path& path) {
    auto input = std::make_unique<Input>();
    input->itsPath = path;
    try {
        const XString integrity = input->Open().CheckIntegrity();
        // Any integrity text other than exactly "ok" counts as damage, and that text becomes the
        // error's detail.
        if (integrity != "ok") throw XException(kErrStreamCorrupt, integrity);
        CheckTree(*input);
    } catch (const XException& e) {
        throw Refused(path, e);
    }
    input->Close();
    itsInputs.push_back(std::move(input));
}

// Every attached sample reads back from its stored form and sits in a tree.
void XLibraryMerger::CheckTree(const Input& input) const {
    // Depth-first walk from the root with a pending stack, so a deep tree does not grow the call
    // stack; each sample is loaded once to prove that it reads.
    const XSampleDB& db = input.Open();
    std::set<UInt32> seen;
    std::vector<UInt32> pending = db.GetChildren(XSampleDB::kRoot);
    while (!pending.empty()) {
        const UInt32 id = pending.back();
        pending.pop_back();
        // An ID reached a second time stops the check, so the walk ends even when the tree loops
        // back on itself.
        if (!seen.insert(id).second)
            throw XException(kErrStreamCorrupt, XString(fmt::format("sample {} is its own ancestor", id)));
        try {
            db.LoadWorkingCopy(id);
        } catch (const XException& e) {
            // Rewraps the error with the sample ID but keeps its error number.
            throw XException(e.GetErrorNumber(), XString::FromUTF8(fmt::format(
                                                     "sample {} does not read: {}", id, e.GetText().ToUTF8())));
        }
        for (UInt32 child : db.GetChildren(id)) pending.push_back(child);
    }
}

// Only preferences the target lacks are written. When several samples feed one target (a joined
// session, a shared sessions folder), the first sample's value for each section and key wins.
void XLibraryMerger::CopyPrefs(const XSampleDB& from, UInt32 id, XSampleDB& output, UInt32 to) const {
    for (const XSampleDB::SamplePref& pref : from.GetSamplePrefs(id))
        if (!output.ReadSamplePref(to, pref.itsSection, pref.itsKey))
            output.WriteSamplePref(to, pref.itsSection, pref.itsKey, pref.itsValue);
}

// Adds the sample under parent with its original child type, counts it (and counts it again as a
// session when it is one), then recurses into its children in order. Returns the sample's new ID
// in the output.
UInt32 XLibraryMerger::CopyTree(const Input& input, UInt32 id, XSampleDB& output, UInt32 parent,
                                Result& result) const {
    const XSampleDB& db = input.Open();
    const UInt32 copy = output.AddSample(db.LoadWorkingCopy(id), parent, -1, db.GetChildType(id));
    ++result.itsSamples;
    if (IsSession(db, id)) ++result.itsSessions;
    CopyPrefs(db, id, output, copy);
    for (UInt32 child : db.GetChildren(id)) CopyTree(input, child, output, copy, result);
    return copy;
}

std::unique_ptr<XDataSample> XLibraryMerger::JoinSessions(const std::vector<const XDataSample*>& parts) {
    return XModuleServices::Get<XMeasurementSessionsProtocol>("the measurement sessions").JoinSessions(parts);
}

void XLibraryMerger::MergeGroup(const ImageGroup& group, XSampleDB& output, Result& result) const {
    // The first member supplies the image sample and its preferences; the image samples of later
    // members are never copied, only their children.
    const auto& [firstInput, firstImage] = group.itsMembers.front();
    const XSampleDB& firstDB = firstInput->Open();
    const UInt32 image = output.AddSample(firstDB.LoadWorkingCopy(firstImage), XSampleDB::kRoot, -1,
                                          firstDB.GetChildType(firstImage));
    ++result.itsSamples;
    CopyPrefs(firstDB, firstImage, output, image);

    // Children other than the sessions folder: every member's, except one of
    // the same class and name as one already copied (the calibration, say).
    std::set<std::pair<UInt32, XString>> copied;
    for (const auto& [input, id] : group.itsMembers) {
        const XSampleDB& db = input->Open();
        const UInt32 folder = SessionsFolderOf(db, id);
        for (UInt32 child : db.GetChildren(id)) {
            if (child == folder) continue;
            // The key is the version's word plus the sample name, so if two members each hold a
            // calibration of the same name, only the earliest member's copy is added.
            if (!copied.insert({db.GetSampleVersion(child).GetWord(), db.GetSampleName(child)}).second) continue;
            CopyTree(*input, child, output, image, result);
        }
    }

    // The sessions folders' contents: sessions of one name, the first of
    // each member, become one session where the first of them stood.
    UInt32 folder = 0;
    // Maps each session name to the first session of that name from each member that has one, in
    // member order. A second session of one name in the same member is not a part and is later
    // copied as it stands.
    std::map<XString, std::vector<std::pair<const Input*, UInt32>>> parts;
    for (const auto& [input, id] : group.itsMembers) {
        const XSampleDB& db = input->Open();
        const UInt32 source = SessionsFolderOf(db, id);
        if (!source) continue;
        // The output folder is created from the first member that has one; later members' folders
        // add only their preferences and contents.
        if (!folder) {
            folder = output.AddSample(db.LoadWorkingCopy(source), image, -1, db.GetChildType(source));
            ++result.itsSamples;
        }
        CopyPrefs(db, source, output, folder);
        std::set<XString> named;
        for (UInt32 child : db.GetChildren(source))
            if (IsSession(db, child) && named.insert(db.GetSampleName(child)).second)
                parts[db.GetSampleName(child)].emplace_back(input, child);
    }
    // Second pass over every member's folder children. Anything not collected as a part, or a name
    // with only one part, is copied unchanged. A name with several parts is joined the first time
    // any of its parts is met and skipped after that through done. Example: members A and B each
    // holding session "S" give one joined session.
    std::set<XString> done;
    for (const auto& [input, id] : group.itsMembers) {
        const XSampleDB& db = input->Open();
        const UInt32 source = SessionsFolderOf(db, id);
        if (!source) continue;
        for (UInt32 child : db.GetChildren(source)) {
            const XString name = db.GetSampleName(child);
            const auto found = parts.find(name);
            const bool isPart = IsSession(db, child) && found != parts.end() &&
                                std::find(found->second.begin(), found->second.end(),
                                          std::make_pair(input, child)) != found->second.end();
            if (!isPart || found->second.size() == 1) {
                CopyTree(*input, child, output, folder, result);
                continue;
            }
            if (!done.insert(name).second) continue;
            // loaded owns the working copies while sessions holds borrowed pointers into them, so
            // loaded must stay alive until JoinSessions returns.
            std::vector<std::unique_ptr<XDataSample>> loaded;
            std::vector<const XDataSample*> sessions;
            for (const auto& [partInput, partID] : found->second) {
                loaded.push_back(partInput->Open().LoadWorkingCopy(partID));
                sessions.push_back(loaded.back().get());
            }
            // The joined session takes the child type of the part met first. It then receives the
            // preferences of every part, the first part's value winning, and the children of every
            // part in part order.
            const UInt32 joined = output.AddSample(JoinSessions(sessions), folder, -1, db.GetChildType(child));
            ++result.itsSamples;
            ++result.itsSessions;
            ++result.itsJoinedSessions;
            for (const auto& [partInput, partID] : found->second) {
                CopyPrefs(partInput->Open(), partID, output, joined);
                for (UInt32 grandchild : partInput->Open().GetChildren(partID))
                    CopyTree(*partInput, grandchild, output, joined, result);
            }
        }
    }
}

// All grouping is decided before anything is written, so progress knows its total and entries keep
// input order. The writing is one undo step, committed only after the last entry.
XLibraryMerger::Result XLibraryMerger::MergeInto(XSampleDB& output) {
    Result result;
    XUndoSample undo("Merge Libraries", &output);
    // What goes to the top of the output, in order: a sample copied as it
    // is, or a group of image samples of one file.
    struct Entry {
        const Input* itsInput = nullptr;
        UInt32 itsID = 0;
        size_t itsGroup = 0;
    };
    std::vector<Entry> entries;
    std::vector<ImageGroup> groups;
    std::map<std::string, std::vector<size_t>> groupsOfFile;
    for (const auto& input : itsInputs) {
        const XSampleDB& db = input->Open();
        for (UInt32 id : db.GetChildren(XSampleDB::kRoot)) {
            // Without joining, no sample is loaded, the cast sees null and every top-level sample
            // becomes a plain entry. With joining, each top-level sample is loaded here just to
            // test whether it is an image sample.
            const std::unique_ptr<XDataSample> sample = itsJoinSessions ? db.LoadWorkingCopy(id) : nullptr;
            const auto* imageSample = dynamic_cast<const XImageSample*>(sample.get());
            if (!imageSample) {
                entries.push_back({input.get(), id, 0});
                continue;
            }
            // The first group of the file without a member from this input.
            std::vector<size_t>& candidates = groupsOfFile[imageSample->GetImagePath().lexically_normal().string()];
            const auto open = std::find_if(candidates.begin(), candidates.end(), [&](size_t g) {
                for (const auto& member : groups[g].itsMembers)
                    if (member.first == input.get()) return false;
                return true;
            });
            if (open != candidates.end()) {
                groups[*open].itsMembers.emplace_back(input.get(), id);
                continue;
            }
            candidates.push_back(groups.size());
            groups.push_back({{{input.get(), id}}});
            // Only a group's first sample creates an entry, so the group is written once, at the
            // place of its first member.
            entries.push_back({nullptr, 0, groups.size() - 1});
        }
        // Closed after its scan, so scanning the inputs keeps at most one of them open at a time.
        input->Close();
    }
    XProgress progress(UInt32(entries.size()), kProgressKind, kProgressDelayMs, false);
    progress.SetMessage("Merging libraries");
    for (const Entry& entry : entries) {
        if (entry.itsInput)
            CopyTree(*entry.itsInput, entry.itsID, output, XSampleDB::kRoot, result);
        else
            MergeGroup(groups[entry.itsGroup], output, result);
        // Counts each entry once, a merged group included.
        ++result.itsImageSamples;
        progress.Increment();
        // Closing every input after each entry limits the open files to the inputs that one entry
        // touched.
        for (const auto& input : itsInputs) input->Close();
    }
    undo.Commit();
    return result;
}
