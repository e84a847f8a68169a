#pragma once
// The progress dialog of long work: shown by XProgress once the work has
// lasted past its show-delay, with a Cancel button that interrupts the work
// as Ctrl-C does on the command line (the work rolls back what it started).
#include <QPointer>
#include <QProgressDialog>

#include "XProgress.h"

class QtProgressDisplay : public XProgressDisplay {
public:
    explicit QtProgressDisplay(QWidget* parent = nullptr) : itsParent(parent) {}
    ~QtProgressDisplay() override;

    void Show(const XString& message, UInt32 done, UInt32 count, bool indeterminate) override;
    void Hide() override;
    // The dialog while shown (null otherwise).
    QProgressDialog* GetDialog() const { return itsDialog; }

private:
    QPointer<QWidget> itsParent;
    QPointer<QProgressDialog> itsDialog;
};
