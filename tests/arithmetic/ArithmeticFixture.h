#pragma once
// A library per test holding one image sample with a "Measurement Sessions"
// folder, shown in a view that supplies an in-memory dataset; helpers that
// build sessions of hand-drawn region objects, run an operation and describe
// its output sessions.
#include <atomic>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "ErrorOf.h"
#include "CorvaneInternalError.h"
#include "DrawnRegions.h"
#include "TestDataset.h"
#include "XArithmeticHelper.h"
#include "XArithmeticOperation.h"
#include "XDBGetMutableSample.h"
#include "XDBGetSample.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XException.h"
#include "XPolyLineMeasurementObject.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XTrackMeasurementObject.h"
#include "XView.h"
#include "XViewManager.h"

namespace arithmetic_test {

// A view showing a sample through an in-memory dataset.
class TestImageView : public XView, public TestDataset {
public:
    explicit TestImageView(const X3DRect& bounds, UInt32 timepoints) : TestDataset(bounds, 1, timepoints) {}
};

// A region object for a session under construction.
struct XPlannedObject {
    SInt32 itsID;
    X3DRegion itsRegion;
    double itsTimepoint = 1.0;
};

// One output object as the tests compare it: ID, name and voxels.
struct XOutputObject {
    SInt32 itsID;
    std::string itsName;
    X3DRegion itsRegion;
    bool operator==(const XOutputObject& other) const {
        return itsID == other.itsID && itsName == other.itsName && itsRegion == other.itsRegion;
    }
};

inline void PrintTo(const XOutputObject& o, std::ostream* os) {
    const X3DRect& b = o.itsRegion.GetBounds();
    *os << o.itsID << " \"" << o.itsName << "\" [" << b.itsLeft << "," << b.itsTop << "," << b.itsFront << " - "
        << b.itsRight << "," << b.itsBottom << "," << b.itsBack << ") " << o.itsRegion.GetVolume() << " voxels";
}

struct XOutputSession {
    std::string itsName;
    std::vector<XOutputObject> itsObjects;
};

// The error number an action throws, 0 when it throws none.
class ArithmeticTest : public testing::Test {
protected:
    static constexpr X3DRect kDatasetBounds{0, 0, 0, 40, 40, 8};

    void SetUp() override {
        static std::atomic<int> counter{0};
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-arith-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        XSampleDB::OpenDefault(itsDir / "test.lmlib");
        itsImage = DB().AddSample(std::make_unique<XDataFolder>("Image"), XSampleDB::kRoot, -1,
                                  XSampleDB::kChildTypeNormal);
        itsFolder = XDataFolder::GetSessionsFolder(itsImage, true);
        auto view = std::make_unique<TestImageView>(kDatasetBounds, itsTimepoints);
        itsDataset = view.get();
        itsView = XViewManager::GetManager().AddView(std::move(view), itsImage);
    }
    void TearDown() override {
        XViewManager::GetManager().CloseView(itsView);
        XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }

    static XSampleDB& DB() { return XSampleDB::GetDB(); }

    // A session of region objects, each with its "Timepoint" and "Voxel Count"
    // (so that new objects are measured with the region statistics).
    UInt32 AddSession(const char* name, const std::vector<XPlannedObject>& objects) {
        auto session = std::make_unique<XDataMeasurementSession>(name);
        for (const XPlannedObject& plan : objects) {
            XRegionMeasurementObject object(plan.itsID, XString("Object " + std::to_string(plan.itsID)),
                                            plan.itsRegion);
            object.SetValue(plan.itsTimepoint, "Timepoint");
            object.SetValue(double(plan.itsRegion.GetVolume()), "Voxel Count");
            session->AddRow(object);
        }
        return DB().AddSample(std::move(session), itsFolder, -1, XSampleDB::kChildTypeDerived);
    }

    // Runs the operation at `index` (0 merge, 1 colocalise, 2 internalise,
    // 3 subtract) on the two sessions; returns the IDs of the stored outputs.
    std::vector<UInt32> Run(UInt32 index, UInt32 one, UInt32 two) {
        XArithmeticHelper helper(XViewManager::GetManager().GetTopView(), true);
        helper.SetCurrentOperation(index);
        helper.GetCurrentOperation()->SetSessionOne(one);
        helper.GetCurrentOperation()->SetSessionTwo(two);
        helper.PerformOperation();
        return helper.GetCurrentOperation()->GetOutputSessionIDs();
    }

    static XOutputSession Describe(UInt32 id) {
        XDBGetSample<XDataMeasurementSession> session(id);
        XOutputSession out{session->GetName(), {}};
        for (size_t row = 0; row < session->GetRowCount(); ++row) {
            const XMeasurementObject* object = session->GetRow(row);
            const auto* region = dynamic_cast<const XRegionMeasurementObject*>(object);
            out.itsObjects.push_back({object->GetID(), object->GetName(), region ? region->GetRegion() : X3DRegion()});
        }
        return out;
    }
    static std::vector<XOutputSession> DescribeAll(const std::vector<UInt32>& ids) {
        std::vector<XOutputSession> all;
        for (UInt32 id : ids) all.push_back(Describe(id));
        return all;
    }
    static double ValueOf(UInt32 session, size_t row, const char* name) {
        return XDBGetSample<XDataMeasurementSession>(session)->GetRow(row)->GetValue(name);
    }

    UInt32 itsTimepoints = 1;
    std::filesystem::path itsDir;
    UInt32 itsImage = 0, itsFolder = 0;
    XView* itsView = nullptr;
    TestDataset* itsDataset = nullptr;
};

}  // namespace arithmetic_test
