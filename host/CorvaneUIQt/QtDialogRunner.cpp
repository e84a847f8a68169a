/*
 * Runs a WDialog as a modal QDialog whose title, object name and fixed size come from the dialog
 * and its template, with a QtDialogBinding building and syncing the widgets. The window closes
 * only through done() once the dialog has ended, whether after a user action or after a close
 * request the logic accepts.
 */
#include "QtDialogRunner.h"

#include <QApplication>
#include <QDialog>
#include <functional>

#include "QtDialogBinding.h"
#include "QtText.h"
#include "WDialog.h"

namespace {
// Escape and the close box go to the dialog's logic, which may refuse.
class QtModalWindow : public QDialog {
public:
    QtModalWindow(WDialog& dialog, QWidget* parent) : QDialog(parent), itsDialog(dialog) {}
    // Escape and the close box both arrive here; the window stays open unless SimulateClose
    // actually ended the dialog.
    void reject() override {
        itsDialog.SimulateClose();
        if (itsDialog.IsEnded()) done(itsDialog.GetResult());
    }
    void accept() override {}  // Enter reaches the default button instead

private:
    WDialog& itsDialog;
};
}  // namespace

SInt32 QtDialogRunner::Run(WDialog& dialog) {
    QtModalWindow window(dialog, QApplication::activeWindow());
    window.setWindowTitle(ToQString(dialog.GetTitle()));
    window.setObjectName(QStringLiteral("dialog%1").arg(dialog.GetTemplateID()));
    const XDialogTemplate& layout = dialog.GetTemplate();
    window.setFixedSize(QtDialogBinding::ToPixels(layout.itsWidth, layout.itsHeight));
    QtDialogBinding binding(dialog, &window);
    binding.SetAfterAction([&] {
        if (dialog.IsEnded()) window.done(dialog.GetResult());
    });
    dialog.Initialise(&binding);
    binding.SyncAll();
    if (dialog.GetFocusItem() != 0)
        if (QWidget* focus = binding.GetWidget(dialog.GetFocusItem())) focus->setFocus();
    // Initialise may already end the dialog, in which case the window is never shown.
    if (!dialog.IsEnded()) window.exec();
    // A window that closed without the dialog ending counts as a cancel.
    if (!dialog.IsEnded()) dialog.EndDialog(kIDCANCEL);
    // The binding is destroyed on return, so the dialog must not keep pointing at it.
    dialog.AttachRunner(nullptr);
    return dialog.GetResult();
}
