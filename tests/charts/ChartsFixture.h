#pragma once
// A fresh library per test: an image sample with a "Measurement Sessions"
// folder, a top view showing the image, a library view, the charting module
// signed in, and a selection that tests point at a session's objects.
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "CorvaneInternalError.h"
#include "ErrorOf.h"
#include "X3DTrack.h"
#include "XChartingModule.h"
#include "XDBGetSample.h"
#include "XDataChart.h"
#include "XDataFloat.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XLibraryView.h"
#include "MeasuredObjectBuilders.h"
#include "XMemntSelectionProtocol.h"
#include "XModuleManager.h"
#include "XPolyLineMeasurementObject.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XTrackMeasurementObject.h"
#include "XViewManager.h"

namespace charts_test {

using measured_objects::kNaN;
using measured_objects::PolyLine;
using measured_objects::Region;
using measured_objects::SetValues;
using measured_objects::Value;

inline constexpr double kInf = std::numeric_limits<double>::infinity();

// A track through the points, one timepoint each from `firstTimepoint`.
inline XTrackMeasurementObject Track(SInt32 id, const XString& name, const std::vector<X3DPoint>& points,
                                     XARGB32Colour colour = XARGB32Colour(255, 200, 30, 40), UInt32 firstTimepoint = 1) {
    X3DTrack track;
    for (size_t i = 0; i < points.size(); ++i)
        track.AddNodeInTimeOrder(points[i], firstTimepoint + UInt32(i),
                                 X3DPointF(float(points[i].x), float(points[i].y), float(points[i].z)));
    XTrackMeasurementObject object(id, name, track);
    object.SetColour(colour);
    return object;
}

// The selection of a measurements view: a session and object indices.
class TestSelection : public XMemntSelectionProtocol {
public:
    void GetSelectedObjects(std::vector<UInt32>& indices) const override { indices = itsRows; }
    UInt32 GetSessionID() const override { return itsSession; }
    XMeasureFeedbackHelper* GetMeasurementSelection() const override { return nullptr; }

    UInt32 itsSession = 0;
    std::vector<UInt32> itsRows;
};

// Collects the internal errors reported while it lives.
class InternalErrors {
public:
    InternalErrors() : itsWatch([this](const XInternalErrorReport& r) { itsTexts.push_back(r.expression); }) {}
    std::vector<std::string> itsTexts;

private:
    XInternalErrorWatch itsWatch;
};

class ChartsTest : public testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-charts-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        XSampleDB::OpenDefault(itsDir / "test.lmlib");
        itsImage = XSampleDB::GetDB().AddSample(std::make_unique<XDataFolder>("Image"), XSampleDB::kRoot, -1,
                                                XSampleDB::kChildTypeNormal);
        XViewManager::GetManager().AddView(std::make_unique<XView>(), itsImage);
    }
    void TearDown() override {
        XViewManager::GetManager().Clear();
        XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    // Stores a session of the objects and selects the given rows of it (all when none given).
    UInt32 AddSession(const XString& name, const std::vector<std::reference_wrapper<const XMeasurementObject>>& objects,
                      std::vector<UInt32> rows = {}) {
        auto session = std::make_unique<XDataMeasurementSession>(name);
        for (const XMeasurementObject& object : objects) session->AddRow(object);
        const UInt32 id = XSampleDB::GetDB().AddSample(std::move(session), XDataFolder::GetSessionsFolder(itsImage, true),
                                                       -1, XSampleDB::kChildTypeDerived);
        if (rows.empty())
            for (UInt32 r = 0; r < objects.size(); ++r) rows.push_back(r);
        itsSelection.itsSession = id;
        itsSelection.itsRows = rows;
        return id;
    }

    // The chart samples of the library.
    static std::vector<UInt32> Charts() {
        return XSampleDB::GetDB().GetAllSamples(XDataChart::kVersion, XSampleDB::kChildTypeNormal);
    }

    std::filesystem::path itsDir;
    UInt32 itsImage = 0;
    TestSelection itsSelection;
    XLibraryView itsLibraryView;
    XScopedLibraryView itsInstalledLibraryView{itsLibraryView};
    XScopedChartingModule itsChartingModule;
};

}  // namespace charts_test
