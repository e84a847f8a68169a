// The overlays drawn into an in-memory canvas, checked at chosen pixels.
#include <gtest/gtest.h>

#include "FeedbackFixture.h"
#include "XImageGC.h"
#include "XPolyLineFeedbackImageOverlay.h"
#include "XRegionFeedbackImageOverlay.h"

using namespace feedback_test;

namespace {
constexpr UInt32 kBackground = 0xFF000000;
constexpr UInt32 Rgb(UInt32 r, UInt32 g, UInt32 b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

// Ten canvas pixels per voxel, pane origin at the canvas origin.
struct Canvas {
    XImagePane itsPane{XImagePane::Plane::kXY};
    XImageGC itsGC{120, 120, kBackground};
    Canvas() { itsPane.SetTransform(10.0f, {0, 0}); }
};

// A 4 x 3 voxel box at (2, 2) in colour (200, 100, 0), ID 7.
XImageOverlayPtr BoxOverlay(XImagePane::Plane plane = XImagePane::Plane::kXY) {
    auto overlays = XRegionFeedbackImageOverlay::CreateOverlays(X3DRegion(X3DRect(2, 2, 1, 6, 5, 3)), 7,
                                                                XARGB32Colour(255, 200, 100, 0), 0.5);
    return std::move(overlays[size_t(plane)]);
}
}  // namespace

using OverlayTest = FeedbackTest;

TEST_F(OverlayTest, ARegionBlendsAtTheOpacityWithItsOutline) {
    XMeasureFeedbackHelper::SetShowIDs(false);
    struct Case {
        bool objects, outlines;
        UInt32 inside, edge;
    };
    for (const Case& c : {Case{true, false, Rgb(100, 50, 0), Rgb(100, 50, 0)},
                          Case{true, true, Rgb(100, 50, 0), Rgb(200, 100, 0)},
                          Case{false, true, kBackground, Rgb(200, 100, 0)},
                          Case{false, false, kBackground, kBackground}}) {
        SCOPED_TRACE(testing::Message() << "objects " << c.objects << ", outlines " << c.outlines);
        XMeasureFeedbackHelper::SetShowObjects(c.objects);
        XMeasureFeedbackHelper::SetShowOutlines(c.outlines);
        Canvas canvas;
        XImageOverlayPtr overlay = BoxOverlay();
        overlay->Draw(canvas.itsPane, canvas.itsGC);
        EXPECT_EQ(canvas.itsGC.GetPixel(35, 35), c.inside);  // voxel (3, 3)
        EXPECT_EQ(canvas.itsGC.GetPixel(20, 35), c.edge);    // the left edge of voxel (2, 3)
        EXPECT_EQ(canvas.itsGC.GetPixel(15, 35), kBackground);
        EXPECT_EQ(canvas.itsGC.GetPixel(65, 35), kBackground);
    }
}

TEST_F(OverlayTest, TheOpacityIsReadAtEveryRepaint) {
    XMeasureFeedbackHelper::SetShowIDs(false);
    XMeasureFeedbackHelper::SetShowOutlines(false);
    XImageOverlayPtr overlay = BoxOverlay();
    XMeasureFeedbackHelper::SetFeedbackOpacity(1.0);
    Canvas canvas;
    overlay->Draw(canvas.itsPane, canvas.itsGC);
    EXPECT_EQ(canvas.itsGC.GetPixel(35, 35), Rgb(200, 100, 0));
}

TEST_F(OverlayTest, TheLabelSitsInsideTheTopRightCorner) {
    XMeasureFeedbackHelper::SetShowOutlines(false);
    Canvas canvas;
    XImageOverlayPtr overlay = BoxOverlay();
    overlay->Draw(canvas.itsPane, canvas.itsGC);
    // Bounds (20, 20)-(60, 50); "7" is 7 x 16, so the box is (49, 20)-(60, 38).
    const XImageGC& gc = canvas.itsGC;
    ASSERT_EQ(gc.GetTexts().size(), 1u);
    EXPECT_EQ(gc.GetTexts()[0].itsText, "7");
    EXPECT_EQ(gc.GetTexts()[0].itsRect, (XRect{49, 20, 60, 38}));
    EXPECT_EQ(gc.GetTexts()[0].itsColour, XGC::kBlack);
    const UInt32 label = Rgb(100, 50, 0);  // the colour scaled by 0.5
    EXPECT_EQ(gc.GetPixel(49, 30), label);  // the box's left side
    EXPECT_EQ(gc.GetPixel(55, 37), label);  // its bottom
    EXPECT_EQ(gc.GetPixel(50, 22), XGC::kWhite);
    EXPECT_EQ(gc.GetPixel(20, 45), label);  // the frame round the bounding rectangle
    EXPECT_EQ(gc.GetPixel(59, 45), label);
    EXPECT_EQ(gc.GetPixel(48, 30), Rgb(100, 50, 0));  // blended fill beside the label
    EXPECT_EQ(gc.GetPixel(35, 45), Rgb(100, 50, 0));
}

TEST_F(OverlayTest, TheOtherPlanesShowTheRegionsProjection) {
    XMeasureFeedbackHelper::SetShowIDs(false);
    XMeasureFeedbackHelper::SetShowOutlines(false);
    // The box spans x 2..6, y 2..5, z 1..3: XZ pane (x, z), YZ pane (z, y).
    struct Case {
        XImagePane::Plane plane;
        XRect bounds;
    };
    for (const Case& c : {Case{XImagePane::Plane::kXZ, XRect{2, 1, 6, 3}}, Case{XImagePane::Plane::kYZ, XRect{1, 2, 3, 5}}}) {
        auto* overlay = dynamic_cast<XRegionFeedbackImageOverlay*>(BoxOverlay(c.plane).release());
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->GetImageBounds(), c.bounds);
        overlay->Destroy();
    }
}

TEST_F(OverlayTest, ARegionWithoutAnImageDrawsNothing) {
    auto overlays = XRegionFeedbackImageOverlay::CreateOverlays(X3DRegion(), 3, XARGB32Colour(255, 1, 2, 3), 0.5);
    Canvas canvas;
    overlays[0]->Draw(canvas.itsPane, canvas.itsGC);
    EXPECT_TRUE(canvas.itsGC.GetTexts().empty());
    EXPECT_EQ(std::count(canvas.itsGC.GetPixels().begin(), canvas.itsGC.GetPixels().end(), kBackground),
              ptrdiff_t(canvas.itsGC.GetPixels().size()));
}

TEST_F(OverlayTest, ArrowsFollowTheirMode) {
    XMeasureFeedbackHelper::SetShowIDs(false);
    // A (2, 5) -> B (8, 5) -> C (8, 11): lines (A, B) and (B, C); A ends the line, B does not.
    X3DPolyLine line;
    const UInt32 a = line.AddNode({2, 5, 0}), b = line.AddNode({8, 5, 0}), c = line.AddNode({8, 11, 0});
    line.AddLine(a, b);
    line.AddLine(b, c);
    line.SetColour(XARGB32Colour(255, 0, 0, 255));
    // Pixels off the lines inside each possible arrow.
    const XPointF tipAtA{31, 54}, middleAB{57, 54}, tipAtB{86, 61}, middleBC{86, 87};
    struct Case {
        UInt32 mode;
        std::vector<bool> expected;  // tipAtA, middleAB, tipAtB, middleBC
    };
    for (const Case& k : {Case{0, {false, false, false, false}}, Case{1, {false, true, false, true}},
                          Case{2, {true, false, true, false}}, Case{3, {true, false, false, false}},
                          Case{4, {false, false, false, false}}}) {
        SCOPED_TRACE(testing::Message() << "mode " << k.mode);
        XPolyLineDisplayHelper style;
        style.SetShowNodes(false);
        style.SetArrowMode(k.mode);
        XPolyLineFeedbackImageOverlay overlay(line, style, 1);
        Canvas canvas;
        overlay.Draw(canvas.itsPane, canvas.itsGC);
        int i = 0;
        for (XPointF p : {tipAtA, middleAB, tipAtB, middleBC})
            EXPECT_EQ(canvas.itsGC.GetPixel(SInt32(p.x), SInt32(p.y)) == Rgb(0, 0, 255), k.expected[i++])
                << "point " << i;
        EXPECT_EQ(canvas.itsGC.GetPixel(50, 55), Rgb(0, 0, 255)) << "the line A-B";
    }
    // The arrow's own geometry: 8 pixels long and pointing at the first node.
    std::vector<XPointF> arrow = XPolyLineFeedbackImageOverlay::ArrowFor({25, 55}, {85, 55}, 2, 1);
    ASSERT_EQ(arrow.size(), 3u);
    EXPECT_FLOAT_EQ(arrow[0].x, 25);
    EXPECT_FLOAT_EQ(arrow[1].x, 33);
    EXPECT_FLOAT_EQ(arrow[1].y, 57);
    EXPECT_FLOAT_EQ(arrow[2].y, 53);
}

TEST_F(OverlayTest, APolylineShowsNodesAndItsLabelBesideTheLastNode) {
    X3DPolyLine line;
    line.AddNode({4, 4, 0});
    line.SetColour(XARGB32Colour(255, 0, 200, 0));
    XPolyLineDisplayHelper style;
    style.SetAsMeasured();
    XPolyLineFeedbackImageOverlay overlay(line, style, 12);
    Canvas canvas;
    overlay.Draw(canvas.itsPane, canvas.itsGC);
    const XImageGC& gc = canvas.itsGC;
    // The node's centre is (45, 45): a 5 x 5 square, and "12" (14 x 16) 6 pixels to the right.
    EXPECT_EQ(gc.GetPixel(43, 43), Rgb(0, 200, 0));
    EXPECT_EQ(gc.GetPixel(47, 47), Rgb(0, 200, 0));
    EXPECT_EQ(gc.GetPixel(48, 45), kBackground);
    ASSERT_EQ(gc.GetTexts().size(), 1u);
    EXPECT_EQ(gc.GetTexts()[0].itsText, "12");
    EXPECT_EQ(gc.GetTexts()[0].itsRect, (XRect{51, 37, 65, 53}));
    EXPECT_EQ(gc.GetPixel(49, 45), Rgb(0, 200, 0));  // the box's frame, 2 pixels left of the text
    EXPECT_EQ(gc.GetPixel(50, 37), XGC::kWhite);

    // Without IDs, no label.
    XMeasureFeedbackHelper::SetShowIDs(false);
    Canvas plain;
    overlay.Draw(plain.itsPane, plain.itsGC);
    EXPECT_TRUE(plain.itsGC.GetTexts().empty());
    EXPECT_EQ(plain.itsGC.GetPixel(50, 37), kBackground);
}
