// A measured session of 2,500 objects (every region strategy's values, the
// regions of a slab of the reference dataset): its stream form written and
// read back, stored in and loaded from a library, and its objects table
// exported as comma-delimited text.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "TestHost.h"
#include "XBenchDataGenerator.h"
#include "XCentroidMemntStgy.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XLabelScanner.h"
#include "XMemoryStream.h"
#include "XProgress.h"
#include "XRegionLengthMemntStgy.h"
#include "XRegionMeasurementObject.h"
#include "XRegionStatsMemntStgy.h"
#include "XSampleDB.h"
#include "XSurfaceAreaMemntStgy.h"
#include "XVolumeSelectionProtocol.h"
#include "WMeasurementsGeneralTable.h"

namespace {
// A dataset of the generated volumes, for the strategies that read intensities.
class XGeneratedDataset : public XVolumeSelectionProtocol {
public:
    // Serves the generator's volumes as a two-channel, one-timepoint dataset: channel 1 is the
    // nuclei, channel 2 the spots channel. It holds a reference, so the generator must outlive it,
    // as it does in XScene, where it is declared after the generator.
    explicit XGeneratedDataset(const XBenchDataGenerator& data) : itsData(data) {}
    UInt32 GetChannelCount() const override { return 2; }
    XString GetChannelName(UInt32 c) const override { return c == 1 ? "Nuclei" : "Spots"; }
    UInt32 GetTimepointCount() const override { return 1; }
    XTime GetTimepointTime(UInt32) const override { return XTime(0); }
    // Timepoint and channel are counted from 1; anything else gets nullptr.
    std::unique_ptr<XVolume> GetVolume(UInt32 t, UInt32 c) const override {
        if (t != 1 || c < 1 || c > 2) return nullptr;
        return std::make_unique<XVolume>(c == 1 ? itsData.GetNuclei() : itsData.GetSpotsChannel());
    }
    X3DRect GetDatasetBounds() const override { return itsData.GetLabels().GetBounds(); }
    void GetCalibration(double& x, double& y, double& z) const override { x = 0.2, y = 0.2, z = 0.5; }

private:
    const XBenchDataGenerator& itsData;
};

// The host, a library in a scratch folder, and the measured session stored in it.
struct XScene {
    // Builds what the benchmarks share: the host starts first, a 512 x 512 x 32 image of up to
    // 2500 objects and no spots is generated, every label found is measured by all four strategies
    // into an in-memory session, and a copy of that session is stored in a scratch library under
    // the image's sessions folder.
    XScene() {
        StartTestHost();
        XProgressDisabler quiet;
        XBenchDataGenerator::Options o;
        o.itsWidth = 512, o.itsHeight = 512, o.itsDepth = 32;
        o.itsObjectCount = 2500, o.itsSpotCount = 0;
        const XBenchDataGenerator data(o);
        const XGeneratedDataset dataset(data);
        const XMeasurementContext context(&dataset, 1);
        XRegionStatsMemntStgy stats;
        XCentroidMemntStgy centroid;
        XSurfaceAreaMemntStgy surface;
        XRegionLengthMemntStgy length;
        session = std::make_unique<XDataMeasurementSession>("Objects");
        // One row per label found, fewer than 2500 when the generator gave up placing some
        // objects; each object's id is its label.
        for (const auto& label : XLabelScanner::ScanLabels(data.GetLabels())) {
            XRegionMeasurementObject object(SInt32(label.itsLabel), XString("Label " + std::to_string(label.itsLabel)),
                                            label.itsRegion);
            object.SetValue(1.0, "Timepoint");
            for (XMeasurementStrategy* s : std::initializer_list<XMeasurementStrategy*>{&stats, &centroid, &surface, &length})
                s->Measure(object, context);
            session->AddRow(object);
        }
        folder = std::filesystem::temp_directory_path() / ("lm-session-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        XSampleDB::OpenDefault(folder / "bench.lmlib");
        image = XSampleDB::GetDB().AddSample(std::make_unique<XDataFolder>("Image"), XSampleDB::kRoot, -1,
                                             XSampleDB::kChildTypeNormal);
        sessions = XDataFolder::GetSessionsFolder(image, true);
        // The library is given a duplicate, so session stays in memory for the stream benchmarks
        // while stored names the library's copy.
        stored = XSampleDB::GetDB().AddSample(session->Duplicate(0), sessions, -1, XSampleDB::kChildTypeDerived);
    }
    // The library is closed before its folder is removed.
    ~XScene() {
        XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::unique_ptr<XDataMeasurementSession> session;
    std::filesystem::path folder;
    UInt32 image = 0, sessions = 0, stored = 0;
};

// Built on first use and kept until the program ends, so every benchmark here works on the same
// session.
XScene& Scene() {
    static XScene scene;
    return scene;
}

// Items are rows times iterations, reported as objects per second.
void PerObject(benchmark::State& state) {
    state.SetItemsProcessed(SInt64(state.iterations() * Scene().session->GetRowCount()));
}

void BM_SessionStreamWrite(benchmark::State& state) {
    Scene();  // made before the timing
    size_t bytes = 0;
    for (auto _ : state) {
        XMemoryStream stream;
        stream.WriteObject(*Scene().session, 0);
        bytes = stream.GetBuffer().size();
    }
    PerObject(state);
    state.SetBytesProcessed(SInt64(state.iterations() * bytes));
}
BENCHMARK(BM_SessionStreamWrite)->Unit(benchmark::kMillisecond);

// The bytes are written once before the loop; each iteration reads a fresh stream over them, so
// every read starts at the beginning.
void BM_SessionStreamRead(benchmark::State& state) {
    XMemoryStream written;
    written.WriteObject(*Scene().session, 0);
    const std::vector<UInt8> bytes = written.GetBuffer();
    for (auto _ : state) {
        XMemoryStream stream(bytes);
        benchmark::DoNotOptimize(stream.ReadObjectAs<XDataMeasurementSession>(0));
    }
    PerObject(state);
    state.SetBytesProcessed(SInt64(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SessionStreamRead)->Unit(benchmark::kMillisecond);

// Duplicating the session is inside the timing; only the delete is paused, which keeps the library
// from growing across iterations.
void BM_SessionStoreInLibrary(benchmark::State& state) {
    XProgressDisabler quiet;
    XSampleDB& db = XSampleDB::GetDB();
    for (auto _ : state) {
        const UInt32 id = db.AddSample(Scene().session->Duplicate(0), Scene().sessions, -1, XSampleDB::kChildTypeDerived);
        state.PauseTiming();
        db.DeleteSample(id);
        state.ResumeTiming();
    }
    PerObject(state);
}
BENCHMARK(BM_SessionStoreInLibrary)->Unit(benchmark::kMillisecond);

void BM_SessionLoadFromLibrary(benchmark::State& state) {
    XProgressDisabler quiet;
    for (auto _ : state) benchmark::DoNotOptimize(XSampleDB::GetDB().LoadWorkingCopy(Scene().stored));
    PerObject(state);
}
BENCHMARK(BM_SessionLoadFromLibrary)->Unit(benchmark::kMillisecond);

// Cell measuring on bind is switched off before the session is bound; the export is given a double
// quote and a comma.
void BM_ExportObjectsTableCsv(benchmark::State& state) {
    XProgressDisabler quiet;
    WMeasurementsGeneralTable table;
    table.SetMeasureCellsOnBind(false);
    table.BindSession(Scene().stored, Scene().image);
    size_t bytes = 0;
    for (auto _ : state) {
        XMemoryStream stream;
        table.Export(stream, true, "\"", ",");
        bytes = stream.GetBuffer().size();
    }
    PerObject(state);
    state.SetBytesProcessed(SInt64(state.iterations() * bytes));
}
BENCHMARK(BM_ExportObjectsTableCsv)->Unit(benchmark::kMillisecond);
}  // namespace
