// The 3D feedback drawn by Mesa into an offscreen framebuffer (a GLX
// pbuffer of a compatibility-profile context on the test's X server).
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "X3DRegion.h"
#include "XGLEntryPoints.h"
#include "XGLRenderable.h"
#include "XMeasureFeedbackHelper.h"
#include "XPolyLineDisplayHelper.h"

// After the project's headers: Xlib defines macros (None, Status) that clash with names there.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {
constexpr int kSize = 64;  // pixels; the scene shows voxels 0..16 on both axes, 4 pixels each

// An offscreen GL context, current while it lives.
class OffscreenGL {
public:
    // Opens the default X display and takes the first framebuffer config with pbuffer support and
    // 8-bit red, green and blue. It makes a kSize by kSize pbuffer current with a new context. Any
    // failing step leaves itsCurrent false, which SetUp turns into a skip.
    OffscreenGL() {
        itsDisplay = XOpenDisplay(nullptr);
        if (!itsDisplay) return;
        const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8,
                                  GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig(itsDisplay, DefaultScreen(itsDisplay), attributes, &count);
        if (!configs || count == 0) return;
        const int size[] = {GLX_PBUFFER_WIDTH, kSize, GLX_PBUFFER_HEIGHT, kSize, None};
        itsBuffer = glXCreatePbuffer(itsDisplay, configs[0], size);
        // A context made this way is a compatibility one: the current colour exists.
        itsContext = glXCreateNewContext(itsDisplay, configs[0], GLX_RGBA_TYPE, nullptr, True);
        XFree(configs);
        // Short-circuits: glXMakeContextCurrent is called only when both the pbuffer and the
        // context exist.
        itsCurrent = itsBuffer && itsContext && glXMakeContextCurrent(itsDisplay, itsBuffer, itsBuffer, itsContext);
    }
    ~OffscreenGL() {
        if (itsDisplay) {
            // Unbinds first, so neither the context nor the pbuffer is current when it is
            // destroyed; the null checks skip whatever was never made.
            glXMakeContextCurrent(itsDisplay, None, None, nullptr);
            if (itsContext) glXDestroyContext(itsDisplay, itsContext);
            if (itsBuffer) glXDestroyPbuffer(itsDisplay, itsBuffer);
            XCloseDisplay(itsDisplay);
        }
    }
    bool IsCurrent() const { return itsCurrent; }

private:
    Display* itsDisplay = nullptr;
    GLXPbuffer itsBuffer = 0;
    GLXContext itsContext = nullptr;
    bool itsCurrent = false;
};

// Reads the GL current colour while the scene draws it.
class ColourProbe : public XGLRenderable {
public:
    std::array<float, 4> itsSeen{};

protected:
    // Queries the colour that is current at the moment this child is drawn, so a test sees what
    // the parent left in place for its children.
    void RenderSelf() override { fnglGetFloatv(GL_CURRENT_COLOR, itsSeen.data()); }
};

class GLFeedbackTest : public testing::Test {
protected:
    void SetUp() override {
        itsGL = std::make_unique<OffscreenGL>();
        // GTEST_SKIP here skips the test body, so no test draws without a current context.
        if (!itsGL->IsCurrent()) GTEST_SKIP() << "no GL context could be made (no X display or no GLX pbuffer)";
        ASSERT_TRUE(XGLResolveEntryPoints(
            [](const char* name) { return reinterpret_cast<void*>(glXGetProcAddress(reinterpret_cast<const GLubyte*>(name))); }));
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Maps scene x and y 0..16 onto the 64-pixel viewport at 4 pixels per unit, with the
        // origin at the bottom left as glReadPixels expects; the wide z range keeps slabs near z 0
        // unclipped.
        glOrtho(0, 16, 0, 16, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // With lighting and depth testing off, the buffer receives the current colour unchanged,
        // so pixels can be compared byte for byte.
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Both display flags are set through static calls and outlive a single test; turning them
        // on here and again in TearDown keeps one test's choice from reaching the next.
        XMeasureFeedbackHelper::SetShowObjects(true);
        XMeasureFeedbackHelper::SetShowOutlines(true);
    }
    void TearDown() override {
        XMeasureFeedbackHelper::SetShowObjects(true);
        XMeasureFeedbackHelper::SetShowOutlines(true);
    }

    // The colour of voxel column (x, y) of the picture, as bytes.
    static std::array<int, 3> Pixel(int x, int y) {
        glFinish();
        unsigned char rgba[4] = {};
        // Reads the centre of the voxel's 4x4 pixel cell, away from its edges; voxel (4, 4) is
        // pixel (18, 18).
        glReadPixels(x * 4 + 2, y * 4 + 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    std::unique_ptr<OffscreenGL> itsGL;
};

// An L: the box 2..8 x 2..8 x 0..1 without its corner 5..8 x 5..8.
X3DRegion LShape() {
    // The mask holds one byte per voxel of the 6 x 6 x 1 box, x running fastest. Clearing
    // box-relative x and y 3..5 removes absolute 5..7, so voxel (6, 6) lies in the box but not in
    // the region, while (2, 7) stays in it.
    const X3DRect box(2, 2, 0, 8, 8, 1);
    std::vector<UInt8> mask(36, 1);
    for (int y = 3; y < 6; ++y)
        for (int x = 3; x < 6; ++x) mask[size_t(y * 6 + x)] = 0;
    return X3DRegion(box, mask.data());
}
}  // namespace

TEST_F(GLFeedbackTest, AnObjectDrawsInItsColourAndLeavesTheCurrentColourAsItWas) {
    std::unique_ptr<XGLRenderable> renderable =
        XMeasureFeedbackHelper::CreateRegionRenderable(X3DRegion(X3DRect(2, 2, 0, 6, 6, 2)), XARGB32Colour(255, 255, 0, 128));
    ColourProbe probe;
    // As a child, the probe runs during the region's drawing and records the colour set for it.
    renderable->AddChild(&probe);
    glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
    renderable->Render();

    EXPECT_FLOAT_EQ(probe.itsSeen[0], 1.0f);
    EXPECT_FLOAT_EQ(probe.itsSeen[1], 0.0f);
    // The blue byte 128 becomes 128 / 255, about 0.50196; alpha 255 becomes 1.0.
    EXPECT_NEAR(probe.itsSeen[2], 0.50196f, 1e-5);
    EXPECT_FLOAT_EQ(probe.itsSeen[3], 1.0f);
    GLfloat after[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, after);
    EXPECT_FLOAT_EQ(after[0], 0.25f);
    EXPECT_FLOAT_EQ(after[1], 0.5f);
    EXPECT_FLOAT_EQ(after[2], 0.75f);
    EXPECT_FLOAT_EQ(after[3], 0.5f);

    EXPECT_EQ(Pixel(4, 4), (std::array<int, 3>{255, 0, 128}));
    EXPECT_EQ(Pixel(1, 1), (std::array<int, 3>{0, 0, 0}));
    // The region's right edge 6 is exclusive, so voxel column 6 lies just outside it.
    EXPECT_EQ(Pixel(6, 4), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(GLFeedbackTest, ShowingOnlyOutlinesDrawsTheRegionsBox) {
    struct Case {
        bool objects;
        std::array<int, 3> corner;  // a voxel of the box outside the region
    };
    // With objects shown, a box voxel cut out of the L stays black; with only outlines it takes
    // the colour too. The L itself is coloured in both cases, and (9, 4), outside the box, in
    // neither.
    for (const Case& c : {Case{true, {0, 0, 0}}, Case{false, {0, 200, 0}}}) {
        SCOPED_TRACE(c.objects ? "objects" : "outlines only");
        XMeasureFeedbackHelper::SetShowObjects(c.objects);
        // Cleared per case so the first case's drawing cannot satisfy the second's checks.
        glClear(GL_COLOR_BUFFER_BIT);
        XMeasureFeedbackHelper::CreateRegionRenderable(LShape(), XARGB32Colour(255, 0, 200, 0))->Render();
        EXPECT_EQ(Pixel(6, 6), c.corner);
        EXPECT_EQ(Pixel(2, 7), (std::array<int, 3>{0, 200, 0}));
        EXPECT_EQ(Pixel(9, 4), (std::array<int, 3>{0, 0, 0}));
    }
}

TEST_F(GLFeedbackTest, ALineDrawsInItsColourAndTwoObjectsDoNotShareTheirs) {
    X3DPolyLine line;
    line.AddLine(line.AddNode({1, 10, 0}), line.AddNode({12, 10, 0}));
    XPolyLineDisplayHelper style;
    style.SetAsMeasured();
    XGLRenderable root;
    std::unique_ptr<XGLRenderable> first =
        XMeasureFeedbackHelper::CreatePolyLineRenderable(line, style, XARGB32Colour(255, 0, 0, 255));
    std::unique_ptr<XGLRenderable> second =
        XMeasureFeedbackHelper::CreateRegionRenderable(X3DRegion(X3DRect(2, 2, 0, 4, 4, 1)), XARGB32Colour(255, 255, 255, 0));
    root.AddChild(first.get());
    root.AddChild(second.get());
    ColourProbe between;
    // The probe checks that the green set before Render is current again after the line has drawn
    // in blue.
    root.AddChild(&between, 1);
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    root.Render();
    EXPECT_FLOAT_EQ(between.itsSeen[1], 1.0f) << "the line's colour leaked into the next renderable";
    EXPECT_FLOAT_EQ(between.itsSeen[2], 0.0f);
    // Voxel (6, 10) lies on the line from x 1 to 12 at y 10, and (3, 3) lies inside the 2..4
    // region.
    EXPECT_EQ(Pixel(6, 10), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(Pixel(3, 3), (std::array<int, 3>{255, 255, 0}));
}
