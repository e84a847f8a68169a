#pragma once
// The clipboard as plain 8-bit text. The desktop installs the window
// system's clipboard; without it the text is kept in the process (tests read
// it back).
#include <memory>

#include "XString.h"

class XClipboard {
public:
    virtual ~XClipboard();
    virtual void SetText(const XString& text) = 0;
    virtual XString GetText() const = 0;

    static std::unique_ptr<XClipboard> Install(std::unique_ptr<XClipboard> clipboard);
    // The installed clipboard, or the process's own.
    static XClipboard& Get();
};
