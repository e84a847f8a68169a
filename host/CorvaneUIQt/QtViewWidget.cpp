/*
 * Builds a view's window as a vertical stack: an optional control strip bound to the view's strip
 * dialog, a sunken line, then the body table taking the remaining height. The view is pointed at
 * this window so it can report body changes and focus requests. Actions in the strip and the table
 * both reach the same change handler.
 */
#include "QtViewWidget.h"

#include <QFrame>
#include <QVBoxLayout>

QtViewWidget::QtViewWidget(WView& view, QWidget* parent) : QWidget(parent), itsView(view) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (WDialog* strip = view.GetControlStrip()) {
        itsStrip = new QWidget(this);
        itsStrip->setObjectName(QStringLiteral("strip"));
        const XDialogTemplate& layoutTemplate = strip->GetTemplate();
        // The strip's height is fixed and its width is only a minimum, both converted from the
        // template's size.
        itsStrip->setFixedHeight(QtDialogBinding::ToPixels(layoutTemplate.itsWidth, layoutTemplate.itsHeight).height());
        itsStrip->setMinimumWidth(QtDialogBinding::ToPixels(layoutTemplate.itsWidth, layoutTemplate.itsHeight).width());
        itsBinding = std::make_unique<QtDialogBinding>(*strip, itsStrip);
        itsBinding->Attach();
        itsBinding->SetAfterAction([this] {
            if (itsChangeHandler) itsChangeHandler();
        });
        layout->addWidget(itsStrip);
        // The two lines under the strip: button shadow, then dark shadow.
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setFixedHeight(2);
        layout->addWidget(line);
    }
    itsTable = new QtTableWidget(this);
    itsTable->setObjectName(QStringLiteral("table"));
    // Stretch 1 gives the table all the height the strip does not take.
    layout->addWidget(itsTable, 1);
    view.SetViewWindow(this);
    itsTable->SetTable(view.GetBodyTable());
}

QtViewWidget::~QtViewWidget() {
    // Both links are cut so neither the view nor the table calls back into a destroyed window.
    itsView.SetViewWindow(nullptr);
    itsTable->SetTable(nullptr);
}

void QtViewWidget::SetChangeHandler(std::function<void()> handler) {
    // A copy is kept for the strip's after-action before the handler is moved into the table.
    itsChangeHandler = handler;
    itsTable->SetChangeHandler(std::move(handler));
}

void QtViewWidget::BodyChanged(WView& view) {
    // When the view has a new body table, SetTable is called so it gets the widget's metrics and
    // handler; otherwise a repaint is enough. The strip's controls are then re-synced.
    if (itsTable->GetTable() != view.GetBodyTable()) itsTable->SetTable(view.GetBodyTable());
    else itsTable->viewport()->update();
    if (itsBinding) itsBinding->SyncAll();
}

void QtViewWidget::FocusBody(WView&) { itsTable->setFocus(); }
