#pragma once
// The host's user-interface services on Qt: the clipboard, the file dialogs,
// the colour chooser and the dialog runner. Install() puts them all in place.
#include <QString>

#include "XClipboard.h"
#include "XColourChooser.h"
#include "XFileDialog.h"

class QtClipboard : public XClipboard {
public:
    void SetText(const XString& text) override;
    XString GetText() const override;
};

class QtFileDialog : public XFileDialog {
public:
    XFileChoice Ask(const XFileRequest& request) override;
    // The Qt filter text of a filter list ("Name (*.a *.b);;Other (*.c)").
    static QString ToQtFilters(const std::vector<XFileFilter>& filters);
};

class QtColourChooser : public XColourChooser {
public:
    std::optional<XARGB32Colour> ChooseColour(const XARGB32Colour& initial, const XString& title) override;
};

class QtServices {
public:
    static void Install();
};
