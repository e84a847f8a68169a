#pragma once
// Builds the widgets of a WDialog's template inside a container widget and
// keeps both in step: a user action on a widget is applied to the dialog as
// the matching Simulate call (state first, then the handler); every change the
// dialog's logic makes is copied to its widget. Used for modal dialogs
// (QtDialogRunner) and for dialogs embedded in views (control strips).
// Builders for further control kinds can be registered.
#include <QWidget>
#include <functional>
#include <map>

#include "WDialog.h"
#include "XDialogRunner.h"

class QtDialogBinding : public XDialogRunner {
public:
    // Dialog units to pixels.
    static constexpr int kUnitX = 3;  // per 2 units
    static constexpr int kUnitY = 7;  // per 4 units
    static QRect ToPixels(const XRect& rect);
    static QSize ToPixels(SInt32 width, SInt32 height);

    // Makes a widget for a control of a kind the binding does not know, or null.
    using Builder = std::function<QWidget*(const XDialogItem& item, QWidget* parent)>;
    static void RegisterBuilder(XDialogControlKind kind, Builder builder);

    // Builds the widgets. The binding does not own the dialog; it must outlive the binding.
    QtDialogBinding(WDialog& dialog, QWidget* container);
    ~QtDialogBinding() override;

    // For embedded dialogs: attaches the binding to the dialog and runs its initialisation.
    void Attach();
    SInt32 Run(WDialog& dialog) override;
    void ItemChanged(WDialog& dialog, SInt32 controlID) override;
    void FocusChanged(WDialog& dialog, SInt32 controlID) override;
    // Copies every control's state to its widget.
    void SyncAll();

    QWidget* GetWidget(SInt32 controlID) const;
    // Called after each user action (the modal runner closes the window when the dialog ended).
    void SetAfterAction(std::function<void()> after) { itsAfterAction = std::move(after); }

private:
    QWidget* Build(const XDialogItem& item);
    void Sync(SInt32 controlID);
    void Act(const std::function<void()>& action);

    WDialog& itsDialog;
    QWidget* itsContainer;
    std::map<SInt32, QWidget*> itsWidgets;
    std::function<void()> itsAfterAction;
    int itsSyncing = 0;
    bool itsAttached = false;
};
