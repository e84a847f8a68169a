// The program adopts the user's locale (as the desktop does); everything it
// reads and writes must stay the same under a locale with a decimal comma.
#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <filesystem>
#include <locale.h>
#include <string>
#include <unistd.h>

#include "ProgramRun.h"

namespace {

// A locale whose decimal mark is a comma; the test is skipped where this locale is not installed.
constexpr const char* kCommaLocale = "de_DE.UTF-8";

bool LocaleAvailable(const char* name) {
    // Asks for the locale without changing this process's own locale.
    locale_t locale = newlocale(LC_ALL_MASK, name, nullptr);
    if (!locale) return false;
    freelocale(locale);
    return true;
}

// What one run of several commands printed and wrote.
struct Outputs {
    // For each command: its exit status, a newline, then stdout and stderr together. files holds
    // the written files' contents in a fixed order.
    std::vector<std::string> printed;
    std::vector<std::string> files;
};

Outputs RunUnder(const char* locale) {
    // Each run gets a fresh folder, so the second run cannot see anything the first one wrote.
    static std::atomic<int> counter{0};
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("lm-cli-locale-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    // LC_ALL overrides every other locale setting for the program.
    const std::string environment = std::string("LC_ALL=") + locale;
    const std::string library = "--library demo/measurements.lmlib ";
    // The demo command creates the demo folder and the library the other commands use. The last
    // command gives four comma-separated numbers, which must be refused in either locale.
    const char* commands[] = {
        "demo --out demo",
        "import demo/sample.tif --name Again --calibration 0.25,0.25,0.75 --interval 2.5",
        "find-objects Again --channel Spots --threshold 249.5 --min-voxels 4 --name Half",
        "table Half --format json",
        "table Half --format text",
        "table Half --view summary --format csv",
        "export Half --format tsv --output demo/half.txt",
        "import demo/sample.tif --calibration 0,5,1,2",
    };
    Outputs outputs;
    for (const char* command : commands) {
        // Only the demo command runs without the library option.
        const std::string arguments = std::string(command).starts_with("demo") ? command : library + command;
        const ProgramResult run = RunProgram(dir, arguments, environment);
        outputs.printed.push_back(std::to_string(run.status) + "\n" + run.out + run.err);
    }
    for (const char* file : {"Nuclei.csv", "Spots.csv", "Spot tracks.csv", "sample-tracks.csv", "half.txt"})
        outputs.files.push_back(Slurp(dir / "demo" / file));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return outputs;
}

TEST(Locale, ACommaDecimalLocaleChangesNoByteOfInputOrOutput) {
    if (!LocaleAvailable(kCommaLocale))
        GTEST_SKIP() << "the locale " << kCommaLocale << " is not installed (scripts/setup generates it)";
    const Outputs plain = RunUnder("C");
    const Outputs comma = RunUnder(kCommaLocale);
    ASSERT_EQ(plain.printed.size(), comma.printed.size());
    // Status, printed text and files must match byte for byte between the two locales.
    for (size_t i = 0; i < plain.printed.size(); ++i) EXPECT_EQ(plain.printed[i], comma.printed[i]) << "command " << i;
    for (size_t i = 0; i < plain.files.size(); ++i) EXPECT_EQ(plain.files[i], comma.files[i]) << "file " << i;
    // The runs did their work: decimals were read as decimals.
    EXPECT_EQ(plain.printed[1].substr(0, 2), "0\n") << plain.printed[1];
    EXPECT_NE(plain.printed[1].find("0.25 x 0.25 x 0.75"), std::string::npos) << plain.printed[1];
    EXPECT_NE(plain.printed[1].find("2.5 s between"), std::string::npos) << plain.printed[1];
    EXPECT_EQ(plain.printed[2].substr(0, 2), "0\n") << plain.printed[2];
    EXPECT_NE(plain.printed[3].find("\"value\""), std::string::npos);
    EXPECT_GT(plain.files[4].size(), 100u);
    // A comma is no decimal mark in any locale.
    EXPECT_EQ(comma.printed[7].substr(0, 2), "1\n") << comma.printed[7];
    EXPECT_NE(comma.printed[7].find("--calibration"), std::string::npos) << comma.printed[7];
}

}  // namespace
