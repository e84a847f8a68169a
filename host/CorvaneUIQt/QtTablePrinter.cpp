/*
 * Prints a table across as many pages as its rows need. The table is scaled down to the page
 * width, never up, and each page gets a numbered title. Below the title, Render draws the header
 * and that page's slice of rows as if the table were scrolled to them.
 */
#include "QtTablePrinter.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

#include "QtTableWidget.h"

int QtTablePrinter::Print(WHeaderTableWnd& table, QPagedPaintDevice& device, const QString& title) {
    QPainter painter(&device);
    // A painter that failed to begin on the device prints nothing and reports 0 pages.
    if (!painter.isActive()) return 0;
    const QtDrawContext::Fonts fonts = QtDrawContext::FontsFor(QApplication::font());
    const XSize size = table.GetTableDimensions();
    const QRect page = painter.viewport();
    // For example, a table 1600 wide on an 800-wide page gives 0.5; a table of zero width keeps 1.
    const double scale = size.itsWidth > 0 ? std::min(1.0, double(page.width()) / size.itsWidth) : 1.0;
    const int titleHeight = painter.fontMetrics().height() * 2;
    const int header = table.GetHeaderHeight();
    const int rowHeight = std::max(1, table.GetRowHeight());
    // The room below the title is divided by the scale to get table units, then the header is
    // taken off. Example: page 1000, title 40 and scale 0.5 give 1920; minus a header of 20 leaves
    // 1900, which is 95 rows of 20.
    const int rowsPerPage = std::max(1, int((page.height() - titleHeight) / scale - header) / rowHeight);
    const int rows = table.GetRowCount();
    int pages = 0;
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    // The loop runs at least once, so an empty table still prints one page with its header.
    for (int first = 0; first < std::max(rows, 1); first += rowsPerPage) {
        if (pages > 0) device.newPage();
        ++pages;
        // Each page starts from the unscaled origin, because the previous page left a translation
        // and scale on the painter.
        painter.resetTransform();
        painter.drawText(QRect(0, 0, page.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         title + QStringLiteral("  (%1)").arg(pages));
        painter.translate(0, titleHeight);
        painter.scale(scale, scale);
        // Rows [first, first + rowsPerPage) under the header: the view of the table scrolled to them.
        const int shown = std::min(rowsPerPage, std::max(0, rows - first));
        const XRect area{0, first * rowHeight, size.itsWidth, first * rowHeight + header + shown * rowHeight};
        QtTableWidget::Render(table, painter, area, palette, fonts);
    }
    return pages;
}
