#pragma once
// Asks the user for a colour. The desktop installs a window-system chooser,
// tests a scripted one; without one every request counts as cancelled.
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "XARGB32Colour.h"
#include "XString.h"

class XColourChooser {
public:
    virtual ~XColourChooser();
    // The chosen colour, or nothing when the user cancelled.
    virtual std::optional<XARGB32Colour> ChooseColour(const XARGB32Colour& initial, const XString& title) = 0;

    static std::unique_ptr<XColourChooser> Install(std::unique_ptr<XColourChooser> chooser);
    static XColourChooser* Get();
    // Asks the installed chooser; nothing when none is installed.
    static std::optional<XARGB32Colour> Choose(const XARGB32Colour& initial, const XString& title);
};

// Answers requests from a queue (an empty answer is a cancel) and remembers the initial colours asked with.
class XScriptedColourChooser : public XColourChooser {
public:
    // Installs a new scripted chooser and returns it.
    static XScriptedColourChooser& Install();

    void Answer(std::optional<XARGB32Colour> answer) { itsAnswers.push_back(answer); }
    std::optional<XARGB32Colour> ChooseColour(const XARGB32Colour& initial, const XString& title) override;
    const std::vector<XARGB32Colour>& GetRequests() const { return itsRequests; }

private:
    std::deque<std::optional<XARGB32Colour>> itsAnswers;
    std::vector<XARGB32Colour> itsRequests;
};
