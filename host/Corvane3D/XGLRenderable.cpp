/*
 * A scene-graph node that holds its children and parents as raw pointer lists, which AddChild and
 * RemoveChild keep as mirror images. A node may have several parents, but AddChild refuses any
 * link that would make a cycle. Render runs each attachment's PreRender, then the node itself,
 * then its children, then the PostRender calls in reverse order. Nodes do not own their children,
 * while attachments are owned. The destructor unlinks the node on both sides.
 */
#include "XGLRenderable.h"

#include <algorithm>

XGLRenderable::~XGLRenderable() {
    // The loop works on a copy because RemoveChild calls RemoveParent, which erases from
    // itsParents while the loop runs.
    for (XGLRenderable* parent : std::vector<XGLRenderable*>(itsParents)) parent->RemoveChild(this);
    // Reset clears the children's back pointers to this node, which is about to be destroyed.
    Reset();
}

void XGLRenderable::Render() {
    // An invisible node hides its whole subtree, because its children are drawn only from here.
    if (!IsVisible()) return;
    for (auto& attachment : itsAttachments) attachment->PreRender();
    RenderSelf();
    for (XGLRenderable* child : itsChildren) child->Render();
    // PostRender runs in reverse order, so the first attachment wraps all the others, like nested
    // save and restore.
    for (auto it = itsAttachments.rbegin(); it != itsAttachments.rend(); ++it) (*it)->PostRender();
}

bool XGLRenderable::AddChild(XGLRenderable* child) { return AddChild(child, itsChildren.size()); }

bool XGLRenderable::AddChild(XGLRenderable* child, size_t index) {
    // Refuses null, a child already present, and any child that is this node or one of its
    // ancestors. IsOrDescendsFrom walks up from this node, so finding the child there means the
    // new link would close a cycle.
    if (!child || IsOrDescendsFrom(child) ||
        std::find(itsChildren.begin(), itsChildren.end(), child) != itsChildren.end())
        return false;
    // The index is clamped, so any index past the end appends the child.
    itsChildren.insert(itsChildren.begin() + static_cast<ptrdiff_t>(std::min(index, itsChildren.size())), child);
    child->AddParent(this);
    return true;
}

XGLRenderable* XGLRenderable::GetChild(size_t index) const {
    return index < itsChildren.size() ? itsChildren[index] : nullptr;
}

bool XGLRenderable::RemoveChild(XGLRenderable* child) {
    auto it = std::find(itsChildren.begin(), itsChildren.end(), child);
    if (it == itsChildren.end()) return false;
    itsChildren.erase(it);
    child->RemoveParent(this);
    return true;
}

// Roots reached by two paths are refreshed once, because CollectRoots skips duplicates. Roots with
// no refresher are skipped.
void XGLRenderable::RefreshScene(bool now) {
    std::vector<XGLRenderable*> roots;
    CollectRoots(roots);
    for (XGLRenderable* root : roots)
        if (root->itsRefresher) root->itsRefresher(now);
}

void XGLRenderable::AddAttachment(std::unique_ptr<XGLAttachment> attachment) {
    // A null attachment is ignored. The node owns each attachment until RemoveAttachment hands it
    // back.
    if (attachment) itsAttachments.push_back(std::move(attachment));
}

std::unique_ptr<XGLAttachment> XGLRenderable::RemoveAttachment(XGLAttachment* attachment) {
    auto it = std::find_if(itsAttachments.begin(), itsAttachments.end(),
                           [&](const auto& held) { return held.get() == attachment; });
    // Null means the attachment is not held here. Otherwise ownership passes to the caller.
    if (it == itsAttachments.end()) return nullptr;
    std::unique_ptr<XGLAttachment> removed = std::move(*it);
    itsAttachments.erase(it);
    return removed;
}

void XGLRenderable::Reset() {
    while (!itsChildren.empty()) RemoveChild(itsChildren.back());
}

void XGLRenderable::AddParent(XGLRenderable* parent) { itsParents.push_back(parent); }

// Removes every entry equal to this parent.
void XGLRenderable::RemoveParent(XGLRenderable* parent) { std::erase(itsParents, parent); }

bool XGLRenderable::IsOrDescendsFrom(const XGLRenderable* node) const {
    if (node == this) return true;
    for (const XGLRenderable* parent : itsParents)
        if (parent->IsOrDescendsFrom(node)) return true;
    return false;
}

// Climbs through every parent to the nodes that have none, and adds each root only once.
void XGLRenderable::CollectRoots(std::vector<XGLRenderable*>& roots) {
    if (itsParents.empty()) {
        if (std::find(roots.begin(), roots.end(), this) == roots.end()) roots.push_back(this);
        return;
    }
    for (XGLRenderable* parent : itsParents) parent->CollectRoots(roots);
}
