#pragma once
// The measurement strategies a user chose by ID or name ("3,7" or
// "Skeletal Length, Surface Area"), or all of them when nothing was chosen.
// A name that holds commas ("Mean, Min, Max, Pixel Count, Area, Sum") may
// be given whole inside a list: the longest run of comma-separated pieces
// that spells a name is taken as that name. Names match case-insensitively,
// with or without blanks after the commas. A name shared by several
// strategies ("Timepoint") chooses each of them; what then applies depends
// on the objects being measured.
#include <string>
#include <vector>

class XMeasurementStrategyProtocol;

class XStrategyChoice {
public:
    // Every strategy that applies.
    XStrategyChoice() = default;

    // The choice a list makes among `registered`. XException kErrBadArgument
    // for an empty entry or one that names no registered strategy.
    static XStrategyChoice Parse(const std::string& list, const std::vector<XMeasurementStrategyProtocol*>& registered);

    bool IsEverything() const { return itsEntries.empty(); }

    // The chosen strategies among `applicable`, in the order of `applicable`.
    // XException kErrBadArgument when an entry chooses none of them; the
    // text names the entry, `objects` (e.g. "region objects of 3D data")
    // and the strategies that would apply.
    std::vector<XMeasurementStrategyProtocol*> Select(const std::vector<XMeasurementStrategyProtocol*>& applicable,
                                              const std::string& objects) const;

private:
    struct Entry {
        std::string itsText;  // as the user wrote it
        std::vector<const XMeasurementStrategyProtocol*> itsStrategies;
    };
    std::vector<Entry> itsEntries;
};

// "ID name" of each strategy, joined by "; " (for messages).
std::string DescribeStrategies(const std::vector<XMeasurementStrategyProtocol*>& strategies);
// The source-data flags as words: "volume, polyline, track, external, 2D, 3D" (those set), or "none".
std::string DescribeSourceData(unsigned flags);
