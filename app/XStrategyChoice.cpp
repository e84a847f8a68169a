/*
 * Parses a comma-separated strategy list into entries, each holding the text as written and every
 * registered strategy it names, then narrows a list of applicable strategies to those entries.
 * Names may themselves contain commas, so Parse tries runs of pieces from the longest down and
 * falls back to a numeric ID for a single piece. Select requires every entry to choose at least
 * one applicable strategy and returns the chosen ones in applicable order. The Describe helpers
 * build text for messages.
 */
#include "XStrategyChoice.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>

#include "XAsciiText.h"
#include "XException.h"
#include "XMeasurementStrategyProtocol.h"
#include "XSourceData.h"

namespace {

// Only spaces and tabs count as blanks; a text of nothing else yields an empty string.
std::string Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> SplitAtCommas(const std::string& list) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        // When no comma is left, comma is npos and substr takes the rest. "a,,b" gives three
        // pieces with an empty middle one, and "" gives one empty piece.
        pieces.push_back(Trim(std::string_view(list).substr(start, comma - start)));
        if (comma == std::string::npos) return pieces;
        start = comma + 1;
    }
}

// Lower case, each comma-separated piece trimmed: "Mean, Min" and "mean,min" compare equal.
std::string Normalise(const std::string& text) {
    std::string joined;
    for (const std::string& piece : SplitAtCommas(text)) {
        if (!joined.empty()) joined += ',';
        joined += piece;
    }
    std::transform(joined.begin(), joined.end(), joined.begin(),
                   [](char c) { return XAsciiText::ToLower(c); });
    return joined;
}

std::string JoinPieces(const std::vector<std::string>& pieces, size_t first, size_t last) {
    std::string joined;
    for (size_t i = first; i <= last; ++i) joined += (i > first ? ", " : "") + pieces[i];
    return joined;
}

std::vector<const XMeasurementStrategyProtocol*> WithName(const std::vector<XMeasurementStrategyProtocol*>& registered,
                                                  const std::string& normalised) {
    std::vector<const XMeasurementStrategyProtocol*> named;
    for (const XMeasurementStrategyProtocol* strategy : registered)
        if (Normalise(strategy->GetName()) == normalised) named.push_back(strategy);
    return named;
}

std::vector<const XMeasurementStrategyProtocol*> WithID(const std::vector<XMeasurementStrategyProtocol*>& registered,
                                                const std::string& text) {
    unsigned id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // Anything other than a whole unsigned number, e.g. "3a" or "-3", matches no strategy.
    if (error != std::errc() || end != text.data() + text.size()) return {};
    std::vector<const XMeasurementStrategyProtocol*> found;
    for (const XMeasurementStrategyProtocol* strategy : registered)
        if (strategy->GetID() == id) found.push_back(strategy);
    return found;
}

}  // namespace

XStrategyChoice XStrategyChoice::Parse(const std::string& list, const std::vector<XMeasurementStrategyProtocol*>& registered) {
    const std::vector<std::string> pieces = SplitAtCommas(XString::FromUTF8(list));
    XStrategyChoice choice;
    for (size_t first = 0; first < pieces.size();) {
        // Only the piece that starts an entry is checked; a trailing comma in "3," leaves an empty
        // last piece that starts the next entry and throws here.
        if (pieces[first].empty())
            throw XException(kErrBadArgument, XString::FromUTF8(fmt::format(
                                                  "the strategy list \"{}\" has an empty entry", list)));
        // The longest run of pieces that spells a strategy's name.
        Entry entry;
        size_t last = pieces.size();
        // Tries pieces first..last from the longest run down to one piece. For "Mean, Min, 7" with
        // a strategy named "Mean, Min", the first try joins all three and fails, the second joins
        // "Mean, Min" and matches, so last ends at 1 and the next entry starts at "7".
        while (last-- > first) {
            entry.itsStrategies = WithName(registered, Normalise(JoinPieces(pieces, first, last)));
            if (!entry.itsStrategies.empty()) break;
        }
        // A failed name search leaves last one below first after the loop, so it is reset before
        // the single-piece ID lookup.
        if (entry.itsStrategies.empty()) {
            last = first;
            entry.itsStrategies = WithID(registered, pieces[first]);
        }
        entry.itsText = XString(JoinPieces(pieces, first, last)).ToUTF8();
        if (entry.itsStrategies.empty())
            throw XException(kErrBadArgument,
                             XString::FromUTF8(fmt::format("no measurement strategy has the ID or name \"{}\" "
                                                           "(the strategies command lists them)",
                                                           entry.itsText)));
        choice.itsEntries.push_back(std::move(entry));
        first = last + 1;
    }
    return choice;
}

std::vector<XMeasurementStrategyProtocol*> XStrategyChoice::Select(const std::vector<XMeasurementStrategyProtocol*>& applicable,
                                                           const std::string& objects) const {
    // A default or empty choice returns applicable unchanged, even when it is empty.
    if (IsEverything()) return applicable;
    auto chooses = [](const Entry& entry, const XMeasurementStrategyProtocol* strategy) {
        return std::find(entry.itsStrategies.begin(), entry.itsStrategies.end(), strategy) != entry.itsStrategies.end();
    };
    // An entry whose strategies are all inapplicable throws rather than being ignored.
    for (const Entry& entry : itsEntries)
        if (std::none_of(applicable.begin(), applicable.end(),
                         [&](const XMeasurementStrategyProtocol* strategy) { return chooses(entry, strategy); }))
            throw XException(kErrBadArgument,
                             XString::FromUTF8(fmt::format("the strategy \"{}\" does not measure {}; these do: {}",
                                                           entry.itsText, objects, DescribeStrategies(applicable))));
    std::vector<XMeasurementStrategyProtocol*> chosen;
    // Iterating applicable rather than the entries keeps applicable's order and adds a strategy
    // once even when several entries name it.
    for (XMeasurementStrategyProtocol* strategy : applicable)
        if (std::any_of(itsEntries.begin(), itsEntries.end(),
                        [&](const Entry& entry) { return chooses(entry, strategy); }))
            chosen.push_back(strategy);
    return chosen;
}

std::string DescribeStrategies(const std::vector<XMeasurementStrategyProtocol*>& strategies) {
    if (strategies.empty()) return "none";
    std::string text;
    for (const XMeasurementStrategyProtocol* strategy : strategies)
        text += (text.empty() ? "" : "; ") + fmt::format("{} {}", strategy->GetID(), strategy->GetName().ToUTF8());
    return text;
}

std::string DescribeSourceData(unsigned flags) {
    static const std::pair<unsigned, const char*> kWords[] = {
        {kSourceDataVolume, "volume"}, {kSourceDataPolyLine, "polyline"}, {kSourceDataTrack, "track"},
        {kSourceDataExternal, "external"}, {kSourceData2D, "2D"}, {kSourceData3D, "3D"}};
    std::string text;
    // Flags are tested in the table's order, so the words come out in that order whatever bits are
    // set.
    for (const auto& [flag, word] : kWords)
        if (flags & flag) text += (text.empty() ? "" : ", ") + std::string(word);
    return text.empty() ? "none" : text;
}
