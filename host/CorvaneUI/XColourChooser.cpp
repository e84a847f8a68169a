/*
 * Holds the one installed colour chooser, empty at start, and routes Choose through it; the
 * scripted chooser answers from a queue for tests.
 */
#include "XColourChooser.h"

namespace {
std::unique_ptr<XColourChooser>& Installed() {
    static std::unique_ptr<XColourChooser> ourChooser;
    return ourChooser;
}
}  // namespace

XColourChooser::~XColourChooser() = default;

std::unique_ptr<XColourChooser> XColourChooser::Install(std::unique_ptr<XColourChooser> chooser) {
    std::unique_ptr<XColourChooser> previous = std::move(Installed());
    Installed() = std::move(chooser);
    return previous;
}

XColourChooser* XColourChooser::Get() { return Installed().get(); }

std::optional<XARGB32Colour> XColourChooser::Choose(const XARGB32Colour& initial, const XString& title) {
    XColourChooser* chooser = Get();
    return chooser ? chooser->ChooseColour(initial, title) : std::nullopt;
}

XScriptedColourChooser& XScriptedColourChooser::Install() {
    auto chooser = std::make_unique<XScriptedColourChooser>();
    // The reference is taken before ownership moves into the installed slot and stays valid until
    // another Install replaces it.
    XScriptedColourChooser& result = *chooser;
    XColourChooser::Install(std::move(chooser));
    return result;
}

std::optional<XARGB32Colour> XScriptedColourChooser::ChooseColour(const XARGB32Colour& initial, const XString&) {
    // Every request is recorded, even one answered as a cancel because the queue ran out.
    itsRequests.push_back(initial);
    if (itsAnswers.empty())
        return std::nullopt;
    std::optional<XARGB32Colour> answer = itsAnswers.front();
    itsAnswers.pop_front();
    return answer;
}
