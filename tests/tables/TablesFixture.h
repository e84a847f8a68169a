/*
 * Gives each test a fresh default sample library in its own temporary folder, with one image
 * sample that every session is stored under as a derived child. SetUp and TearDown both clear the
 * user's stored column layout, because that layout is kept per user and would otherwise carry from
 * one test or run into the next. AddSession, HideColumn and the region, polyline and track
 * builders set up the data before a table binds. Headings, ColumnTexts and ColumnOf then read a
 * bound table back as plain strings, in display order.
 */
#pragma once
// A fresh library per test with an image sample to hang sessions under, and
// helpers that build sessions of region, polyline and track objects.
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "ErrorOf.h"
#include "WMeasurementsSessionTable.h"
#include "X3DTrack.h"
#include "XDataFolder.h"
#include "XDataFloat.h"
#include "XDataMeasurementSession.h"
#include "XException.h"
#include "XPolyLineMeasurementObject.h"
#include "MeasuredObjectBuilders.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XSamplePrefsSaver.h"
#include "XTrackMeasurementObject.h"
#include "XUserPrefsSaver.h"

namespace tables_test {

using measured_objects::kNaN;
using measured_objects::PolyLine;
using measured_objects::Region;
using measured_objects::SetValues;
using measured_objects::Value;

// Builds a track object over a two-node track, one unit apart in x at times 1 and 2, and then
// applies the given values with SetValues.
inline XTrackMeasurementObject Track(SInt32 id, const XString& name, const std::vector<Value>& values = {}) {
    X3DTrack track;
    track.AddNodeInTimeOrder(X3DPoint(0, 0, 0), 1, X3DPointF(0, 0, 0));
    track.AddNodeInTimeOrder(X3DPoint(1, 0, 0), 2, X3DPointF(1, 0, 0));
    XTrackMeasurementObject object(id, name, track);
    SetValues(object, values);
    return object;
}

class TablesTest : public testing::Test {
protected:
    void SetUp() override {
        // The static atomic counter gives each test in the process its own folder, and the process
        // ID in the name keeps test processes that run at the same time apart.
        static std::atomic<int> counter{0};
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-tables-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        XSampleDB::OpenDefault(itsDir / "test.lmlib");
        itsImage = XSampleDB::GetDB().AddSample(std::make_unique<XDataFloat>("Image", 0.0), XSampleDB::kRoot, -1,
                                                XSampleDB::kChildTypeNormal);
        // Clearing here as well as in TearDown keeps a layout left by an earlier, aborted run from
        // changing the columns a test sees.
        ClearLayout();
    }
    void TearDown() override {
        ClearLayout();
        XSampleDB::CloseDefault();
        // The error_code overload of remove_all does not throw, so a folder that cannot be removed
        // leaves TearDown quietly.
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    // The user's stored column layout is per user: every test starts without one.
    static void ClearLayout() {
        // Entries are numbered from 1, and the loop stops at the first number with no " Strategy
        // Name" entry; for each number found it removes all three keys, so a gap in the numbering
        // leaves later entries in place.
        XUserPrefsSaver prefs;
        const XString& section = WMeasurementsSessionTable::GetLayoutSection();
        for (int n = 1; prefs.EntryExists(section, XString(std::to_string(n) + " Strategy Name")); ++n)
            for (const char* name : {" Strategy Name", " Channel Name", " Column Width"})
                prefs.RemoveEntry(section, XString(std::to_string(n) + name));
    }

    // Stores a session of the given objects under the image sample.
    UInt32 AddSession(const XString& name, const std::vector<std::reference_wrapper<const XMeasurementObject>>& objects) {
        // The objects are added in the order given, so an object's position in the list is its row
        // index in the session, which row maps and selections refer to.
        auto session = std::make_unique<XDataMeasurementSession>(name);
        for (const XMeasurementObject& object : objects) session->AddRow(object);
        return XSampleDB::GetDB().AddSample(std::move(session), itsImage, -1, XSampleDB::kChildTypeDerived);
    }

    // Writes 0 for hidden and 1 for shown, under the column's display name in the session's own
    // preferences; a table reads this only when it binds, so tests rebind afterwards.
    static void HideColumn(UInt32 session, const XString& displayName, bool hidden = true) {
        XSamplePrefsSaver(session).Write8(WMeasurementsSessionTable::kHideShowColumnsSection, displayName,
                                          hidden ? 0 : 1);
    }

    // The one-line headings of a table's columns.
    static std::vector<std::string> Headings(const WMeasurementsSessionTable& table) {
        std::vector<std::string> headings;
        for (SInt32 c = 0; c < table.GetColumnCount(); ++c) headings.push_back(table.GetColumnHeading(c));
        return headings;
    }

    // The texts of one column, in display order.
    static std::vector<std::string> ColumnTexts(const WMeasurementsSessionTable& table, SInt32 column) {
        // Reads the session the table is bound to, so the table must be bound to a measurement
        // session when this is called.
        XDBGetSample<XDataMeasurementSession> session(table.GetSessionID());
        std::vector<std::string> texts;
        for (SInt32 r = 0; r < table.GetRowCount(); ++r) texts.push_back(table.GetCellText(*session, r, column));
        return texts;
    }

    static SInt32 ColumnOf(const WMeasurementsSessionTable& table, const std::string& heading) {
        for (SInt32 c = 0; c < table.GetColumnCount(); ++c)
            if (table.GetColumnHeading(c) == heading) return c;
        // ADD_FAILURE marks the test failed but lets it go on, so callers get -1 as the column
        // index.
        ADD_FAILURE() << "no column " << heading;
        return -1;
    }

    std::filesystem::path itsDir;
    UInt32 itsImage = 0;
};

// The error number an action throws, 0 when it throws none.
}  // namespace tables_test
