/*
 * Looks up icons by ID, first among the registered icons and then among the style's standard icons
 * for a few fixed IDs. A registered icon therefore overrides a standard one.
 */
#include "QtIcons.h"

#include <QApplication>
#include <QStyle>
#include <map>

namespace {
std::map<SInt32, QIcon>& Registered() {
    static std::map<SInt32, QIcon> ourIcons;
    return ourIcons;
}

QIcon Standard(SInt32 id) {
    QStyle* style = QApplication::style();
    // Without an application style, every unregistered ID yields a null icon.
    if (!style) return {};
    switch (id) {
    case 11786: return style->standardIcon(QStyle::SP_FileDialogDetailedView);  // measured objects
    case 11787: return style->standardIcon(QStyle::SP_FileDialogInfoView);      // summary
    case 11788: return style->standardIcon(QStyle::SP_MediaSeekForward);        // track
    case 5253: return style->standardIcon(QStyle::SP_TrashIcon);                // delete
    default: return {};
    }
}
}  // namespace

// Registering an ID again replaces its earlier icon.
void QtIcons::Register(SInt32 id, const QIcon& icon) { Registered()[id] = icon; }

QIcon QtIcons::Find(SInt32 id) {
    auto found = Registered().find(id);
    return found != Registered().end() ? found->second : Standard(id);
}
