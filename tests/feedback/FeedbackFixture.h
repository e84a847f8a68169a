/*
 * Sets up each gtest test with a fresh sample library in its own temporary directory, holding two
 * placeholder image samples. Tests add a measurement session of two regions and two lines with
 * AddSession. They open a FakeDisplay on a sample with Open, which registers it with the view
 * manager. Each fake display can leave out its feedback root, any of its three panes or its
 * renderer, and its renderer counts feedback calls. The feedback options are global, so they are
 * reset to fixed values both before and after each test. TearDown closes all views before it
 * closes the library and deletes the directory.
 */
#pragma once
// A library with an image sample and a session of regions and lines, fake
// volume displays made of the parts a test asks for, and the feedback
// options at their defaults around every test.
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "CorvaneInternalError.h"
#include "XDataFloat.h"
#include "XDataMeasurementSession.h"
#include "XGLRenderable.h"
#include "XImagePane.h"
#include "XMeasureFeedbackHelper.h"
#include "XPolyLineMeasurementObject.h"
#include "XRegionMeasurementObject.h"
#include "XSampleDB.h"
#include "XView.h"
#include "XViewManager.h"
#include "XVolumeDisplayProtocol.h"
#include "XVolumeRenderer.h"

namespace feedback_test {

// A volume renderer that counts what it is asked and may refuse a kind.
class CountingRenderer : public XVolumeRenderer {
public:
    bool itsAcceptsRegions = true;
    bool itsAcceptsLines = true;
    // itsAdds counts region and polyline adds together and itsRemoves both kinds of removal.
    // itsUpdates counts region updates only.
    int itsAdds = 0, itsUpdates = 0, itsRemoves = 0;

    bool AcceptsRegionFeedback() const override { return itsAcceptsRegions; }
    bool AcceptsPolyLineFeedback() const override { return itsAcceptsLines; }
    // Counts the call, then forwards it, so the base class still keeps the feedback and hands back
    // its ID.
    UInt32 AddRegionFeedback(const X3DRegion& r, const XARGB32Colour& c, UInt32 mode) override {
        ++itsAdds;
        return XVolumeRenderer::AddRegionFeedback(r, c, mode);
    }
    void UpdateRegionFeedback(const X3DRegion& r, const XARGB32Colour& c, UInt32 mode, UInt32 id) override {
        ++itsUpdates;
        XVolumeRenderer::UpdateRegionFeedback(r, c, mode, id);
    }
    UInt32 AddPolyLineFeedback(const X3DPolyLine& p, const XPolyLineDisplayHelper& s, const XARGB32Colour& c) override {
        ++itsAdds;
        return XVolumeRenderer::AddPolyLineFeedback(p, s, c);
    }
    void RemoveRegionFeedback(UInt32 id) override {
        ++itsRemoves;
        XVolumeRenderer::RemoveRegionFeedback(id);
    }
    void RemovePolyLineFeedback(UInt32 id) override {
        ++itsRemoves;
        XVolumeRenderer::RemovePolyLineFeedback(id);
    }
};

// Which parts a fake display has.
struct Parts {
    bool itsRoot = true;
    bool itsXY = true, itsXZ = true, itsYZ = true;
    bool itsRenderer = true;
};

// Serves as both a view and a volume display. It is its own speaker, so messages it speaks reach
// listeners on the display.
class FakeDisplay : public XView, public XVolumeDisplayProtocol {
public:
    explicit FakeDisplay(Parts parts = {}) : itsParts(parts) {}

    UInt32 GetCurrentTimepoint() const override { return itsTimepoint; }
    UInt32 GetDisplayedSampleID() const override { return GetSampleID(); }
    void Redraw(bool) override { ++itsRedraws; }
    XSpeaker& GetDisplaySpeaker() override { return *this; }
    // Each part getter answers null when that part is switched off in itsParts.
    XGLRenderable* GetFeedbackRoot() override { return itsParts.itsRoot ? &itsRoot : nullptr; }
    XImagePane* GetXYPane() override { return itsParts.itsXY ? &itsXY : nullptr; }
    XImagePane* GetXZPane() override { return itsParts.itsXZ ? &itsXZ : nullptr; }
    XImagePane* GetYZPane() override { return itsParts.itsYZ ? &itsYZ : nullptr; }
    XVolumeRenderer* GetVolumeRenderer() override { return itsParts.itsRenderer ? &itsRenderer : nullptr; }
    void SampleChanged(UInt32) override { SpeakMessage(XVDPSampleChangedMessage(this)); }
    // Changes the timepoint and announces it with the same sample-changed message that
    // SampleChanged sends.
    void SetTimepoint(UInt32 t) {
        itsTimepoint = t;
        SpeakMessage(XVDPSampleChangedMessage(this));
    }

    Parts itsParts;
    // Starts at 1, which differs from object 0's timepoint of 3.
    UInt32 itsTimepoint = 1;
    int itsRedraws = 0;
    XGLRenderable itsRoot;
    XImagePane itsXY{XImagePane::Plane::kXY}, itsXZ{XImagePane::Plane::kXZ}, itsYZ{XImagePane::Plane::kYZ};
    CountingRenderer itsRenderer;
};

class FeedbackTest : public testing::Test {
protected:
    void SetUp() override {
        // The process ID plus a shared counter keep directories distinct across tests and across
        // test processes.
        static std::atomic<int> counter{0};
        itsDir = std::filesystem::temp_directory_path() /
                 ("lm-feedback-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(itsDir);
        XSampleDB::OpenDefault(itsDir / "test.lmlib");
        itsImage = AddPlaceholder("Image");
        itsOtherImage = AddPlaceholder("Other image");
        ResetOptions();
    }
    void TearDown() override {
        XViewManager& manager = XViewManager::GetManager();
        while (!manager.GetViews().empty()) manager.CloseView(manager.GetViews().back().get());
        ResetOptions();
        XSampleDB::CloseDefault();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::filesystem::remove_all(itsDir, ec);
    }

    static void ResetOptions() {
        XMeasureFeedbackHelper::SetFeedbackOpacity(0.5);
        XMeasureFeedbackHelper::SetShowIDs(true);
        XMeasureFeedbackHelper::SetShowObjects(true);
        XMeasureFeedbackHelper::SetShowOutlines(true);
        XMeasureFeedbackHelper::SetShowCurrentTpOnly(false);
    }

    static UInt32 AddPlaceholder(const XString& name) {
        // A float sample holding 0.0 stands under the root as the image that sessions hang from.
        return XSampleDB::GetDB().AddSample(std::make_unique<XDataFloat>(name, 0.0), XSampleDB::kRoot, -1,
                                            XSampleDB::kChildTypeNormal);
    }

    // Objects: 0 region (timepoint 3), 1 region (no timepoint), 2 line
    // "Track 5", 3 line "Track5".
    UInt32 AddSession(UInt32 image) {
        auto session = std::make_unique<XDataMeasurementSession>("s");
        // r0 covers (1, 1, 0) to (4, 3, 2). It has colour ARGB 255, 255, 0, 128 and a Timepoint
        // value of 3; r1 gets neither.
        XRegionMeasurementObject r0(1, "r0", X3DRegion(X3DRect(1, 1, 0, 4, 3, 2)));
        r0.SetColour(XARGB32Colour(255, 255, 0, 128));
        r0.SetValue(3, "Timepoint");
        XRegionMeasurementObject r1(2, "r1", X3DRegion(X3DRect(5, 5, 1, 7, 8, 2)));
        X3DPolyLine line;
        // The line has two nodes joined by one segment. Both line objects share it and differ only
        // by the space in their names.
        line.AddLine(line.AddNode({1, 1, 1}), line.AddNode({5, 2, 1}));
        XPolyLineMeasurementObject l2(3, "Track 5", line), l3(4, "Track5", line);
        // Rows are added in the order r0, r1, l2, l3. Their IDs run 1 to 4 and their row indices 0
        // to 3.
        for (const XMeasurementObject* o : std::initializer_list<const XMeasurementObject*>{&r0, &r1, &l2, &l3})
            session->AddRow(*o);
        // The session is stored as a derived child of the given image sample.
        return XSampleDB::GetDB().AddSample(std::move(session), image, -1, XSampleDB::kChildTypeDerived);
    }

    FakeDisplay& Open(UInt32 sample, Parts parts = {}) {
        // The reference cast throws std::bad_cast if the manager hands back a view that is not a
        // FakeDisplay.
        return dynamic_cast<FakeDisplay&>(
            *XViewManager::GetManager().AddView(std::make_unique<FakeDisplay>(parts), sample));
    }

    std::filesystem::path itsDir;
    UInt32 itsImage = 0, itsOtherImage = 0;
};

}  // namespace feedback_test
