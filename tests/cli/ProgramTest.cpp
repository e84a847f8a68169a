// Runs the built program as a user would and checks what it says and does.
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgramRun.h"
#include "XDataFloat.h"
#include "XDataFolder.h"
#include "XSampleDB.h"
#include "XUndoSample.h"

namespace {

using Result = ProgramResult;

// Gives every test an empty folder of its own in the temporary directory, so the out and err
// files, libraries and demo folders of one test never meet another's.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        // The process ID keeps apart test binaries run at the same time and the counter keeps
        // apart tests in one binary, giving lm-cli-4242-0, then lm-cli-4242-1, for process 4242.
        static int counter = 0;
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-cli-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload does not throw, so a folder that cannot be removed does not turn
        // a finished test into a failure.
        std::filesystem::remove_all(itsDir, ec);
    }

    // Runs the program in the test's folder; `environment` is put before the command.
    Result Run(const std::string& arguments, const std::string& environment = "") const {
        return RunProgram(itsDir, arguments, environment);
    }

    std::filesystem::path itsDir;
};

}  // namespace

TEST_F(ProgramTest, HelpExplainsCommandsAndGivesExamples) {
    Result help = Run("--help");
    EXPECT_EQ(help.status, 0) << help.err;
    // Each word only has to appear somewhere in the output; the order and layout of the help are
    // not checked.
    for (const char* text : {"--library", "demo", "samples", "undo", "Examples:", "LEGACY_MEASUREMENTS_LIBRARY"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
    Result demoHelp = Run("demo --help");
    EXPECT_EQ(demoHelp.status, 0);
    EXPECT_NE(demoHelp.out.find("--out"), std::string::npos) << demoHelp.out;
}

TEST_F(ProgramTest, WrongCommandLinesExitWithTwo) {
    // An empty command line, an unknown command, an unknown option and an option without its value
    // are all usage errors: each must exit with 2 and say something on err.
    for (const char* arguments : {"", "no-such-command", "samples --no-such-option", "demo --out"}) {
        Result wrong = Run(arguments);
        EXPECT_EQ(wrong.status, 2) << "'" << arguments << "': " << wrong.err;
        EXPECT_FALSE(wrong.err.empty()) << arguments;
    }
}

TEST_F(ProgramTest, DemoMakesAFreshLibraryWithTheModuleLoaded) {
    Result demo = Run("demo --out demo-out");
    ASSERT_EQ(demo.status, 0) << demo.err;
    auto library = itsDir / "demo-out" / "measurements.lmlib";
    ASSERT_TRUE(std::filesystem::exists(library));
    // Opening it with kOpenExisting and getting "ok" from CheckIntegrity shows that a whole
    // library was written, not merely a file of that name.
    XSampleDB opened(library, XOpenMode::kOpenExisting);
    EXPECT_EQ(opened.CheckIntegrity(), "ok");
    Result again = Run("demo --out demo-out");  // a second run starts afresh
    EXPECT_EQ(again.status, 0) << again.err;
}

TEST_F(ProgramTest, SamplesListsTheTreeWithClassesAndIndents) {
    auto path = itsDir / "listed.lmlib";
    UInt32 image, folder, number, loose;
    {
        // The library object is destroyed at the closing brace, before the program is run on the
        // same file.
        XSampleDB library(path);
        image = library.AddSample(std::make_unique<XDataFloat>("image \xB5m", 1.0), 0, -1, 1);
        folder = library.AddSample(std::make_unique<XDataFolder>("Measurement Sessions"), image, -1, 4);
        // This sample is added after folder but with 0 instead of -1 as the third argument, and
        // the expected listing puts it above folder.
        number = library.AddSample(std::make_unique<XDataFloat>("um/pixel (X)", 0.5), image, 0, 1);
        loose = library.AddSample(std::make_unique<XDataFolder>("loose"), 0, -1, 1);
        library.DetachSample(loose);
    }
    Result listed = Run("samples --library listed.lmlib");
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Each line is the ID right-aligned in 8 characters, then the class padded to 26, then two
    // spaces before a top-level name and four before its children; the name stored with the single
    // byte \xB5 is expected back as the two-byte UTF-8 form.
    std::string expected = "      ID  Class                       Name\n" +
                           fmt::format("{:>8}  {:<26}  image \xC2\xB5m\n", image, "XDataFloat") +
                           fmt::format("{:>8}  {:<26}    um/pixel (X)\n", number, "XDataFloat") +
                           fmt::format("{:>8}  {:<26}    Measurement Sessions\n", folder, "XDataFolder") +
                           "Detached:\n" + fmt::format("{:>8}  {:<26}  loose\n", loose, "XDataFolder");
    EXPECT_EQ(listed.out, expected);

    // The library may also come from the environment, and the option may precede the command.
    EXPECT_EQ(Run("samples", "LEGACY_MEASUREMENTS_LIBRARY=listed.lmlib").out, expected);
    EXPECT_EQ(Run("--library listed.lmlib samples").out, expected);
}

TEST_F(ProgramTest, UndoTakesBackTheLastStepOrSaysThereIsNone) {
    // The name matters: the undo runs below give no --library and find this file as the default
    // library of the folder.
    auto path = itsDir / "measurements.lmlib";
    UInt32 added;
    {
        XSampleDB library(path);
        library.AddSample(std::make_unique<XDataFloat>("kept", 1.0), 0, -1, 1);
        // Only what changes between creating the step and Commit belongs to it; "kept" was added
        // before, so after the undo exactly one sample is left.
        XUndoSample step("Add Image", &library);
        added = library.AddSample(std::make_unique<XDataFloat>("image", 1.0), 0, -1, 1);
        step.Commit();
    }
    Result undo = Run("undo");  // the default library in the current folder
    EXPECT_EQ(undo.status, 0) << undo.err;
    EXPECT_EQ(undo.out, "Undid \"Add Image\"\n");
    {
        XSampleDB library(path);
        EXPECT_FALSE(library.Exists(added));
        EXPECT_EQ(library.GetAllSamples().size(), 1u);
    }
    // The one recorded step is used up, so a second undo exits with 1, writes its message only to
    // err and leaves out empty.
    Result nothing = Run("undo");
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.err, "legacy-measurements: there is nothing to undo\n");
    EXPECT_TRUE(nothing.out.empty());
}

TEST_F(ProgramTest, MissingOrForeignLibrariesAreReportedAndLeftAlone) {
    // A command that only reads must fail on a missing library rather than create it, as the
    // exists check afterwards requires.
    Result missing = Run("samples --library absent.lmlib");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("legacy-measurements: "), std::string::npos);
    EXPECT_NE(missing.err.find("absent.lmlib"), std::string::npos) << missing.err;
    EXPECT_FALSE(std::filesystem::exists(itsDir / "absent.lmlib"));
    Result named = Run("samples --library 'f\xC3\xBCr \xC2\xB5m.lmlib'");  // UTF-8 names come back as they went in
    EXPECT_EQ(named.status, 1);
    EXPECT_NE(named.err.find("f\xC3\xBCr \xC2\xB5m.lmlib"), std::string::npos) << named.err;

    // A file that is not a library must be refused by undo and left with exactly its former bytes.
    std::ofstream(itsDir / "notes.txt") << "shopping list: eggs, flour, and a microscope";
    Result foreign = Run("undo --library notes.txt");
    EXPECT_EQ(foreign.status, 1);
    EXPECT_NE(foreign.err.find("the file is not a sample library"), std::string::npos) << foreign.err;
    EXPECT_EQ(Slurp(itsDir / "notes.txt"), "shopping list: eggs, flour, and a microscope");
}

TEST_F(ProgramTest, AModuleThatCannotBeLoadedIsNamedAndNothingIsWritten) {
    // A copy of the program looks for the module in its own ../lib, where
    // there is none, or a file that is no library.
    std::filesystem::create_directories(itsDir / "bin");
    std::filesystem::create_directories(itsDir / "lib");
    std::filesystem::copy_file(LM_BIN_DIR "/legacy-measurements", itsDir / "bin" / "legacy-measurements");
    // The message checked below must contain this full path, followed by a colon and the loader's
    // reason.
    const std::filesystem::path module = itsDir / "lib" / "libLegacyMeasurements.so";
    const struct {
        const char* what;
        const char* content;  // null: no module file
        const char* reason;   // part of the loader's own message
    } cases[] = {
        {"missing", nullptr, "No such file or directory"},
        {"not a library", "This text file stands where the module should be, and no loader can take it for a library.\n",
         "ELF header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the module first gives the missing case no file and lets the text case write a
        // new one; remove returns false without throwing when there is nothing to remove.
        std::filesystem::remove(module);
        if (c.content) std::ofstream(module) << c.content;
        for (const char* arguments : {"--library made.lmlib samples", "demo --out demo-out"}) {
            SCOPED_TRACE(arguments);
            // The command is built by hand because RunProgram always runs the program in
            // LM_BIN_DIR; the relative bin/ path runs the copy, whose ../lib is this folder's lib.
            const std::string command = "cd '" + itsDir.string() + "' && env -u LEGACY_MEASUREMENTS_LIBRARY bin/legacy-measurements " +
                                        arguments + " >out 2>err </dev/null";
            const int raw = std::system(command.c_str());
            // A program killed by a signal has no exit status, so the status check would be
            // meaningless.
            ASSERT_TRUE(WIFEXITED(raw));
            EXPECT_EQ(WEXITSTATUS(raw), 1);
            const std::string err = Slurp(itsDir / "err");
            EXPECT_NE(err.find("cannot load the module " + module.string() + ": "), std::string::npos) << err;
            EXPECT_NE(err.find(c.reason), std::string::npos) << err;
            EXPECT_TRUE(Slurp(itsDir / "out").empty());
            // Neither the samples run nor the demo may leave a library or an output folder behind
            // when the module cannot be loaded.
            EXPECT_FALSE(std::filesystem::exists(itsDir / "made.lmlib"));
            EXPECT_FALSE(std::filesystem::exists(itsDir / "demo-out"));
        }
    }
}
