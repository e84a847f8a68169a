/*
 * Set3DRegion builds a quad mesh of a 3D region's exposed voxel faces as parallel vertex and
 * normal arrays, with four corners and 12 floats per face in each array. RenderSelf draws that
 * mesh as GL_QUADS with client vertex and normal arrays. A region without a mask volume is drawn
 * as its whole bounding box, as six large faces. Voxel faces are exposed when they lie on the
 * bounds or next to an unset mask byte.
 */
#include "XGLRegionFeedback.h"

#include "XGLEntryPoints.h"

namespace {
// The corners of the face of voxel (x, y, z) on side `side` (0..5: -x, +x,
// -y, +y, -z, +z), counter-clockwise seen from outside.
void AddFace(std::vector<GLfloat>& v, std::vector<GLfloat>& n, GLfloat x, GLfloat y, GLfloat z, GLfloat w,
             GLfloat h, GLfloat d, int side) {
    // The rows are indexed by side in the order -x, +x, -y, +y, -z, +z.
    static const GLfloat kNormals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    // These are the far corners. With w, h and d of 1 the box is a single voxel.
    const GLfloat x1 = x + w, y1 = y + h, z1 = z + d;
    GLfloat c[4][3];
    switch (side) {
    case 0: c[0][0] = x, c[0][1] = y, c[0][2] = z, c[1][0] = x, c[1][1] = y, c[1][2] = z1,
            c[2][0] = x, c[2][1] = y1, c[2][2] = z1, c[3][0] = x, c[3][1] = y1, c[3][2] = z; break;
    case 1: c[0][0] = x1, c[0][1] = y, c[0][2] = z, c[1][0] = x1, c[1][1] = y1, c[1][2] = z,
            c[2][0] = x1, c[2][1] = y1, c[2][2] = z1, c[3][0] = x1, c[3][1] = y, c[3][2] = z1; break;
    case 2: c[0][0] = x, c[0][1] = y, c[0][2] = z, c[1][0] = x1, c[1][1] = y, c[1][2] = z,
            c[2][0] = x1, c[2][1] = y, c[2][2] = z1, c[3][0] = x, c[3][1] = y, c[3][2] = z1; break;
    case 3: c[0][0] = x, c[0][1] = y1, c[0][2] = z, c[1][0] = x, c[1][1] = y1, c[1][2] = z1,
            c[2][0] = x1, c[2][1] = y1, c[2][2] = z1, c[3][0] = x1, c[3][1] = y1, c[3][2] = z; break;
    case 4: c[0][0] = x, c[0][1] = y, c[0][2] = z, c[1][0] = x, c[1][1] = y1, c[1][2] = z,
            c[2][0] = x1, c[2][1] = y1, c[2][2] = z, c[3][0] = x1, c[3][1] = y, c[3][2] = z; break;
    default: c[0][0] = x, c[0][1] = y, c[0][2] = z1, c[1][0] = x1, c[1][1] = y, c[1][2] = z1,
            c[2][0] = x1, c[2][1] = y1, c[2][2] = z1, c[3][0] = x, c[3][1] = y1, c[3][2] = z1; break;
    }
    // Every corner of a face gets the face's own normal, so each face is lit flat.
    for (auto& corner : c) {
        v.insert(v.end(), corner, corner + 3);
        n.insert(n.end(), kNormals[side], kNormals[side] + 3);
    }
}
}  // namespace

void XGLRegionFeedback::Set3DRegion(const X3DRegion& region) {
    itsRegion = region;
    itsVertices.clear();
    itsNormals.clear();
    // An empty region leaves both arrays empty, and RenderSelf then draws nothing.
    if (region.IsEmpty()) return;
    const X3DRect& b = region.GetBounds();
    const XMaskVolume* mask = region.GetMaskVolume();
    // For example, bounds with itsLeft 2 and itsRight 5 give a box from x = 2 to x = 5, that is 2
    // plus a width of 3.
    if (!mask) {
        for (int side = 0; side < 6; ++side)
            AddFace(itsVertices, itsNormals, GLfloat(b.itsLeft), GLfloat(b.itsTop), GLfloat(b.itsFront),
                    GLfloat(b.GetWidth()), GLfloat(b.GetHeight()), GLfloat(b.GetDepth()), side);
        return;
    }
    // p steps one byte per voxel, x fastest, then y, then z, starting at the first voxel of the
    // bounds. The row and plane strides reach the neighbours in y and z.
    const UInt8* data = mask->GetData();
    const ptrdiff_t row = mask->GetRowStride(), plane = mask->GetPlaneStride();
    const UInt8* p = data;
    for (SInt32 z = b.itsFront; z < b.itsBack; ++z)
        for (SInt32 y = b.itsTop; y < b.itsBottom; ++y)
            for (SInt32 x = b.itsLeft; x < b.itsRight; ++x, ++p) {
                if (!*p) continue;
                // Each bounds test comes before its neighbour read, so || skips the read at the
                // edge of the bounds. For example, a lone set voxel opens all six sides and adds 6
                // faces, or 24 vertices.
                const bool open[6] = {x == b.itsLeft || !p[-1],       x + 1 == b.itsRight || !p[1],
                                      y == b.itsTop || !p[-row],      y + 1 == b.itsBottom || !p[row],
                                      z == b.itsFront || !p[-plane], z + 1 == b.itsBack || !p[plane]};
                for (int side = 0; side < 6; ++side)
                    if (open[side]) AddFace(itsVertices, itsNormals, GLfloat(x), GLfloat(y), GLfloat(z), 1, 1, 1, side);
            }
}

void XGLRegionFeedback::RenderSelf() {
    const XGLDrawEntryPoints& gl = XGLGetDrawEntryPoints();
    // Drawing is skipped when the entry points are unresolved or there are no faces.
    if (!XGLEntryPointsResolved() || itsVertices.empty()) return;
    gl.itsEnableClientState(GL_VERTEX_ARRAY);
    gl.itsEnableClientState(GL_NORMAL_ARRAY);
    gl.itsVertexPointer(3, GL_FLOAT, 0, itsVertices.data());
    gl.itsNormalPointer(GL_FLOAT, 0, itsNormals.data());
    // The float count divided by 3 gives the vertex count, four per quad.
    gl.itsDrawArrays(GL_QUADS, 0, GLsizei(itsVertices.size() / 3));
    gl.itsDisableClientState(GL_NORMAL_ARRAY);
    gl.itsDisableClientState(GL_VERTEX_ARRAY);
}
