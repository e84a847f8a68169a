/*
 * Parses a comma-separated list of row numbers and ranges into a flat vector, one item at a time.
 * Each item splits at its first dash, both ends must parse fully as unsigned numbers, and the
 * range is expanded in order. Repeats are kept, so "0,0" gives two rows.
 */
#include "XRowList.h"

#include <charconv>
#include <fmt/format.h>

#include "XException.h"

static UInt32 ParseNumber(std::string_view text, const std::string& whole) {
    UInt32 value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, a sign, a value past UInt32 or trailing characters all reject the item, so
    // "5--3", " 4" and "3," each fail.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw XException(kErrBadArgument, XString(fmt::format("\"{}\" is not a row list such as 0,3,5-9", whole)));
    return value;
}

std::vector<UInt32> ParseRowList(const std::string& text, UInt32 limit) {
    std::vector<UInt32> rows;
    std::string_view rest = text;
    while (true) {
        size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        size_t dash = item.find('-');
        UInt32 first = ParseNumber(item.substr(0, dash), text);
        UInt32 last = dash == std::string_view::npos ? first : ParseNumber(item.substr(dash + 1), text);
        if (last < first)
            throw XException(kErrBadArgument, XString(fmt::format("the range {}-{} runs backwards", first, last)));
        // The count is checked before expanding, so a huge range fails without allocating. For
        // example, with limit 10 and 3 rows held, "5-9" adds 5 rows for a total of 8, which
        // passes.
        if (UInt64(last - first) + 1 + rows.size() > limit)
            throw XException(kErrBadArgument, XString(fmt::format("the row list \"{}\" names more rows than there are", text)));
        // The counter is 64-bit so that a range ending at 4294967295 stops instead of wrapping.
        for (UInt64 row = first; row <= last; ++row) rows.push_back(static_cast<UInt32>(row));
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return rows;
}
