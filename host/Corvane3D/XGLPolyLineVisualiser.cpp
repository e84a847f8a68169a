/*
 * SetPolyLine turns a polyline into two flat vertex arrays, line endpoints in pairs and node
 * positions, once per change. RenderSelf then draws them with client vertex arrays on each frame,
 * lines first and then the nodes when the style shows them.
 */
#include "XGLPolyLineVisualiser.h"

#include "XGLEntryPoints.h"

namespace {
// A voxel's centre is its integer coordinate plus 0.5, for example (2, 3, 4) gives (2.5, 3.5,
// 4.5).
void AddCentre(std::vector<GLfloat>& v, const X3DPoint& p) {
    v.insert(v.end(), {GLfloat(p.x) + 0.5f, GLfloat(p.y) + 0.5f, GLfloat(p.z) + 0.5f});
}
}  // namespace

void XGLPolyLineVisualiser::SetPolyLine(const X3DPolyLine& polyLine) {
    itsPolyLine = polyLine;
    itsLineVertices.clear();
    itsNodeVertices.clear();
    for (const auto& line : polyLine.GetLines()) {
        const XPolyNode* a = polyLine.FindNode(line.itsFirst);
        const XPolyNode* b = polyLine.FindNode(line.itsSecond);
        // A line that names an absent node is skipped whole, so the line array always holds
        // complete pairs.
        if (!a || !b) continue;
        AddCentre(itsLineVertices, a->GetPoint());
        AddCentre(itsLineVertices, b->GetPoint());
    }
    for (const XPolyNode& node : polyLine.GetNodes()) AddCentre(itsNodeVertices, node.GetPoint());
}

void XGLPolyLineVisualiser::RenderSelf() {
    const XGLDrawEntryPoints& gl = XGLGetDrawEntryPoints();
    // The table's pointers are null until resolution, so this return comes before any GL call.
    if (!XGLEntryPointsResolved()) return;
    gl.itsEnableClientState(GL_VERTEX_ARRAY);
    if (!itsLineVertices.empty()) {
        // The width is reset to 1 afterwards, and the point size below is treated the same way, so
        // later drawing starts from width and size 1.
        gl.itsLineWidth(2.0f);
        gl.itsVertexPointer(3, GL_FLOAT, 0, itsLineVertices.data());
        // The float count divided by 3 is the vertex count. GL_LINES joins consecutive pairs.
        gl.itsDrawArrays(GL_LINES, 0, GLsizei(itsLineVertices.size() / 3));
        gl.itsLineWidth(1.0f);
    }
    if (itsStyle.GetShowNodes() && !itsNodeVertices.empty()) {
        gl.itsPointSize(5.0f);
        gl.itsVertexPointer(3, GL_FLOAT, 0, itsNodeVertices.data());
        gl.itsDrawArrays(GL_POINTS, 0, GLsizei(itsNodeVertices.size() / 3));
        gl.itsPointSize(1.0f);
    }
    gl.itsDisableClientState(GL_VERTEX_ARRAY);
}
