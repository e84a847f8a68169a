#pragma once
// A polyline drawn as GL lines between its nodes' voxel centres, with the
// nodes as points when the style marks them, in the current GL colour.
#include <vector>

#include "X3DPolyLine.h"
#include "XGLEntryPoints.h"
#include "XGLRenderable.h"
#include "XPolyLineDisplayHelper.h"

class XGLPolyLineVisualiser : public XGLRenderable {
public:
    // The style is copied.
    explicit XGLPolyLineVisualiser(const XPolyLineDisplayHelper& style) : itsStyle(style) {}

    void SetPolyLine(const X3DPolyLine& polyLine);
    const X3DPolyLine& GetPolyLine() const { return itsPolyLine; }
    bool IsBoundedObject() const override { return true; }

protected:
    void RenderSelf() override;

private:
    XPolyLineDisplayHelper itsStyle;
    X3DPolyLine itsPolyLine;
    std::vector<GLfloat> itsLineVertices;
    std::vector<GLfloat> itsNodeVertices;
};
