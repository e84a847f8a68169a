/*
 * These tests check the sample library through the default XSampleDB. They cover reopening a file
 * with its tree, refusing files that are not libraries, child order by position and child type,
 * detaching and deleting subtrees, and IDs that are never reused. They also cover read and mutable
 * accessors with their cache and parse count, damaged or unknown stored forms, per-sample
 * preferences, calibration children, the sessions folder, and a refused 32-bit ID overflow. Many
 * checks reopen the library so that values must come from the file and not the cache.
 * XTestClaimingSample writes a count it may not honour, so reading it back tests the stream's
 * bounds checks.
 */
#include <fstream>
#include <sqlite3.h>
#include <sstream>

#include "ErrorOf.h"
#include "LibraryFixture.h"
#include "XClassRegistry.h"
#include "XDBFindChild.h"
#include "XDBGetMutableSample.h"
#include "XDataFolder.h"
#include "XDatabaseErrors.h"
#include "XException.h"
#include "XGetCalibrationTool.h"
#include "XSamplePrefsSaver.h"

namespace {

// The whole file is read as bytes, so a refused file can be compared before and after the attempt.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A sample whose stored form claims `itsClaimed` items it does not hold:
// reading it back must fail cleanly (the stored form is untrusted).
class XTestClaimingSample : public XDataSample {
public:
    static constexpr XVersion kVersion{9901, 0};
    XVersion GetVersion() const override { return kVersion; }
    // The claimed count is written as given, but at most two doubles follow it, so any claim above
    // two is a lie the reader must catch.
    void WriteStream2(XStream& stream, UInt32 options) const override {
        XDataSample::WriteStream2(stream, options);
        stream.WriteVersion(kVersion);
        stream.Write32(itsClaimed);
        for (UInt32 i = 0; i < itsClaimed && i < 2; ++i) stream.WriteFloat64S(1.0);
    }
    void ReadStream2(XStream& stream, UInt32 options) override {
        XDataSample::ReadStream2(stream, options);
        ReadCheckedClassVersion(stream, kVersion, 0);
        // ReadCount(8) checks count × 8 bytes against what remains before the resize. The
        // 100000000-item claim therefore fails as kErrStreamCorrupt instead of allocating.
        itsItems.resize(stream.ReadCount(8));
        for (double& item : itsItems) item = stream.ReadFloat64S();
    }
    UInt32 itsClaimed = 0;
    std::vector<double> itsItems;
};

// A sample class that is never registered: its stored form names an unknown class.
class XTestUnregisteredSample : public XDataSample {
public:
    // Class 9902 is never registered, so reading this sample back fails with kErrWrongClass.
    XVersion GetVersion() const override { return XVersion(9902, 0); }
};

void RegisterClaimingSample() {
    // Unlike the reader for TestThing, this reader calls ReadStream2 directly, with no
    // PreReadStream step.
    XClassRegistry::Get().RegisterClassA(
        XTestClaimingSample::kVersion, XDataSample::kVersion, nullptr,
        [](XStream& stream, XVersion, UInt32 options) -> std::unique_ptr<XStorable> {
            auto sample = std::make_unique<XTestClaimingSample>();
            sample->ReadStream2(stream, options);
            return sample;
        },
        nullptr, "XTestClaimingSample");
}

}  // namespace

TEST_F(LibraryTest, ReopensWithItsTreeAndRefusesFilesThatAreNotLibraries) {
    UInt32 image = AddFloat("image", 1.0);
    UInt32 folder = DB().AddSample(std::make_unique<XDataFolder>("Measurement Sessions"), image, -1,
                                   XSampleDB::kChildTypeDerived);
    XSampleDB::CloseDefault();
    // With no default library open, GetDB throws kErrNoLibraryOpen.
    EXPECT_EQ(ErrorOf([] { XSampleDB::GetDB(); }), kErrNoLibraryOpen);

    XSampleDB::OpenDefault(itsPath, XOpenMode::kOpenExisting);
    EXPECT_EQ(DB().GetChildren(image), std::vector<UInt32>{folder});
    EXPECT_EQ(DB().GetSampleVersion(folder), XDataFolder::kVersion);
    EXPECT_EQ(DB().GetSampleName(folder), "Measurement Sessions");
    EXPECT_EQ(DB().CheckIntegrity(), "ok");

    // Text, a truncated library and a folder are refused without being changed.
    auto text = itsDir / "notes.txt";
    std::ofstream(text) << "these are not samples, just some words long enough to look like a header";
    auto truncated = itsDir / "truncated.lmlib";
    // Only the first 100 bytes of the real library are kept.
    std::ofstream(truncated, std::ios::binary) << ReadFile(itsPath).substr(0, 100);
    for (const auto& path : {text, truncated}) {
        std::string before = ReadFile(path);
        // The default mode, which creates missing files, still refuses an existing non-library and
        // leaves its bytes unchanged.
        EXPECT_EQ(ErrorOf([&] { XSampleDB library(path); }), kErrNotALibrary) << path;
        EXPECT_EQ(ReadFile(path), before) << path;
    }
    EXPECT_EQ(ErrorOf([&] { XSampleDB library(itsDir); }), kErrNotALibrary);
    // kOpenExisting on a missing path fails with kErrFile and creates nothing.
    EXPECT_EQ(ErrorOf([&] { XSampleDB library(itsDir / "absent.lmlib", XOpenMode::kOpenExisting); }), kErrFile);
    EXPECT_FALSE(std::filesystem::exists(itsDir / "absent.lmlib"));
    // A refused file does not close the library that was open.
    EXPECT_EQ(ErrorOf([&] { XSampleDB::OpenDefault(text); }), kErrNotALibrary);
    EXPECT_EQ(DB().GetPath(), itsPath);
}

TEST_F(LibraryTest, SiblingsKeepTheirOrderWhenInsertedDetachedAndDeleted) {
    UInt32 parent = AddFloat("parent", 0);
    UInt32 b = AddFloat("b", 0, parent);
    UInt32 d = AddFloat("d", 0, parent, -1);
    AddFloat("a", 0, parent, 0);
    AddFloat("c", 0, parent, 2);
    // b and d were appended, a went to position 0, and c to position 2 after a and b, so the order
    // reads a, b, c, d, e.
    AddFloat("e", 0, parent, 99);  // past the end appends
    EXPECT_EQ(NamesOf(DB().GetChildren(parent)), (std::vector<XString>{"a", "b", "c", "d", "e"}));
    // Position 1 counts across child types, so the derived folder s lands between a and b in the
    // full list. Filtering by kChildTypeDerived gives only s.
    UInt32 session = DB().AddSample(std::make_unique<XDataFolder>("s"), parent, 1, XSampleDB::kChildTypeDerived);
    EXPECT_EQ(DB().GetChildren(parent, XSampleDB::kChildTypeDerived), std::vector<UInt32>{session});
    EXPECT_EQ(NamesOf(DB().GetChildren(parent)), (std::vector<XString>{"a", "s", "b", "c", "d", "e"}));
    EXPECT_EQ(DB().GetSampleChild(parent, "d", 0), d);
    // The third argument filters by child type. d is found with 0 but not with kChildTypeDerived.
    EXPECT_EQ(DB().GetSampleChild(parent, "d", XSampleDB::kChildTypeDerived), 0u);
    EXPECT_EQ(DB().GetSampleChild(parent, "zz", 0), 0u);
    EXPECT_EQ(XDBFindChild<XDataFolder>(parent, "s"), session);
    // XDBFindChild also filters by class through IsA.
    EXPECT_EQ(XDBFindChild<XDataFolder>(parent, "b"), 0u);  // a number, not a folder
    EXPECT_EQ(XDBFindChild<XDataSample>(parent, "b"), b);   // every sample IsA sample
    EXPECT_EQ(DB().GetNormalParent(b), parent);
    EXPECT_EQ(DB().GetNormalParent(parent), 0u);

    UInt32 grandchild = AddFloat("g", 0, b);
    // Detaching takes b out of its parent but keeps b and its own subtree.
    DB().DetachSample(b);
    EXPECT_TRUE(DB().Exists(b));
    EXPECT_FALSE(DB().IsAttached(b));
    EXPECT_EQ(DB().GetNormalParent(b), 0u);
    EXPECT_EQ(NamesOf(DB().GetChildren(parent)), (std::vector<XString>{"a", "s", "c", "d", "e"}));
    // GetChildren(0) lists the top-level samples, and a detached sample is not among them.
    EXPECT_EQ(DB().GetChildren(0), std::vector<UInt32>{parent});  // detached samples are in no folder
    EXPECT_EQ(DB().GetNormalParent(grandchild), b);

    // Deleting b also deletes g below it.
    DB().DeleteSample(b);
    EXPECT_FALSE(DB().Exists(b));
    EXPECT_FALSE(DB().Exists(grandchild));
    // There were eight samples: parent, a to e, s and g. Removing b and g leaves six.
    EXPECT_EQ(DB().GetAllSamples().size(), 6u);
    EXPECT_EQ(ErrorOf([&] { DB().DeleteSample(b); }), kErrNoSuchSample);
    EXPECT_EQ(ErrorOf([&] { AddFloat("orphan", 0, b); }), kErrNoSuchSample);
    EXPECT_EQ(ErrorOf([&] { DB().GetSampleName(b); }), kErrNoSuchSample);

    // IDs are never given twice, so a stored reference cannot name a newcomer.
    UInt32 newcomer = AddFloat("new", 0);
    EXPECT_GT(newcomer, grandchild);
}

TEST_F(LibraryTest, ReadAccessorChecksClassAndReadsFromTheCache) {
    UInt32 number = AddFloat("n", 2.5);
    UInt32 folder = DB().AddSample(std::make_unique<XDataFolder>("f"), 0, -1, 1);
    XSampleDB::OpenDefault(itsPath);  // a fresh connection: nothing cached
    // The count is taken after the reopen, so it starts from an empty cache.
    UInt64 parses = DB().GetParseCount();
    {
        XDBGetSample<XDataFloat> first(number);
        XDBGetSample<XDataFloat> second(number);
        // Both accessors get the same cached object.
        EXPECT_EQ(first.Get(), second.Get());
        EXPECT_EQ(first->GetValue(), 2.5);
        EXPECT_EQ((*second).GetID(), number);
        XDBGetSample<> base(number);
        EXPECT_EQ(base->GetName(), "n");
    }
    // Two typed accessors and one base accessor on the same ID caused a single parse.
    EXPECT_EQ(DB().GetParseCount(), parses + 1);

    // Both kinds of accessor check the stored class against the template argument before handing
    // the sample out.
    EXPECT_EQ(ErrorOf([&] { XDBGetSample<XDataFloat> wrong(folder); }), kErrWrongSampleClass);
    EXPECT_EQ(ErrorOf([&] { XDBGetMutableSample<XDataFloat> wrong(folder); }), kErrWrongSampleClass);
    EXPECT_EQ(ErrorOf([&] { XDBGetSample<XDataFloat> missing(999); }), kErrNoSuchSample);
    EXPECT_EQ(ErrorOf([&] { XDBGetMutableSample<XDataFloat> missing(999); }), kErrNoSuchSample);
    try {
        XDBGetSample<XDataFloat> missing(999);
    } catch (const XException& e) {
        // The text gives the error's meaning followed by the sample number.
        EXPECT_EQ(e.GetText(), "there is no such sample: sample 999");
    }
}

TEST_F(LibraryTest, MutableAccessorCommitsOrLeavesTheSampleAlone) {
    UInt32 number = AddFloat("n", 1.0);
    {
        XDBGetMutableSample<XDataFloat> changing(number);
        changing->SetValue(7.0);
        changing->SetName("renamed");
        EXPECT_EQ(ValueOf(number), 1.0);  // a private copy until committed
    }
    // The accessor was destroyed without Commit, so the value and the name are unchanged.
    EXPECT_EQ(ValueOf(number), 1.0);
    EXPECT_EQ(DB().GetSampleName(number), "n");

    UInt64 parses;
    {
        XDBGetMutableSample<XDataFloat> changing(number);
        changing->SetValue(7.0);
        changing->SetName("renamed");
        // Commit writes the copy and puts it into the cache, which is why reading it back below
        // causes no parse.
        changing.Commit();
        parses = DB().GetParseCount();
        EXPECT_EQ(ValueOf(number), 7.0);
        EXPECT_EQ(DB().GetParseCount(), parses);  // the committed sample went into the cache
        changing->SetValue(8.0);                  // used again: a fresh copy
        EXPECT_EQ(ValueOf(number), 7.0);
        changing.Commit();
    }
    EXPECT_EQ(ValueOf(number), 8.0);
    EXPECT_EQ(DB().GetSampleName(number), "renamed");
    // The reopen shows that 8.0 reached the file and not just the cache.
    XSampleDB::OpenDefault(itsPath);
    EXPECT_EQ(ValueOf(number), 8.0);

    XDBGetMutableSample<XDataFloat> late(number);
    DB().DeleteSample(number);
    late->SetValue(9.0);
    // The sample was deleted after the accessor was made, so Commit fails with kErrNoSuchSample
    // and does not bring the sample back.
    EXPECT_EQ(ErrorOf([&] { late.Commit(); }), kErrNoSuchSample);
    EXPECT_FALSE(DB().Exists(number));
}

TEST_F(LibraryTest, DamagedStoredFormsFailCleanlyAndChangeNothing) {
    RegisterClaimingSample();
    auto honest = std::make_unique<XTestClaimingSample>();
    honest->itsClaimed = 2;
    // This sample claims two items and writes two, so it reads back whole.
    UInt32 good = DB().AddSample(std::move(honest), 0, -1, 1);
    auto lying = std::make_unique<XTestClaimingSample>();
    lying->SetName("liar");
    lying->itsClaimed = 100000000;  // claims 800 MB it does not hold
    UInt32 bad = DB().AddSample(std::move(lying), 0, -1, 1);
    UInt32 unknown = DB().AddSample(std::make_unique<XTestUnregisteredSample>(), 0, -1, 1);
    XSampleDB::OpenDefault(itsPath);  // read back from the file, not the cache

    EXPECT_EQ(XDBGetSample<XTestClaimingSample>(good)->itsItems.size(), 2u);
    // Both the read accessor and the mutable accessor fail on the false claim with
    // kErrStreamCorrupt.
    EXPECT_EQ(ErrorOf([&] { XDBGetSample<XTestClaimingSample> s(bad); }), kErrStreamCorrupt);
    EXPECT_EQ(ErrorOf([&] { XDBGetMutableSample<XTestClaimingSample> s(bad); }), kErrStreamCorrupt);
    EXPECT_EQ(ErrorOf([&] { XDBGetSample<> s(unknown); }), kErrWrongClass);
    // The damaged sample's name can still be read.
    EXPECT_EQ(DB().GetSampleName(bad), "liar");
    // The failed reads added and removed nothing, and SQLite still finds the file sound.
    EXPECT_EQ(DB().GetAllSamples().size(), 3u);
    EXPECT_EQ(DB().CheckIntegrity(), "ok");
    DB().DeleteSample(bad);  // a damaged sample can still be removed
    EXPECT_FALSE(DB().Exists(bad));
}

TEST_F(LibraryTest, SamplePreferencesSurviveReopenAndGoWithTheirSample) {
    UInt32 image = AddFloat("image", 0);
    UInt32 other = AddFloat("other", 0);
    {
        // Preferences are kept per sample ID, and an empty section name is accepted.
        XSamplePrefsSaver prefs(image);
        prefs.Write32("", "LastMeasureSession", 42);
        prefs.WriteString("Hide Show Columns List", "Volume", "0");
        XSamplePrefsSaver(other).Write32("", "LastMeasureSession", 7);
    }
    XSampleDB::OpenDefault(itsPath);
    XSamplePrefsSaver prefs(image);
    EXPECT_TRUE(prefs.EntryExists("", "LastMeasureSession"));
    EXPECT_EQ(prefs.Read32("", "LastMeasureSession", 0), 42u);
    EXPECT_EQ(prefs.ReadString("Hide Show Columns List", "Volume", "1"), "0");
    // The same key under another section is absent, so the default 5 comes back.
    EXPECT_EQ(prefs.Read32("Other", "LastMeasureSession", 5), 5u);
    EXPECT_EQ(XSamplePrefsSaver(other).Read32("", "LastMeasureSession", 0), 7u);
    prefs.RemoveEntry("", "LastMeasureSession");
    EXPECT_FALSE(prefs.EntryExists("", "LastMeasureSession"));

    // Deleting the image removes its preferences too. Writing for it afterwards throws, while the
    // other sample keeps its own.
    DB().DeleteSample(image);
    EXPECT_FALSE(prefs.EntryExists("Hide Show Columns List", "Volume"));
    EXPECT_EQ(ErrorOf([&] { prefs.Write32("", "LastMeasureSession", 1); }), kErrNoSuchSample);
    EXPECT_EQ(XSamplePrefsSaver(other).Read32("", "LastMeasureSession", 0), 7u);
}

TEST_F(LibraryTest, CalibrationComesFromTheSampleChildrenOrIsOne) {
    UInt32 image = AddFloat("image", 0);
    double x = 0, y = 0, z = 0;
    // With no calibration children, each axis reads 1.0.
    XGetCalibrationTool::GetCalibrationValues(image, x, y, z);
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({1.0, 1.0, 1.0}));

    // Only the X and Z children exist, so Y stays at 1.0.
    AddFloat("um/pixel (X)", 0.25, image);
    AddFloat("um/pixel (Z)", 2.0, image);
    XGetCalibrationTool::GetCalibrationValues(image, x, y, z);
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0.25, 1.0, 2.0}));

    XGetCalibrationTool::SetCalibrationValues(image, 0.5, 0.5, 0.0);
    XGetCalibrationTool::GetCalibrationValues(image, x, y, z);
    // After the set, the image has three children instead of two.
    EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0.5, 0.5, 1.0}));  // zero is no calibration
    EXPECT_EQ(DB().GetChildren(image).size(), 3u);
}

TEST_F(LibraryTest, SessionsFolderIsFoundOrMadeUnderItsImage) {
    UInt32 image = AddFloat("image", 0);
    // Passing false only looks for the folder and returns 0 when there is none. Passing true makes
    // the folder once, and later calls find that same folder.
    EXPECT_EQ(XDataFolder::GetSessionsFolder(image, false), 0u);
    UInt32 folder = XDataFolder::GetSessionsFolder(image, true);
    EXPECT_EQ(XDataFolder::GetSessionsFolder(image, true), folder);
    EXPECT_EQ(DB().GetSampleChild(image, "Measurement Sessions", 4), folder);
    EXPECT_EQ(DB().GetChildType(folder), 4u);
    // The folder's class number maps back to the registered name "XDataFolder".
    EXPECT_EQ(XClassRegistry::Get().GetName(DB().GetSampleVersion(folder).GetClass()), "XDataFolder");
}

TEST_F(LibraryTest, ASampleIDPastThirtyTwoBitsIsRefusedAndNothingIsStored) {
    const UInt32 first = AddFloat("first", 1.0);
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(itsPath.c_str(), &raw), SQLITE_OK);
        // This sets the samples table's AUTOINCREMENT counter in sqlite_sequence to 4294967295,
        // the largest UInt32, so the next ID, 4294967296, does not fit.
        EXPECT_EQ(sqlite3_exec(raw, "UPDATE sqlite_sequence SET seq = 4294967295 WHERE name = 'samples'", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    const std::vector<UInt32> before = DB().GetAllSamples();
    EXPECT_EQ(ErrorOf([&] { AddFloat("too far", 2.0); }), kErrTooLarge);
    // The refused add left the sample list and the existing sample's value unchanged.
    EXPECT_EQ(DB().GetAllSamples(), before);
    EXPECT_EQ(ValueOf(first), 1.0);
}
