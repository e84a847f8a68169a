#pragma once
// A region drawn as its voxel surface (every voxel face that no other voxel
// of the region covers) in the current GL colour, with normals for lit
// scenes. Scene units are voxels; voxel (x, y, z) spans x .. x + 1 and so on.
#include <vector>

#include "X3DRegion.h"
#include "XGLEntryPoints.h"
#include "XGLRenderable.h"

class XGLRegionFeedback : public XGLRenderable {
public:
    XGLRegionFeedback() = default;

    void Set3DRegion(const X3DRegion& region);
    const X3DRegion& Get3DRegion() const { return itsRegion; }
    bool IsBoundedObject() const override { return true; }
    // The number of faces drawn.
    size_t GetFaceCount() const { return itsVertices.size() / 12; }

protected:
    void RenderSelf() override;

private:
    X3DRegion itsRegion;
    // Four corners per face (x, y, z each) and the face's normal at each corner.
    std::vector<GLfloat> itsVertices;
    std::vector<GLfloat> itsNormals;
};
