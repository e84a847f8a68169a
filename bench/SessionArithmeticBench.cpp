// Session arithmetic on two large sessions at one timepoint: 10,000 regions
// against 20,000, scattered small balls over a 2000 x 2000 x 40 dataset so
// that about a third of them touch a partner.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

#include "TestDataset.h"
#include "XArithmeticHelper.h"
#include "XArithmeticOperation.h"
#include "XDBGetSample.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XDatabaseClassRegistration.h"
#include "XMeasurementClassRegistration.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XView.h"
#include "XViewManager.h"

namespace {
// The dataset the view covers; the balls from AddSession fit inside it: a centre of 6 to 1993 with
// a radius of at most 5 gives boxes from 1 to 1999 in x and y, and a z of 6 to 33 gives 1 to 39,
// under the depth of 40.
constexpr X3DRect kBounds(0, 0, 0, 2000, 2000, 40);

// A view that is also a TestDataset over kBounds; RunOperation passes the manager's top view to
// each XArithmeticHelper.
class BenchImageView : public XView, public TestDataset {
public:
    BenchImageView() : TestDataset(kBounds, 1, 1, XVoxelType::kUInt8) {}
};

// Mask bytes run x fastest, then y, then z, matching the box of side 2r + 1: for r = 2 that is 125
// bytes, 255 inside the sphere and 0 outside.
X3DRegion Ball(SInt32 cx, SInt32 cy, SInt32 cz, SInt32 r) {
    X3DRect box(cx - r, cy - r, cz - r, cx + r + 1, cy + r + 1, cz + r + 1);
    std::vector<UInt8> mask(box.GetVolume());
    size_t i = 0;
    for (SInt32 z = -r; z <= r; ++z)
        for (SInt32 y = -r; y <= r; ++y)
            for (SInt32 x = -r; x <= r; ++x) mask[i++] = x * x + y * y + z * z <= r * r ? 255 : 0;
    return X3DRegion(box, mask.data());
}

// Draws count balls of radius 2 to 5, gives them ids from 1, a Timepoint of 1 and their voxel
// count, hands the session to the library under folder, and returns the new sample id. Both
// sessions draw from one generator, so the second session's balls depend on the first being made
// before it.
UInt32 AddSession(const char* name, size_t count, UInt32 folder, std::mt19937& random) {
    std::uniform_int_distribution<SInt32> xy(6, 1993), z(6, 33), radius(2, 5);
    auto session = std::make_unique<XDataMeasurementSession>(name);
    for (size_t i = 0; i < count; ++i) {
        const X3DRegion ball = Ball(xy(random), xy(random), z(random), radius(random));
        XRegionMeasurementObject object(SInt32(i + 1), "Object", ball);
        object.SetValue(1.0, "Timepoint");
        object.SetValue(double(ball.GetVolume()), "Voxel Count");
        session->AddRow(object);
    }
    return XSampleDB::GetDB().AddSample(std::move(session), folder, -1, XSampleDB::kChildTypeDerived);
}

// A library with an image sample, two sessions and a view over a dataset.
class Scene {
public:
    Scene() {
        RegisterDatabaseClasses();
        RegisterMeasurementClasses();
        itsDir = std::filesystem::temp_directory_path() / ("lm-arith-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(itsDir);
        XSampleDB::OpenDefault(itsDir / "bench.lmlib");
        const UInt32 image = XSampleDB::GetDB().AddSample(std::make_unique<XDataFolder>("Image"), XSampleDB::kRoot,
                                                          -1, XSampleDB::kChildTypeNormal);
        const UInt32 folder = XDataFolder::GetSessionsFolder(image, true);
        // A fixed seed makes both sessions the same on every run.
        std::mt19937 random(7);
        itsOne = AddSession("Ten thousand", 10000, folder, random);
        itsTwo = AddSession("Twenty thousand", 20000, folder, random);
        itsView = XViewManager::GetManager().AddView(std::make_unique<BenchImageView>(), image);
    }
    // The view is closed and the library shut before its folder is removed.
    ~Scene() {
        XViewManager::GetManager().CloseView(itsView);
        XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(itsDir, ec);
    }
    UInt32 itsOne = 0, itsTwo = 0;

private:
    std::filesystem::path itsDir;
    XView* itsView = nullptr;
};

void RunOperation(benchmark::State& state, UInt32 index) {
    // Built on the first call and shared by all four benchmarks, so the inputs are made once and
    // stay until the program ends.
    static Scene scene;
    size_t outputObjects = 0;
    for (auto _ : state) {
        XArithmeticHelper helper(XViewManager::GetManager().GetTopView(), true);
        helper.SetCurrentOperation(index);
        helper.GetCurrentOperation()->SetSessionOne(scene.itsOne);
        helper.GetCurrentOperation()->SetSessionTwo(scene.itsTwo);
        helper.PerformOperation();
        // Counting and deleting the output sessions is left out of the timing; deleting them
        // leaves each iteration the same library the first one had.
        state.PauseTiming();
        outputObjects = 0;
        for (UInt32 id : helper.GetCurrentOperation()->GetOutputSessionIDs()) {
            outputObjects += XDBGetSample<XDataMeasurementSession>(id)->GetRowCount();
            XSampleDB::GetDB().DeleteSample(id);
        }
        state.ResumeTiming();
    }
    // The count is from the last iteration.
    state.counters["output objects"] = double(outputObjects);
}
}  // namespace

static void BM_Colocalise10000x20000(benchmark::State& state) { RunOperation(state, 1); }
BENCHMARK(BM_Colocalise10000x20000)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_Internalise10000x20000(benchmark::State& state) { RunOperation(state, 2); }
BENCHMARK(BM_Internalise10000x20000)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_Subtract10000x20000(benchmark::State& state) { RunOperation(state, 3); }
BENCHMARK(BM_Subtract10000x20000)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_Merge10000x20000(benchmark::State& state) { RunOperation(state, 0); }
BENCHMARK(BM_Merge10000x20000)->Unit(benchmark::kMillisecond)->Iterations(3);
