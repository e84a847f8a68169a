/*
 * Tests undo steps in the sample library by comparing text snapshots of the whole library before
 * and after changes made inside an XUndoSample. Each test starts from the fixture tree built in
 * SetUp. A step gathers changes until Commit, and destroying it uncommitted rolls them back. Undo
 * reverts the last committed step and returns its name. The tests also check that nested steps
 * join the outermost, that listeners hear nothing until commit, and that a throwing listener
 * neither fails a stored change nor stops the others from hearing it.
 */
#include <algorithm>
#include <functional>
#include <stdexcept>

#include "CorvaneInternalError.h"
#include "ErrorOf.h"
#include "LibraryFixture.h"
#include "XAppMessageCentre.h"
#include "XDBGetMutableSample.h"
#include "XDataFolder.h"
#include "XDatabaseErrors.h"
#include "XException.h"
#include "XSamplePrefsSaver.h"
#include "XUndoSample.h"

namespace {

// Everything a user can see of the library: the tree in order with names,
// classes, values and preferences.
std::string Snapshot(XSampleDB& db) {
    // The walk is depth-first from root ID 0 and indents two spaces per level, so order, nesting,
    // name, child type, float value and any LastMeasureSession preference all show in the text;
    // two libraries that look the same to a user give equal strings.
    std::string text;
    std::function<void(UInt32, int)> walk = [&](UInt32 parent, int depth) {
        for (UInt32 id : db.GetChildren(parent)) {
            text += std::string(depth * 2, ' ') + std::to_string(id) + " " + db.GetSampleName(id) + " type " +
                    std::to_string(db.GetChildType(id));
            // Only float samples add a value; for folders and other classes the dynamic_cast
            // yields null and nothing is appended.
            if (auto* number = dynamic_cast<const XDataFloat*>(XDBGetSample<>(id, 0, &db).Get()))
                text += " = " + std::to_string(number->GetValue());
            XSamplePrefsSaver prefs(id, &db);
            // The preference is printed only when the entry exists, so undoing a write that
            // created it must remove the entry, not just set it back to 0.
            if (prefs.EntryExists("", "LastMeasureSession"))
                text += " last " + std::to_string(prefs.Read32("", "LastMeasureSession", 0));
            text += "\n";
            walk(id, depth + 1);
        }
    };
    walk(0, 0);
    // Detached samples cannot be reached from the root, so they are listed here; without this,
    // detaching a sample would snapshot the same as deleting it.
    for (UInt32 id : db.GetAllSamples())
        if (!db.IsAttached(id)) text += "detached " + std::to_string(id) + "\n";
    return text;
}

// The fixture tree is image at the root, a and b under image, and c under b, with values 1, 10, 20
// and 30.
class UndoTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        itsImage = AddFloat("image", 1.0);
        itsA = AddFloat("a", 10.0, itsImage);
        itsB = AddFloat("b", 20.0, itsImage);
        itsC = AddFloat("c", 30.0, itsB);
        // The existing entry on b lets the Preferences case change a value (5 to 6) alongside
        // creating a new one on a.
        XSamplePrefsSaver(itsB).Write32("", "LastMeasureSession", 5);
    }

public:
    // Sample IDs set in SetUp; the cases read them through the test object passed to each lambda.
    UInt32 itsImage = 0, itsA = 0, itsB = 0, itsC = 0;
};

}  // namespace

TEST_F(UndoTest, UndoRestoresChangedAddedAndDeletedSamples) {
    struct Case {
        const char* name;
        std::function<void(UndoTest&)> change;
    };
    // All cases run in sequence on one library, so each must be fully undone for the next one to
    // start from the fixture tree.
    const std::vector<Case> cases = {
        {"Change Value",
         [](UndoTest& t) {
             XDBGetMutableSample<XDataFloat> a(t.itsA);
             a->SetValue(11.0);
             a->SetName("a2");
             a.Commit();
         }},
        {"Add Samples",
         [](UndoTest& t) {
             // A derived-type folder with a float inside, plus a float added at position 0 under
             // image, means undo has to restore order and child types as well as membership.
             UInt32 folder = t.DB().AddSample(std::make_unique<XDataFolder>("Measurement Sessions"), t.itsImage, 0,
                                              XSampleDB::kChildTypeDerived);
             AddFloat("inner", 1.0, folder);
             AddFloat("first", 2.0, t.itsImage, 0);
         }},
        {"Delete Subtree",
         [](UndoTest& t) {
             // b is detached and then deleted along with its child c; undo has to bring back the
             // subtree and b's preference.
             t.DB().DetachSample(t.itsB);
             t.DB().DeleteSample(t.itsB);
         }},
        {"Detach", [](UndoTest& t) { t.DB().DetachSample(t.itsA); }},
        {"Preferences",
         [](UndoTest& t) {
             XSamplePrefsSaver(t.itsB).Write32("", "LastMeasureSession", 6);
             XSamplePrefsSaver(t.itsA).Write32("", "LastMeasureSession", 1);
         }},
        {"Mixed",
         [](UndoTest& t) {
             // A delete, an insertion and a value change in one step check that undo reverses
             // several kinds of change together.
             t.DB().DeleteSample(t.itsA);
             AddFloat("between", 3.0, t.itsImage, 0);
             XDBGetMutableSample<XDataFloat> c(t.itsC);
             c->SetValue(31.0);
             c.Commit();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string before = Snapshot(DB());
        {
            // The braces end the step right after Commit, so CanUndo and Undo below run with no
            // step open; Undo is refused while one is.
            XUndoSample step(c.name);
            c.change(*this);
            step.Commit();
        }
        std::string after = Snapshot(DB());
        // Fails a case that changes nothing, since such a step leaves no undo entry and the name
        // checks would then fail for an unrelated reason.
        EXPECT_NE(after, before);
        EXPECT_TRUE(DB().CanUndo());
        EXPECT_EQ(DB().GetUndoName(), c.name);
        EXPECT_EQ(DB().Undo(), c.name);
        EXPECT_EQ(Snapshot(DB()), before);
        // Reopening reads the library back from its file, so the undone state must have been
        // written, not only held in memory.
        XSampleDB::OpenDefault(itsPath);  // and so it stays in the file
        EXPECT_EQ(Snapshot(DB()), before);
    }
}

TEST_F(UndoTest, StepsUndoLastFirstUntilNothingIsLeft) {
    std::string initial = Snapshot(DB());
    for (int i = 1; i <= 3; ++i) {
        // Three steps set a to 101, 102 and 103 in turn.
        XUndoSample step(XString("Step " + std::to_string(i)));
        XDBGetMutableSample<XDataFloat> a(itsA);
        a->SetValue(100.0 + i);
        a.Commit();
        step.Commit();
    }
    {
        XUndoSample empty("Nothing");  // a step that changes nothing leaves no undo step
        empty.Commit();
    }
    // Steps come off last first: undoing Step 3 leaves a at 102, the value Step 2 stored.
    EXPECT_EQ(DB().Undo(), "Step 3");
    EXPECT_EQ(ValueOf(itsA), 102.0);
    EXPECT_EQ(DB().Undo(), "Step 2");
    EXPECT_EQ(DB().Undo(), "Step 1");
    EXPECT_EQ(Snapshot(DB()), initial);
    EXPECT_FALSE(DB().CanUndo());
    // With nothing left, Undo throws rather than returning an empty name; ADD_FAILURE runs only if
    // it returns.
    try {
        DB().Undo();
        ADD_FAILURE() << "undo with nothing to undo";
    } catch (const XException& e) {
        EXPECT_EQ(e.GetErrorNumber(), kErrNothingToUndo);
        EXPECT_EQ(e.GetText(), "there is nothing to undo");
    }
}

TEST_F(UndoTest, StepDestroyedWithoutCommitLeavesTheLibraryAsBefore) {
    std::string before = Snapshot(DB());
    // The parse count taken before the step shows afterwards that the cached copy of a, changed
    // inside the step, was discarded and parsed again.
    UInt64 parses = DB().GetParseCount();
    XDBGetSample<XDataFloat> held(itsA);  // a reader from before keeps its sample
    try {
        XUndoSample step("Doomed");
        XDBGetMutableSample<XDataFloat> a(itsA);
        a->SetValue(-1.0);
        a.Commit();
        EXPECT_EQ(ValueOf(itsA), -1.0);  // seen inside the step
        AddFloat("added", 1.0, itsImage, 0);
        DB().DeleteSample(itsB);
        XSamplePrefsSaver(itsA).Write32("", "LastMeasureSession", 9);
        // The throw leaves the scope with step uncommitted, so its destructor rolls back the
        // value, the added sample, the deletion of b and the new preference together.
        throw XException(kErrInterrupted);
    } catch (const XException& e) {
        EXPECT_EQ(e.GetErrorNumber(), kErrInterrupted);
    }
    EXPECT_FALSE(DB().IsInUndoStep());
    EXPECT_EQ(held->GetValue(), 10.0);
    EXPECT_EQ(Snapshot(DB()), before);
    EXPECT_GT(DB().GetParseCount(), parses);  // the rolled-back cache entry was dropped and read again
    EXPECT_FALSE(DB().CanUndo());
    XSampleDB::OpenDefault(itsPath);
    EXPECT_EQ(Snapshot(DB()), before);
}

TEST_F(UndoTest, NestedStepsJoinTheOutermost) {
    std::string before = Snapshot(DB());
    {
        XUndoSample outer("Outer");
        {
            XUndoSample inner("Inner");
            AddFloat("kept", 1.0, itsImage);
            inner.Commit();
        }
        {
            XUndoSample failed("Failed");
            AddFloat("dropped", 1.0, itsImage);
        }  // only the inner part is rolled back
        XDBGetMutableSample<XDataFloat> a(itsA);
        a->SetValue(12.0);
        a.Commit();
        outer.Commit();
    }
    // After Outer commits, kept remains and dropped is gone, and a single step named Outer undoes
    // both kept and a's new value.
    EXPECT_NE(DB().GetSampleChild(itsImage, "kept", 0), 0u);
    EXPECT_EQ(DB().GetSampleChild(itsImage, "dropped", 0), 0u);
    EXPECT_EQ(DB().Undo(), "Outer");
    EXPECT_EQ(Snapshot(DB()), before);
    EXPECT_FALSE(DB().CanUndo());
}

TEST_F(UndoTest, MessagesAreSpokenOnlyAfterCommit) {
    SampleMessageLog onLibrary, onCentre;
    onLibrary.Subscribe(DB());
    onCentre.Subscribe(XAppMessageCentre::GetAppMessageCentre());
    UInt32 added = 0;
    {
        XUndoSample step("Several");
        added = AddFloat("new", 1.0, itsImage);
        XDBGetMutableSample<XDataFloat> a(itsA);
        a->SetValue(2.0);
        a.Commit();
        DB().DetachSample(itsB);
        // Nothing is heard inside the step; the three messages arrive at Commit in the order the
        // changes were made.
        EXPECT_TRUE(onLibrary.itsLog.empty());
        step.Commit();
    }
    auto image = std::to_string(itsImage);
    std::vector<std::string> expected = {"attached " + std::to_string(added) + " to " + image,
                                         "changed " + std::to_string(itsA),
                                         "detached " + std::to_string(itsB) + " from " + image};
    EXPECT_EQ(onLibrary.itsLog, expected);
    EXPECT_EQ(onCentre.itsLog, expected);

    onLibrary.itsLog.clear();
    {
        XUndoSample step("Rolled back");
        DB().DeleteSample(itsA);
    }
    // The step was destroyed uncommitted and rolled back, and a rolled-back step sends no message.
    EXPECT_TRUE(onLibrary.itsLog.empty());

    // Outside a step every change is its own transaction and speaks at once.
    XSamplePrefsSaver(itsA).Write32("", "LastMeasureSession", 1);  // preferences are not sample changes
    DB().DeleteSample(itsA);
    EXPECT_EQ(onLibrary.itsLog, std::vector<std::string>{"detached " + std::to_string(itsA) + " from " + image});

    // Undoing "Several" takes the new sample out and puts a and b back (b as it was: changed too).
    onLibrary.itsLog.clear();
    EXPECT_EQ(DB().Undo(), "Several");
    std::vector<std::string> heard = onLibrary.itsLog;
    // The order of messages sent by Undo is not fixed by the test, so both sides are compared
    // sorted.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"attached " + std::to_string(itsA) + " to " + image,
                                               "attached " + std::to_string(itsB) + " to " + image,
                                               "changed " + std::to_string(itsB),
                                               "detached " + std::to_string(added) + " from " + image}));
}

TEST_F(UndoTest, UndoIsRefusedWhileAStepIsOpen) {
    XUndoSample step("Open");
    AddFloat("x", 1.0);
    // The step is still open here, so Undo fails with kErrBadArgument; once it is committed the
    // same step is the one undone.
    EXPECT_EQ(ErrorOf([&] { DB().Undo(); }), kErrBadArgument);
    step.Commit();
    EXPECT_EQ(DB().Undo(), "Open");
}

// A listener that fails on every message it hears.
class ThrowingListener : public XListener {
public:
    void HandleMessage(const XMessage&) override {
        // The count is taken before the throw, so it records every delivery even though each one
        // fails.
        ++itsHeard;
        throw std::runtime_error("listener failure");
    }
    int itsHeard = 0;
};

TEST_F(UndoTest, AFailingListenerNeitherFailsAStoredChangeNorSilencesTheOthers) {
    ThrowingListener first;
    SampleMessageLog onLibrary, onCentre;
    first.Subscribe(DB());
    onLibrary.Subscribe(DB());
    onCentre.Subscribe(XAppMessageCentre::GetAppMessageCentre());
    int reports = 0;
    // Listener failures surface through this watch rather than reaching the caller; reports counts
    // them.
    XInternalErrorWatch watch([&](const XInternalErrorReport&) { ++reports; });

    // Outside a step: the sample is stored and its ID returned.
    UInt32 added = 0;
    EXPECT_NO_THROW(added = AddFloat("new", 1.0, itsImage));
    ASSERT_NE(added, 0u);
    EXPECT_EQ(ValueOf(added), 1.0);
    // The throwing listener heard the single attach message, which produced one report.
    EXPECT_EQ(reports, 1);

    // In a step: its commit succeeds and every message reaches every other listener.
    onLibrary.itsLog.clear();
    onCentre.itsLog.clear();
    {
        XUndoSample step("Two changes");
        XDBGetMutableSample<XDataFloat> a(itsA);
        a->SetValue(5.0);
        a.Commit();
        DB().DetachSample(itsB);
        EXPECT_NO_THROW(step.Commit());
    }
    const std::vector<std::string> expected = {"changed " + std::to_string(itsA),
                                               "detached " + std::to_string(itsB) + " from " +
                                                   std::to_string(itsImage)};
    EXPECT_EQ(onLibrary.itsLog, expected);
    EXPECT_EQ(onCentre.itsLog, expected);
    // The earlier attach plus the step's two messages make 3 deliveries to the throwing listener
    // and 3 reports, while the other listeners still got both step messages.
    EXPECT_EQ(first.itsHeard, 3);
    EXPECT_EQ(reports, 3);
    EXPECT_EQ(ValueOf(itsA), 5.0);
    EXPECT_EQ(DB().Undo(), "Two changes");
}
