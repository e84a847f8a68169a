/*
 * Keeps factories in a function-local static, so the list exists on first use. Create tries them
 * newest first, then falls back to QtViewWidget for a WView, or else to a label.
 */
#include "QtViewWidgets.h"

#include <QLabel>
#include <vector>

#include "QtViewWidget.h"

namespace {
std::vector<QtViewWidgets::Factory>& Factories() {
    static std::vector<QtViewWidgets::Factory> ourFactories;
    return ourFactories;
}
}  // namespace

void QtViewWidgets::Register(Factory factory) { Factories().push_back(std::move(factory)); }

QWidget* QtViewWidgets::Create(XView& view, QWidget* parent) {
    for (auto factory = Factories().rbegin(); factory != Factories().rend(); ++factory)
        if (QWidget* widget = (*factory)(view, parent)) return widget;
    if (auto* windowed = dynamic_cast<WView*>(&view)) return new QtViewWidget(*windowed, parent);
    return new QLabel(QStringLiteral("This view has no window."), parent);
}
