#include "QtProgressDisplay.h"

#include <QApplication>
#include <algorithm>

#include "QtText.h"

QtProgressDisplay::~QtProgressDisplay() { delete itsDialog; }

void QtProgressDisplay::Show(const XString& message, UInt32 done, UInt32 count, bool indeterminate) {
    if (!itsDialog) {
        itsDialog = new QProgressDialog(itsParent);
        itsDialog->setObjectName(QStringLiteral("progress"));
        itsDialog->setWindowModality(Qt::ApplicationModal);
        itsDialog->setMinimumDuration(0);  // XProgress keeps the show-delay
        itsDialog->setAutoReset(false);
        itsDialog->setAutoClose(false);
        QObject::connect(itsDialog, &QProgressDialog::canceled, [] { XProgress::RequestInterrupt(); });
    }
    itsDialog->setLabelText(ToQString(message));
    if (indeterminate || count == 0) {
        itsDialog->setRange(0, 0);
    } else {
        // Large counts are scaled into the dialog's int range.
        const double fraction = std::min(1.0, double(done) / count);
        itsDialog->setRange(0, 1000);
        itsDialog->setValue(int(fraction * 1000));
    }
    itsDialog->show();
    QApplication::processEvents();  // paints, and lets Cancel be clicked
    if (itsDialog && itsDialog->wasCanceled()) XProgress::RequestInterrupt();
}

void QtProgressDisplay::Hide() {
    if (!itsDialog) return;
    itsDialog->hide();
    itsDialog->reset();  // a Cancel belongs to the work that ended
}
