/*
 * This fixture gives each test its own library file in a fresh temporary folder, opens it as the
 * default XSampleDB, and removes it afterwards. Its helpers add XDataFloat samples and read back
 * values and names through the default library. SampleMessageLog turns the library's changed,
 * attached and detached messages into short texts that tests can compare.
 */
#pragma once
// A fresh library file per test, opened as the default library.
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "XDBGetSample.h"
#include "XDataFloat.h"
#include "XListener.h"
#include "XMessageSampleAttached.h"
#include "XMessageSampleChanged.h"
#include "XMessageSampleDetached.h"
#include "XSampleDB.h"

class LibraryTest : public testing::Test {
protected:
    void SetUp() override {
        // The process ID plus a static atomic counter keeps folder names apart, both between tests
        // in one process and between processes running at the same time.
        static std::atomic<int> counter{0};
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-db-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        itsPath = itsDir / "test.lmlib";
        // This opens a path that does not exist yet, so OpenDefault creates the library when it is
        // missing.
        XSampleDB::OpenDefault(itsPath);
    }
    void TearDown() override {
        // The library is closed before its folder is removed. The error_code overload keeps a
        // failed removal from throwing in TearDown.
        XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    static XSampleDB& DB() { return XSampleDB::GetDB(); }
    // A parent of 0 puts the sample at the top level. A position of -1, or any position past the
    // end, appends it among the parent's children.
    static UInt32 AddFloat(const char* name, double value, UInt32 parent = 0, SInt32 position = -1) {
        return DB().AddSample(std::make_unique<XDataFloat>(name, value), parent, position,
                              XSampleDB::kChildTypeNormal);
    }
    static double ValueOf(UInt32 id) { return XDBGetSample<XDataFloat>(id)->GetValue(); }
    static std::vector<XString> NamesOf(const std::vector<UInt32>& ids) {
        std::vector<XString> names;
        for (UInt32 id : ids) names.push_back(DB().GetSampleName(id));
        return names;
    }

    std::filesystem::path itsDir;
    std::filesystem::path itsPath;
};

// Records the library's messages as short texts ("changed 3", "attached 4 to 1", "detached 4 from 1").
class SampleMessageLog : public XListener {
public:
    void HandleMessage(const XMessage& message) override {
        // Each message is tried against the three message classes in turn. Messages of any other
        // type are not logged.
        if (auto* m = dynamic_cast<const XMessageSampleChanged*>(&message))
            itsLog.push_back("changed " + std::to_string(m->GetSampleID()));
        else if (auto* m = dynamic_cast<const XMessageSampleAttached*>(&message))
            itsLog.push_back("attached " + std::to_string(m->GetSampleID()) + " to " + std::to_string(m->GetParent()));
        else if (auto* m = dynamic_cast<const XMessageSampleDetached*>(&message))
            itsLog.push_back("detached " + std::to_string(m->GetSampleID()) + " from " +
                             std::to_string(m->GetFormerParent()));
    }
    std::vector<std::string> itsLog;
};
