/*
 * Declares the shared memory-limit and thread options on a CLI11 command and later puts the parsed
 * values into effect, turning the size text into bytes. Add must run before the command line is
 * parsed, and Apply after.
 */
#include "XMeasuringOptions.h"

#include <cctype>
#include <fmt/format.h>

#include "XException.h"
#include "XImageStack.h"
#include "XParallel.h"

void XMeasuringOptions::Add(CLI::App& command) {
    command.add_option("--memory-limit", itsMemoryLimit,
                       "the most memory image data may take at once, all volumes together, e.g. 8G or 512M "
                       "(default: three quarters of the physical memory); timepoints are read one at a time")
        ->type_name("SIZE");
    command.add_option("--threads", itsThreads, "threads to measure with (default: every core)")
        ->type_name("N")
        ->check(CLI::Range(1u, 1024u));
}

void XMeasuringOptions::Apply() const {
    // An empty size text leaves XImageStack's limit as it is, and 0 threads leaves the thread
    // count as it is.
    if (!itsMemoryLimit.empty()) XImageStack::SetMemoryLimit(ParseSize(itsMemoryLimit));
    if (itsThreads) XParallel::SetThreadCount(itsThreads);
}

// Digits come first, then an optional unit in any case: "512M" gives 512 << 20 = 536870912 and
// "8gib" gives 8 << 30. "M", "1.5G" and "512 M" are all refused.
UInt64 XMeasuringOptions::ParseSize(const std::string& text) {
    auto bad = [&] {
        return XException(kErrBadArgument,
                          XString::FromUTF8(fmt::format("\"{}\" is no memory size: give bytes, or a number with K, "
                                                        "M, G or T, e.g. 512M",
                                                        text)));
    };
    size_t at = 0;
    UInt64 number = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        // Refused before multiplying, so number * 10 + 9 can never wrap.
        if (number > (UINT64_MAX - 9) / 10) throw bad();
        number = number * 10 + UInt64(text[at++] - '0');
    }
    if (at == 0) throw bad();
    std::string unit;
    for (; at < text.size(); ++at) unit += char(std::toupper(static_cast<unsigned char>(text[at])));
    int shift = 0;
    if (!unit.empty() && unit != "B") {
        const std::string letters = "KMGT";
        const size_t power = letters.find(unit[0]);
        const std::string rest = unit.substr(1);
        if (power == std::string::npos || !(rest.empty() || rest == "B" || rest == "IB")) throw bad();
        shift = 10 * int(power + 1);
    }
    // A zero size is refused, and so is a number whose shift would carry bits past 64.
    if (number == 0 || number > (UINT64_MAX >> shift)) throw bad();
    return number << shift;
}
