#pragma once
// Prints a table onto pages (a printer or a PDF file): the header on every
// page, as many rows as fit, columns scaled to the page width when wider.
#include <QPagedPaintDevice>

#include "WHeaderTableWnd.h"

class QtTablePrinter {
public:
    // Returns the number of pages printed.
    static int Print(WHeaderTableWnd& table, QPagedPaintDevice& device, const QString& title);
};
