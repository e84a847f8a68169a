#pragma once
// Makes the window of a view. Kinds of views with windows of their own
// (images, charts) register a factory; the newest factory that answers wins.
// Views without one get QtViewWidget when they are WViews.
#include <QWidget>
#include <functional>

class XView;

class QtViewWidgets {
public:
    // Returns a new widget for the view, or null when the view is not its kind.
    using Factory = std::function<QWidget*(XView& view, QWidget* parent)>;
    static void Register(Factory factory);
    static QWidget* Create(XView& view, QWidget* parent);
};
