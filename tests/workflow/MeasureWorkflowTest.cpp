// The Snakemake workflow of workflows/measure, run on small generated images:
// locally with two cores against measuring the same images one after
// another, and as a dry run with the Slurm profile.
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <unistd.h>

#include "../cli/ProgramRun.h"
#include "LibraryTree.h"
#include "XDataMeasurementSession.h"
#include "XSampleDataGenerator.h"

namespace {

// Six images with nuclei, their label images and spot tracks; "movie" has
// three timepoints and is measured in two jobs, timepoint 1 and 2-3.
const std::vector<std::string> kImages = {"bravo", "charlie", "delta", "echo", "foxtrot", "movie"};

class MeasureWorkflowTest : public testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-workflow-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir / "images");
        UInt64 seed = 11;
        for (const std::string& name : kImages) {
            XSampleDataGenerator::Options options;
            options.itsWidth = 96;
            options.itsHeight = 80;
            options.itsDepth = 12;
            options.itsTimepoints = name == "movie" ? 3 : 2;
            options.itsNucleusCount = 4;
            options.itsOutsideSpotCount = 3;
            options.itsSeed = seed++;
            XSampleDataGenerator(options).WriteFiles(itsDir / "images", name);
        }
        std::ofstream(itsDir / "config.yaml") << "program: " LM_BIN_DIR "/legacy-measurements\n"
                                              << "images: images\nsession: Nuclei\nsplit:\n  movie: [\"1\", \"2-3\"]\n";
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    // Runs snakemake on the workflow in the test's folder; its exit status and output.
    std::pair<int, std::string> Snakemake(const std::string& arguments) const {
        const std::string command = fmt::format(
            "cd '{}' && snakemake --snakefile '" LM_SOURCE_DIR "/workflows/measure/Snakefile' --configfile config.yaml "
            "{} >snakemake.log 2>&1",
            itsDir.string(), arguments);
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(itsDir / "snakemake.log")};
    }

    std::filesystem::path itsDir;
};

// The rows of a CSV file (no field of these tables holds a line break).
std::vector<std::string> Lines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::istringstream text(Slurp(path));
    for (std::string line; std::getline(text, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

TEST_F(MeasureWorkflowTest, TwoCoresGiveTheLibraryOfMeasuringOneImageAfterAnother) {
    const auto [status, log] = Snakemake("--cores 2");
    ASSERT_EQ(status, 0) << log;

    // The same images measured one after another into one library.
    for (const std::string& name : kImages) {
        for (const std::string& step :
             {fmt::format("import images/{0}.tif --name {0}", name),
              fmt::format("measure {0} --labels images/{0}-labels.tif --name Nuclei", name),
              fmt::format("import-tracks {0} images/{0}-tracks.csv --name Tracks", name)}) {
            const ProgramResult result = RunProgram(itsDir, "--library one-by-one.lmlib " + step);
            ASSERT_EQ(result.status, 0) << step << "\n" << result.err;
        }
    }
    const std::vector<XSampleCopy> expected = LibraryTree(itsDir / "one-by-one.lmlib");
    EXPECT_EQ(LibraryTree(itsDir / "results/measurements.lmlib"), expected);

    // Objects per session name, and in all.
    std::map<std::string, size_t> objects;
    size_t total = 0;
    {
        XSampleDB db(itsDir / "one-by-one.lmlib", XOpenMode::kReadLibrary);
        for (UInt32 id : db.GetAllSamples()) {
            if (db.GetSampleVersion(id).GetClass() != XDataMeasurementSession::kVersion.GetClass()) continue;
            const auto sample = db.LoadWorkingCopy(id);
            const size_t rows = dynamic_cast<const XDataMeasurementSession&>(*sample).GetRowCount();
            objects[db.GetSampleName(id).ToUTF8()] += rows;
            total += rows;
        }
    }
    ASSERT_EQ(objects.size(), 2u);
    ASSERT_GT(objects["Nuclei"], kImages.size());

    const std::vector<std::string> combined = Lines(itsDir / "results/combined.csv");
    ASSERT_FALSE(combined.empty());
    EXPECT_EQ(combined.front().rfind("Image,Session,", 0), 0u) << combined.front();
    EXPECT_EQ(combined.size() - 1, total);
    for (const auto& [session, count] : objects) {
        SCOPED_TRACE(session);
        const std::vector<std::string> table = Lines(itsDir / "results" / (session + ".csv"));
        ASSERT_FALSE(table.empty());
        EXPECT_EQ(table.front().rfind("Image,", 0), 0u) << table.front();
        EXPECT_EQ(table.size() - 1, count);
        // Every image's objects are there, the split one's too.
        for (const std::string& name : kImages) {
            const std::string lead = name + ",";
            EXPECT_TRUE(std::any_of(table.begin() + 1, table.end(),
                                    [&](const std::string& row) { return row.rfind(lead, 0) == 0; }))
                << name;
        }
    }

    // Run again, nothing is left to do.
    const auto [again, againLog] = Snakemake("--cores 2 --dry-run");
    EXPECT_EQ(again, 0) << againLog;
    EXPECT_NE(againLog.find("Nothing to be done"), std::string::npos) << againLog;
}

TEST_F(MeasureWorkflowTest, SlurmProfileDryRunListsAJobPerImageAndPart) {
    const auto [status, log] = Snakemake("--profile '" LM_SOURCE_DIR "/workflows/profiles/slurm' --dry-run");
    ASSERT_EQ(status, 0) << log;
    // The job counts of the summary table: a measuring job per image and
    // one more for the split image, then one merge and one tables job.
    std::map<std::string, int> counts;
    std::istringstream lines(log.substr(log.find("Job stats:")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.empty()) {
        std::istringstream words(line);
        std::string job;
        int count = 0;
        if (words >> job >> count) counts[job] = count;
    }
    const std::map<std::string, int> expected = {{"all", 1}, {"measure", 7}, {"merge", 1}, {"tables", 1}, {"total", 10}};
    EXPECT_EQ(counts, expected) << log;
    EXPECT_NE(log.find("slurm_partition="), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(itsDir / "results"));
}
