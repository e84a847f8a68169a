#pragma once
// A view with windows, described without a toolkit: an optional strip of
// controls (a child dialog) above an optional body table, its own menus, and
// commands with their enabling. The desktop binding shows the strip and the
// table, builds the menus and routes commands here; views of other kinds
// (images, charts) register widgets of their own with the binding.
#include <vector>

#include "WDialog.h"
#include "WHeaderTableWnd.h"
#include "XMenu.h"
#include "XSize.h"
#include "XView.h"

class WView;

// What a view tells the window that shows it.
class XViewWindow {
public:
    virtual ~XViewWindow() = default;
    // The body table or the strip changed (another table is shown).
    virtual void BodyChanged(WView& view) {}
    // The window should get the keyboard focus on its body.
    virtual void FocusBody(WView& view) {}
};

class WView : public XView {
public:
    WView() = default;
    ~WView() override = default;

    // The tab title; by default the shown sample's name.
    virtual XString GetTitle() const;
    virtual std::vector<XMenu> GetViewMenus() { return {}; }
    // Enabling and check mark of a command; disabled by default.
    virtual XCommandStatus GetCommandStatus(UInt32 command) { return {}; }
    // Runs a command; false when the view does not handle it. Failures pass
    // on as exceptions for the caller to report.
    virtual bool DoCommand(UInt32 command) { return false; }

    // The strip of controls above the body (null: none).
    virtual WDialog* GetControlStrip() { return nullptr; }
    // The table the body shows (null: none).
    virtual WHeaderTableWnd* GetBodyTable() { return nullptr; }
    // The size the view would like; zero when it has no preference.
    virtual XSize GetIdealSize() const { return {}; }

    void SetViewWindow(XViewWindow* window) { itsWindow = window; }
    XViewWindow* GetViewWindow() const { return itsWindow; }

protected:
    void NotifyBodyChanged() {
        if (itsWindow)
            itsWindow->BodyChanged(*this);
    }
    void NotifyFocusBody() {
        if (itsWindow)
            itsWindow->FocusBody(*this);
    }

private:
    XViewWindow* itsWindow = nullptr;
};
