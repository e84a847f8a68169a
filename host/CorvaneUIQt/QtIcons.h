#pragma once
// Icons by resource ID, for dialog controls that show an icon. The host's and
// the measurements module's icons are drawn from the style's standard icons;
// more can be registered.
#include <QIcon>

#include "XTypes.h"

class QtIcons {
public:
    static void Register(SInt32 id, const QIcon& icon);
    // The icon of a resource ID; a null icon when none is known.
    static QIcon Find(SInt32 id);
};
