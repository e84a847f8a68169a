#pragma once
// The window of a WView: its control strip (a dialog bound with
// QtDialogBinding) above a line and its body table (QtTableWidget).
#include <QWidget>
#include <functional>
#include <memory>

#include "QtDialogBinding.h"
#include "QtTableWidget.h"
#include "WView.h"

class QtViewWidget : public QWidget, public XViewWindow {
public:
    QtViewWidget(WView& view, QWidget* parent = nullptr);
    ~QtViewWidget() override;

    WView& GetView() const { return itsView; }
    QtTableWidget* GetTableWidget() const { return itsTable; }
    QWidget* GetStrip() const { return itsStrip; }
    QtDialogBinding* GetStripBinding() const { return itsBinding.get(); }
    // Called after user actions in the strip or the table (the window updates its commands).
    void SetChangeHandler(std::function<void()> handler);

    void BodyChanged(WView& view) override;
    void FocusBody(WView& view) override;

private:
    WView& itsView;
    QWidget* itsStrip = nullptr;
    std::unique_ptr<QtDialogBinding> itsBinding;
    QtTableWidget* itsTable = nullptr;
    std::function<void()> itsChangeHandler;
};
