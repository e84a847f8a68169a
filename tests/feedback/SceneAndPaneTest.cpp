// The scene graph and the panes' overlays: drawing order, links that go
// with the objects that die, refreshes that reach the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XGLRenderable.h"
#include "XImageOverlay.h"
#include "XImagePane.h"

namespace {
using Log = std::vector<std::string>;

// Appends "pre <name>" and "post <name>" to the shared log, so one log shows where an attachment's
// calls fall around a node's own drawing. The log is held by reference and must outlive the
// attachment.
class LoggingAttachment : public XGLAttachment {
public:
    LoggingAttachment(Log& log, std::string name) : itsLog(log), itsName(std::move(name)) {}
    void PreRender() override { itsLog.push_back("pre " + itsName); }
    void PostRender() override { itsLog.push_back("post " + itsName); }

private:
    Log& itsLog;
    std::string itsName;
};

// Records only its own name when RenderSelf runs. The log is shared by every node of a test, so
// the log's order is the drawing order.
class LoggingRenderable : public XGLRenderable {
public:
    LoggingRenderable(Log& log, std::string name) : itsLog(log), itsName(std::move(name)) {}

protected:
    void RenderSelf() override { itsLog.push_back(itsName); }

private:
    Log& itsLog;
    std::string itsName;
};

// Counts DrawSelf calls. Both the pane and the canvas context are ignored.
class CountingOverlay : public XImageOverlay {
public:
    int itsDraws = 0;
    void DrawSelf(XImagePane&, XGC&) override { ++itsDraws; }
};
}  // namespace

// Expected: attachments open in the order they were added (a, b) and close in reverse (b, a),
// bracketing the root and its child. The hidden child is put at index 0 but, being invisible, adds
// nothing, not even its name.
TEST(SceneGraph, AttachmentsBracketANodeAndItsChildren) {
    Log log;
    LoggingRenderable root(log, "root"), child(log, "child"), hidden(log, "hidden");
    root.AddAttachment(std::make_unique<LoggingAttachment>(log, "a"));
    root.AddAttachment(std::make_unique<LoggingAttachment>(log, "b"));
    root.AddChild(&child);
    root.AddChild(&hidden, 0);
    hidden.SetVisible(false);
    root.Render();
    EXPECT_EQ(log, (Log{"pre a", "pre b", "root", "child", "post b", "post a"}));
}

// AddChild answers false for a repeat, for the node itself, for an ancestor of the parent and for
// null. Index 0 puts a child in front, so the earlier child moves to index 1. Past the end,
// GetChild gives null, and a second RemoveChild of the same node gives false.
TEST(SceneGraph, ChildrenAreRefusedWhenTheyWouldMakeACycleOrRepeat) {
    XGLRenderable root, child, grandchild;
    EXPECT_TRUE(root.AddChild(&child));
    EXPECT_TRUE(child.AddChild(&grandchild));
    EXPECT_FALSE(root.AddChild(&child)) << "twice";
    EXPECT_FALSE(root.AddChild(&root)) << "itself";
    EXPECT_FALSE(grandchild.AddChild(&root)) << "an ancestor";
    EXPECT_FALSE(root.AddChild(nullptr));
    XGLRenderable first;
    EXPECT_TRUE(root.AddChild(&first, 0));
    EXPECT_EQ(root.GetChild(0), &first);
    EXPECT_EQ(root.GetChild(1), &child);
    EXPECT_EQ(root.GetChild(2), nullptr);
    EXPECT_TRUE(root.RemoveChild(&first));
    EXPECT_FALSE(root.RemoveChild(&first));
}

// One refresh from the leaf climbs through the node it shares and reaches each of the two roots
// exactly once. It must not stop at the first parent.
TEST(SceneGraph, ANodeLeavesItsScenesWhenDestroyedAndRefreshesReachTheirWindows) {
    XGLRenderable rootA, rootB;
    int refreshesA = 0, refreshesB = 0;
    rootA.SetSceneRefresher([&](bool) { ++refreshesA; });
    rootB.SetSceneRefresher([&](bool) { ++refreshesB; });
    auto shared = std::make_unique<XGLRenderable>();
    XGLRenderable leaf;
    rootA.AddChild(shared.get());
    rootB.AddChild(shared.get());
    shared->AddChild(&leaf);
    leaf.RefreshScene(false);
    EXPECT_EQ(refreshesA, 1);
    EXPECT_EQ(refreshesB, 1);

    // Destroying the shared node while both roots and the leaf live must unlink it from all three.
    shared.reset();
    EXPECT_TRUE(rootA.GetChildren().empty());
    EXPECT_TRUE(rootB.GetChildren().empty());
    EXPECT_TRUE(leaf.GetParents().empty());
    {
        XGLRenderable root;
        root.AddChild(&leaf);
    }
    EXPECT_TRUE(leaf.GetParents().empty()) << "a parent that went away is still linked";
}

// RemoveAttachment returns the very attachment it held, so the count drops from 1 to 0. A second
// removal finds nothing and returns null.
TEST(SceneGraph, AnAttachmentCanBeTakenBack) {
    XGLRenderable node;
    auto attachment = std::make_unique<XGLAttachment>();
    XGLAttachment* held = attachment.get();
    node.AddAttachment(std::move(attachment));
    EXPECT_EQ(node.GetAttachmentCount(), 1u);
    EXPECT_EQ(node.RemoveAttachment(held).get(), held);
    EXPECT_EQ(node.RemoveAttachment(held), nullptr);
    EXPECT_EQ(node.GetAttachmentCount(), 0u);
}

// Adding the overlay to xy a second time is ignored: one entry in xy and two owners in all. Only
// the add with true counts a refresh (xy at 1), while xz stays at 0 until RefreshOwners reaches
// both panes.
TEST(ImagePane, DestroyTakesAnOverlayOffEveryPane) {
    XImagePane xy(XImagePane::Plane::kXY), xz(XImagePane::Plane::kXZ);
    CountingOverlay* overlay = std::make_unique<CountingOverlay>().release();  // freed by Destroy
    xy.AddOverlay(overlay, true);
    xz.AddOverlay(overlay, false);
    xy.AddOverlay(overlay, false);
    EXPECT_EQ(xy.GetOverlays().size(), 1u);
    EXPECT_EQ(overlay->GetOwners().size(), 2u);
    EXPECT_EQ(xy.GetRefreshCount(), 1u);
    overlay->RefreshOwners(false);
    EXPECT_EQ(xy.GetRefreshCount(), 2u);
    EXPECT_EQ(xz.GetRefreshCount(), 1u);
    overlay->Destroy();
    EXPECT_TRUE(xy.GetOverlays().empty());
    EXPECT_TRUE(xz.GetOverlays().empty());
}

// The pointer keeps the overlay alive past the pane. The pane's destructor must take itself off
// the overlay's owners.
TEST(ImagePane, APaneGoingAwayReleasesItsOverlays) {
    XImageOverlayPtr overlay(std::make_unique<CountingOverlay>().release());
    {
        XImagePane pane(XImagePane::Plane::kYZ);
        pane.AddOverlay(overlay.get(), false);
        EXPECT_EQ(overlay->GetOwners().size(), 1u);
    }
    EXPECT_TRUE(overlay->GetOwners().empty());
}

// Each plane keeps two axes of (1, 2, 3): XY gives (x, y) = (1, 2), XZ gives (x, z) = (1, 3), and
// YZ gives (z, y) = (3, 2). Mapping back needs the missing axis as depth: z = 3, y = 2 or x = 1.
TEST(ImagePane, PanesMapVoxelsToTheirPlaneAndTheCanvas) {
    struct Case {
        XImagePane::Plane plane;
        float u, v;
    };
    for (const Case& c : {Case{XImagePane::Plane::kXY, 1, 2}, Case{XImagePane::Plane::kXZ, 1, 3},
                          Case{XImagePane::Plane::kYZ, 3, 2}}) {
        XImagePane pane(c.plane);
        XPointF p = pane.Translate3DTo2D({1, 2, 3});
        EXPECT_EQ(p.x, c.u);
        EXPECT_EQ(p.y, c.v);
        EXPECT_EQ(pane.Translate2DTo3D(SInt32(c.u), SInt32(c.v), c.plane == XImagePane::Plane::kXY   ? 3
                                                                  : c.plane == XImagePane::Plane::kXZ ? 2
                                                                                                     : 1),
                  X3DPoint(1, 2, 3));
    }
    XImagePane pane(XImagePane::Plane::kXY);
    // Scale 4 with pane origin (10, 20). The centre of voxel (12, 21) is ((12-10)*4+2,
    // (21-20)*4+2) = (10, 6), and x = 10 maps back to 10/4+10 = 12.5.
    pane.SetTransform(4.0f, {10, 20});
    XPointF centre = pane.VoxelCentreToCanvas({12, 21, 0});
    EXPECT_FLOAT_EQ(centre.x, 10.0f);
    EXPECT_FLOAT_EQ(centre.y, 6.0f);
    XPointF back = pane.CanvasToPane(centre);
    EXPECT_FLOAT_EQ(back.x, 12.5f);
    EXPECT_EQ(pane.PaneRectToCanvas(XRect{10, 20, 12, 21}), (XRect{0, 0, 8, 4}));

    // A voxel four times longer along v (an XZ pane of a stack with z four
    // times x) is drawn four times taller; mapping back gives the same voxel.
    XImagePane tall(XImagePane::Plane::kXZ);
    tall.SetTransform(2.0f, {0, 0});
    tall.SetAspect(1.0f, 4.0f);
    // Scale 2 and aspect (1, 4): x runs 1*2 to 2*2 = 2..4 and y runs 1*2*4 to 2*2*4 = 8..16.
    // Canvas (3, 12) gives (3/2, 12/8) = (1.5, 1.5).
    EXPECT_EQ(tall.PaneRectToCanvas(XRect{1, 1, 2, 2}), (XRect{2, 8, 4, 16}));
    XPointF inside = tall.CanvasToPane({3.0f, 12.0f});
    EXPECT_FLOAT_EQ(inside.x, 1.5f);
    EXPECT_FLOAT_EQ(inside.y, 1.5f);
    tall.SetAspect(0.0f, -1.0f);  // refused: the aspect stays
    EXPECT_FLOAT_EQ(tall.GetAspect().y, 4.0f);
}
