#pragma once
// A node of a 3D scene: draws itself and then its children, bracketed by
// its attachments. Children are not owned: a renderable leaves every parent
// when it is destroyed, and a parent going away releases its children.
// A scene's root carries the refresher its window gives it, which
// RefreshScene on any node of the scene reaches.
#include <functional>
#include <memory>
#include <vector>

#include "XGLAttachment.h"

class XGLRenderable {
public:
    XGLRenderable() = default;
    virtual ~XGLRenderable();
    XGLRenderable(const XGLRenderable&) = delete;
    XGLRenderable& operator=(const XGLRenderable&) = delete;

    // Draws the node when visible: attachments' PreRender in order, itself,
    // its children, attachments' PostRender in reverse order.
    virtual void Render();
    virtual bool IsBoundedObject() const { return false; }
    virtual void SetVisible(bool visible) { itsVisible = visible; }
    virtual bool IsVisible() const { return itsVisible; }

    // Appends a child, or puts it at `index` (clamped). A child already
    // there, the node itself or one of its ancestors is refused.
    virtual bool AddChild(XGLRenderable* child);
    virtual bool AddChild(XGLRenderable* child, size_t index);
    // The child at `index`, or null.
    virtual XGLRenderable* GetChild(size_t index) const;
    // False when it is not a child.
    virtual bool RemoveChild(XGLRenderable* child);
    virtual const std::vector<XGLRenderable*>& GetChildren() const { return itsChildren; }
    virtual const std::vector<XGLRenderable*>& GetParents() const { return itsParents; }

    // Asks every scene the node is in to draw again (`now`: at once rather
    // than at the window's next chance).
    virtual void RefreshScene(bool now);
    virtual void AddAttachment(std::unique_ptr<XGLAttachment> attachment);
    // Gives an attachment back (null when the node does not hold it).
    virtual std::unique_ptr<XGLAttachment> RemoveAttachment(XGLAttachment* attachment);
    size_t GetAttachmentCount() const { return itsAttachments.size(); }
    // Releases every child.
    virtual void Reset();

    // The root's link to its window.
    void SetSceneRefresher(std::function<void(bool now)> refresher) { itsRefresher = std::move(refresher); }

protected:
    virtual void RenderSelf() {}
    virtual void AddParent(XGLRenderable* parent);
    virtual void RemoveParent(XGLRenderable* parent);

private:
    // Whether `node` is this node or one of its ancestors.
    bool IsOrDescendsFrom(const XGLRenderable* node) const;
    void CollectRoots(std::vector<XGLRenderable*>& roots);

    bool itsVisible = true;
    std::vector<XGLRenderable*> itsChildren;
    std::vector<XGLRenderable*> itsParents;
    std::vector<std::unique_ptr<XGLAttachment>> itsAttachments;
    std::function<void(bool)> itsRefresher;
};
