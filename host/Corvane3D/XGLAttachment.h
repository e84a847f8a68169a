#pragma once
// Work a renderable runs around its drawing: PreRender before, PostRender
// after (for example setting and restoring GL state).
class XGLAttachment {
public:
    virtual ~XGLAttachment() = default;
    virtual void PreRender() {}
    virtual void PostRender() {}
};
