// Feedback of 500 selected region objects: selecting them and repainting the
// three panes of a display, repainting one 1024 x 1024 pane, and one 3D frame
// of their surfaces (Mesa in a GLX pbuffer when there is a display).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <numeric>
#include <unistd.h>

#include "TestHost.h"
#include "XBenchDataGenerator.h"
#include "XDataFolder.h"
#include "XDataMeasurementSession.h"
#include "XGLEntryPoints.h"
#include "XGLRenderable.h"
#include "XImageGC.h"
#include "XImagePane.h"
#include "XLabelScanner.h"
#include "XMeasureFeedbackHelper.h"
#include "XProgress.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XView.h"
#include "XViewManager.h"
#include "XVolumeDisplayProtocol.h"
#include "XVolumeRenderer.h"

// After the project's headers: Xlib's macros clash with names there.
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {
// XScene stops adding rows once the session holds this many; if the scan finds fewer labels, fewer
// are stored, and the counters report the number actually stored.
constexpr UInt32 kObjects = 500;

// A view that also serves as a volume display, handing the feedback helper three panes, a
// renderable root and a renderer. Redraw does nothing, so pixels appear only when the benchmarks
// call DrawPane or Render themselves.
class BenchDisplay : public XView, public XVolumeDisplayProtocol {
public:
    UInt32 GetCurrentTimepoint() const override { return 1; }
    UInt32 GetDisplayedSampleID() const override { return GetSampleID(); }
    void Redraw(bool) override {}
    XSpeaker& GetDisplaySpeaker() override { return *this; }
    XGLRenderable* GetFeedbackRoot() override { return &itsRoot; }
    XImagePane* GetXYPane() override { return &itsXY; }
    XImagePane* GetXZPane() override { return &itsXZ; }
    XImagePane* GetYZPane() override { return &itsYZ; }
    XVolumeRenderer* GetVolumeRenderer() override { return &itsRenderer; }

    // Public so the benchmarks can draw the panes and render the root directly.
    XGLRenderable itsRoot;
    XImagePane itsXY{XImagePane::Plane::kXY}, itsXZ{XImagePane::Plane::kXZ}, itsYZ{XImagePane::Plane::kYZ};
    XVolumeRenderer itsRenderer;
};

// The demo image's size (256 x 256 x 24) with 500 ellipsoids, as a session in a scratch library.
struct XScene {
    // Order matters: the test host starts first, the library opens before any AddSample, the
    // session goes into the image's sessions folder, and the view is added last, against the
    // image.
    XScene() {
        StartTestHost();
        XProgressDisabler quiet;
        XBenchDataGenerator::Options o;
        o.itsWidth = 256, o.itsHeight = 256, o.itsDepth = 24;
        o.itsObjectCount = 700, o.itsSpotCount = 0, o.itsMinRadius = 2.0, o.itsMaxRadius = 6.0;
        const XBenchDataGenerator data(o);
        auto stored = std::make_unique<XDataMeasurementSession>("Objects");
        for (const auto& label : XLabelScanner::ScanLabels(data.GetLabels())) {
            if (stored->GetRowCount() == kObjects) break;
            XRegionMeasurementObject object(SInt32(label.itsLabel), XString("Label " + std::to_string(label.itsLabel)),
                                            label.itsRegion);
            // UInt8 wraps the products, so label 10 gives green 370 → 114 and blue 910 → 142.
            object.SetColour(XARGB32Colour(255, UInt8(label.itsLabel * 37), UInt8(label.itsLabel * 91), 200));
            stored->AddRow(object);
        }
        // The selection is every stored row by index: 0, 1, …, n−1.
        objects.resize(stored->GetRowCount());
        std::iota(objects.begin(), objects.end(), 0u);
        // The process ID in the folder name keeps concurrent runs from sharing one scratch
        // library.
        folder = std::filesystem::temp_directory_path() / ("lm-feedback-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        XSampleDB::OpenDefault(folder / "bench.lmlib");
        image = XSampleDB::GetDB().AddSample(std::make_unique<XDataFolder>("Image"), XSampleDB::kRoot, -1,
                                             XSampleDB::kChildTypeNormal);
        session = XSampleDB::GetDB().AddSample(std::move(stored), XDataFolder::GetSessionsFolder(image, true), -1,
                                               XSampleDB::kChildTypeDerived);
        display = dynamic_cast<BenchDisplay*>(
            XViewManager::GetManager().AddView(std::make_unique<BenchDisplay>(), image));
    }
    // Teardown runs in reverse: the view closes before the library. The error_code overload keeps
    // a failed folder removal from throwing.
    ~XScene() {
        XViewManager::GetManager().CloseView(display);
        XSampleDB::CloseDefault();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    UInt32 image = 0, session = 0;
    std::vector<UInt32> objects;
    BenchDisplay* display = nullptr;
};

// Built on first use, before the timed loop of whichever benchmark runs first, and shared by all
// later ones until exit.
XScene& Scene() {
    static XScene ourScene;
    return ourScene;
}

// Each call paints overlays only, onto a fresh black canvas at origin 0 with the given zoom.
// DoNotOptimize on the pixels keeps the drawing from being dropped.
void DrawPane(XImagePane& pane, SInt32 width, SInt32 height, float zoom) {
    XImageGC gc(width, height, XGC::kBlack);
    pane.SetTransform(zoom, {0, 0});
    pane.DrawOverlays(gc);
    benchmark::DoNotOptimize(gc.GetPixels().data());
}

// Selecting the objects (records, overlays, renderables made) and repainting the three panes.
void BM_Select500AndRepaintThreePanes(benchmark::State& state) {
    XScene& scene = Scene();
    XMeasureFeedbackHelper helper;
    for (auto _ : state) {
        helper.SetFeedbackObjects(scene.objects, scene.session, scene.image);
        // At zoom 2 the panes match the 256 × 256 × 24 image: XY 512 × 512, XZ 512 × 48, YZ 48 ×
        // 512.
        DrawPane(scene.display->itsXY, 512, 512, 2.0f);
        DrawPane(scene.display->itsXZ, 512, 48, 2.0f);
        DrawPane(scene.display->itsYZ, 48, 512, 2.0f);
        // Clearing the selection untimed makes each iteration select from an empty state.
        state.PauseTiming();
        helper.SetFeedbackObjects({}, scene.session, scene.image);
        state.ResumeTiming();
    }
    state.counters["objects"] = double(scene.objects.size());
}
BENCHMARK(BM_Select500AndRepaintThreePanes)->Unit(benchmark::kMillisecond);

// One repaint of a 1024 x 1024 pane holding the 500 objects' overlays.
void BM_Repaint1024PaneWith500Overlays(benchmark::State& state) {
    XScene& scene = Scene();
    XMeasureFeedbackHelper helper;
    // Selecting once before the loop leaves only the repaint timed. 1024 is 256 at zoom 4.
    helper.SetFeedbackObjects(scene.objects, scene.session, scene.image);
    for (auto _ : state) DrawPane(scene.display->itsXY, 1024, 1024, 4.0f);
    state.counters["overlays"] = double(scene.display->itsXY.GetOverlays().size());
}
BENCHMARK(BM_Repaint1024PaneWith500Overlays)->Unit(benchmark::kMillisecond);

// One 3D frame of the 500 region surfaces, drawn by Mesa into a 512 x 512 pbuffer.
void BM_3DFrameOf500Surfaces(benchmark::State& state) {
    // A null name opens the display named by the DISPLAY environment variable.
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        state.SkipWithError("no X display (run under xvfb-run)");
        return;
    }
    // The list asks for a pbuffer-capable RGBA configuration with at least a 16-bit depth buffer;
    // None ends it.
    const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DEPTH_SIZE, 16, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(x, DefaultScreen(x), attributes, &count);
    const int size[] = {GLX_PBUFFER_WIDTH, 512, GLX_PBUFFER_HEIGHT, 512, None};
    // With no matching configuration, both the buffer and the context stay empty, so the check
    // below skips the benchmark.
    GLXPbuffer buffer = count ? glXCreatePbuffer(x, configs[0], size) : 0;
    GLXContext context = count ? glXCreateNewContext(x, configs[0], GLX_RGBA_TYPE, nullptr, True) : nullptr;
    if (configs) XFree(configs);
    // Short-circuits in order: no context, a failed bind, or unresolved GL entry points all skip.
    // Resolution happens only after a context is current.
    if (!context || !glXMakeContextCurrent(x, buffer, buffer, context) ||
        !XGLResolveEntryPoints([](const char* n) { return reinterpret_cast<void*>(glXGetProcAddress(reinterpret_cast<const GLubyte*>(n))); })) {
        state.SkipWithError("no GL context");
        XCloseDisplay(x);
        return;
    }
    XScene& scene = Scene();
    XMeasureFeedbackHelper helper;
    helper.SetFeedbackObjects(scene.objects, scene.session, scene.image);
    glViewport(0, 0, 512, 512);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The X and Y ranges span the 256-pixel image with Y downward. The ±100 depth range covers the
    // 24 slices after rotation.
    glOrtho(0, 256, 256, 0, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A 30° turn about the (1,1,0) axis shows the surfaces obliquely, so lighting shades them.
    glRotatef(30, 1, 1, 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene.display->itsRoot.Render();
        // glFinish makes each timed frame include completion of the rendering, not just its
        // submission.
        glFinish();
    }
    state.counters["renderables"] = double(scene.display->itsRoot.GetChildren().size());
    // Feedback is cleared before the context is released and destroyed, and the display closes
    // last.
    helper.SetFeedbackObjects({}, scene.session, scene.image);
    glXMakeContextCurrent(x, None, None, nullptr);
    glXDestroyContext(x, context);
    glXDestroyPbuffer(x, buffer);
    XCloseDisplay(x);
}
BENCHMARK(BM_3DFrameOf500Surfaces)->Unit(benchmark::kMillisecond);
}  // namespace
