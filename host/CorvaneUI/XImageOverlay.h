#pragma once
// Something drawn over image panes. The panes that show it are its owners;
// Destroy() takes it off every owner and frees it. An overlay is made with
// std::make_unique and handed, once attached, to whoever calls Destroy()
// (XImageOverlay::Destroyer does so for a std::unique_ptr).
#include <memory>
#include <vector>

#include "XGC.h"

class XImagePane;

class XImageOverlay {
public:
    struct Destroyer {
        void operator()(XImageOverlay* overlay) const {
            if (overlay) overlay->Destroy();
        }
    };

    XImageOverlay() = default;
    virtual ~XImageOverlay();
    XImageOverlay(const XImageOverlay&) = delete;
    XImageOverlay& operator=(const XImageOverlay&) = delete;

    // Leaves every owner, then frees the overlay.
    virtual void Destroy();
    // Asks every owner to repaint.
    void RefreshOwners(bool now);
    const std::vector<XImagePane*>& GetOwners() const { return itsOwners; }

    // Draws the overlay on one of its panes.
    void Draw(XImagePane& pane, XGC& gc) { DrawSelf(pane, gc); }
    virtual void DrawSelf(XImagePane& pane, XGC& gc) = 0;

    virtual void AddOwner(XImagePane* pane);
    virtual void RemoveOwner(XImagePane* pane);

private:
    std::vector<XImagePane*> itsOwners;
};

using XImageOverlayPtr = std::unique_ptr<XImageOverlay, XImageOverlay::Destroyer>;
