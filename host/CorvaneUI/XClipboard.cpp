/*
 * Keeps the installed clipboard in a function-local static that starts as an in-process text
 * store.
 */
#include "XClipboard.h"

namespace {
class XProcessClipboard : public XClipboard {
public:
    void SetText(const XString& text) override { itsText = text; }
    XString GetText() const override { return itsText; }

private:
    XString itsText;
};

std::unique_ptr<XClipboard>& Installed() {
    static std::unique_ptr<XClipboard> ourClipboard = std::make_unique<XProcessClipboard>();
    return ourClipboard;
}
}  // namespace

XClipboard::~XClipboard() = default;

std::unique_ptr<XClipboard> XClipboard::Install(std::unique_ptr<XClipboard> clipboard) {
    std::unique_ptr<XClipboard> previous = std::move(Installed());
    // Installing null puts back a fresh in-process clipboard, so Get never dereferences an empty
    // pointer; the old one returns to the caller.
    Installed() = clipboard ? std::move(clipboard) : std::make_unique<XProcessClipboard>();
    return previous;
}

XClipboard& XClipboard::Get() { return *Installed(); }
