/*
 * Installs Qt versions of four desktop services: the clipboard, the file dialog, the colour
 * chooser and the dialog runner. Each one converts between the program's XString, filter and
 * colour types and Qt's types, then calls the matching Qt dialog or the application clipboard.
 */
#include "QtServices.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>

#include "QtDialogRunner.h"
#include "QtText.h"

void QtClipboard::SetText(const XString& text) {
    // The tables hand over 8-bit text ending in one zero byte; the clipboard takes characters.
    XString shown = text;
    while (!shown.empty() && shown.back() == '\0') shown.pop_back();
    QApplication::clipboard()->setText(ToQString(shown));
}

XString QtClipboard::GetText() const { return FromQString(QApplication::clipboard()->text()); }

// Patterns joined by ';' become space-separated. A name without '(' gets the patterns appended:
// "Text" with "*.txt;*.csv" gives "Text (*.txt *.csv)". Entries are joined by ";;".
QString QtFileDialog::ToQtFilters(const std::vector<XFileFilter>& filters) {
    QStringList parts;
    for (const XFileFilter& filter : filters) {
        QString name = ToQString(filter.itsName);
        QString patterns = ToQString(filter.itsPatterns).replace(QLatin1Char(';'), QLatin1Char(' '));
        parts << (name.contains(QLatin1Char('(')) ? name : name + QStringLiteral(" (") + patterns + QStringLiteral(")"));
    }
    return parts.join(QStringLiteral(";;"));
}

XFileChoice QtFileDialog::Ask(const XFileRequest& request) {
    const QString filters = ToQtFilters(request.itsFilters);
    QString chosenFilter;
    const QString title = ToQString(request.itsTitle);
    const QString path =
        request.itsSave
            ? QFileDialog::getSaveFileName(QApplication::activeWindow(), title,
                                           QString::fromStdString(request.itsSuggested.string()), filters, &chosenFilter)
            : QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(), filters, &chosenFilter);
    XFileChoice choice;
    if (path.isEmpty()) return choice;
    choice.itsPath = path.toStdString();
    const QStringList names = filters.split(QStringLiteral(";;"));
    // indexOf returns -1 for an unknown filter, so the 1-based result is 0.
    choice.itsFilter = names.indexOf(chosenFilter) + 1;  // 0 when the dialog could not tell
    return choice;
}

std::optional<XARGB32Colour> QtColourChooser::ChooseColour(const XARGB32Colour& initial, const XString& title) {
    const QColor chosen = QColorDialog::getColor(QColor(initial.GetRed(), initial.GetGreen(), initial.GetBlue()),
                                                 QApplication::activeWindow(), ToQString(title));
    // A cancelled dialog gives an invalid colour, which becomes nullopt.
    if (!chosen.isValid()) return std::nullopt;
    // The dialog sets only RGB; the initial colour's alpha is kept.
    return XARGB32Colour(initial.GetAlpha(), UInt8(chosen.red()), UInt8(chosen.green()), UInt8(chosen.blue()));
}

void QtServices::Install() {
    XClipboard::Install(std::make_unique<QtClipboard>());
    XFileDialog::Install(std::make_unique<QtFileDialog>());
    XColourChooser::Install(std::make_unique<QtColourChooser>());
    XDialogRunner::Install(std::make_unique<QtDialogRunner>());
}
