/*
 * Reads a delimited text table of tracked spots into tracks grouped by track ID. Blank and '#'
 * lines are skipped. The first other line is the header, which fixes the delimiter and each role's
 * column. Up to three leading non-numeric rows after it are taken as descriptions, and each
 * remaining line becomes a spot added to its track. Each problem throws kErrFile naming the source
 * and, where known, the line; tracks come out in ascending ID, each keeping its spots in file
 * order.
 */
#include "XTrackCsvReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <optional>

#include "XAsciiText.h"
#include "XException.h"

namespace {

// Role values double as array indices into Columns, and kXRole to kZRole are consecutive, so axis
// - kXRole gives 0, 1 or 2.
enum Role : size_t { kTrackRole, kFrameRole, kTimepointRole, kXRole, kYRole, kZRole, kRoleCount };

constexpr size_t kMaxLineBytes = 1 << 20;
constexpr size_t kMaxDescriptionRows = 3;
// Whole numbers a double holds exactly.
constexpr double kMaxWholeNumber = 9007199254740992.0;

[[noreturn]] void Fail(const std::string& source, UInt64 line, const std::string& what) {
    const std::string where = line ? fmt::format("{}, line {}", source, line) : source;
    throw XException(kErrFile, XString::FromUTF8(where + ": " + what));
}

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "Position X [px]" -> "positionx".
std::string NormaliseHeader(std::string_view name) {
    name = Trim(name);
    // One trailing unit in brackets or parentheses is cut off; an opening bracket at position 0 is
    // kept, so a heading that is all brackets is not emptied.
    if (!name.empty() && (name.back() == ')' || name.back() == ']')) {
        const size_t open = name.find_last_of(name.back() == ')' ? '(' : '[');
        if (open != std::string_view::npos && open > 0) name = Trim(name.substr(0, open));
    }
    std::string normalised;
    // Spaces, underscores, hyphens, dots and tabs are removed and the rest lower-cased, so
    // "POSITION_X" and "Position X [px]" both become "positionx".
    for (unsigned char c : name)
        if (c != ' ' && c != '_' && c != '-' && c != '.' && c != '\t') normalised += XAsciiText::ToLower(char(c));
    return normalised;
}

std::optional<Role> RoleOf(const std::string& normalised) {
    static const std::map<std::string, Role> kNames = {
        {"trackid", kTrackRole},   {"track", kTrackRole},         {"particle", kTrackRole},
        {"frame", kFrameRole},     {"t", kFrameRole},             {"timepoint", kTimepointRole},
        {"tp", kTimepointRole},    {"x", kXRole},                 {"positionx", kXRole},
        {"posx", kXRole},          {"y", kYRole},                 {"positiony", kYRole},
        {"posy", kYRole},          {"z", kZRole},                 {"positionz", kZRole},
        {"posz", kZRole}};
    const auto it = kNames.find(normalised);
    if (it == kNames.end()) return std::nullopt;
    return it->second;
}

char DelimiterOf(const std::string& header) {
    // The header decides the delimiter for the whole file: a comma anywhere wins, then tab, then
    // semicolon, and a header with none of them is read as one comma-separated column.
    if (header.find(',') != std::string::npos) return ',';
    if (header.find('\t') != std::string::npos) return '\t';
    if (header.find(';') != std::string::npos) return ';';
    return ',';
}

// Splits a line into fields, unquoting quoted ones. False for an unclosed quote.
bool SplitFields(const std::string& line, char delimiter, std::vector<std::string>& fields) {
    fields.clear();
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote and the delimiter is plain text;
            // a quote outside starts quoting even mid-field, and the quote marks are not kept.
            if (c != '"') field += c;
            else if (i + 1 < line.size() && line[i + 1] == '"') field += '"', ++i;
            else quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == delimiter) {
            fields.push_back(std::move(field));
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(std::move(field));
    return !quoted;
}

std::optional<double> ParseNumber(std::string_view text) {
    text = Trim(text);
    // from_chars does not take a leading '+', so one is dropped first: "+1.5" parses, "++1" does
    // not.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

struct Columns {
    std::array<std::optional<size_t>, kRoleCount> itsIndex;
    std::array<std::string, kRoleCount> itsHeading;
    size_t itsNeeded = 0;  // fields a data line must have
    char itsDelimiter = ',';
};

Columns ReadHeader(const std::string& header, const std::string& source, UInt64 line) {
    Columns columns;
    columns.itsDelimiter = DelimiterOf(header);
    std::vector<std::string> names;
    if (!SplitFields(header, columns.itsDelimiter, names)) Fail(source, line, "a quoted heading is not closed");
    bool hasPositionT = false;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string normalised = NormaliseHeader(names[i]);
        // positiont is not a role; it is only remembered to explain a missing time column.
        hasPositionT = hasPositionT || normalised == "positiont";
        const std::optional<Role> role = RoleOf(normalised);
        if (!role) continue;
        // Two headings that normalise to the same role, e.g. "x" and "Position X", are rejected.
        if (columns.itsIndex[*role])
            Fail(source, line, fmt::format("the columns \"{}\" and \"{}\" say the same", columns.itsHeading[*role],
                                           std::string(Trim(names[i]))));
        columns.itsIndex[*role] = i;
        columns.itsHeading[*role] = std::string(Trim(names[i]));
        // The needed count is one past the rightmost role column, so unused columns to its right
        // may be missing on data lines.
        columns.itsNeeded = std::max(columns.itsNeeded, i + 1);
    }
    if (!columns.itsIndex[kTrackRole])
        Fail(source, line, "the header names no track ID column (track_id, track or particle)");
    if (columns.itsIndex[kFrameRole] && columns.itsIndex[kTimepointRole])
        Fail(source, line, fmt::format("the columns \"{}\" and \"{}\" both give the time; keep one",
                                       columns.itsHeading[kFrameRole], columns.itsHeading[kTimepointRole]));
    if (!columns.itsIndex[kFrameRole] && !columns.itsIndex[kTimepointRole])
        Fail(source, line,
             std::string("the header names no time column (frame or t counted from 0, timepoint counted from 1)") +
                 (hasPositionT ? "; POSITION_T is a time in seconds, not a frame number" : ""));
    if (!columns.itsIndex[kXRole] || !columns.itsIndex[kYRole])
        Fail(source, line, "the header names no x and y columns (x, position_x or pos_x, and likewise y)");
    return columns;
}

const char* FieldName(Role role) {
    static const char* const kNames[] = {"track ID", "frame", "timepoint", "x", "y", "z"};
    return kNames[role];
}

// A whole number in [low, high] from a field.
UInt64 ParseWhole(const std::string& field, Role role, double low, double high, const std::string& source,
                  UInt64 line) {
    const std::optional<double> value = ParseNumber(field);
    // NaN, infinity, fractions and values below low all get the same message; "2.0" passes as 2.
    if (!value || !std::isfinite(*value) || *value != std::floor(*value) || *value < low)
        Fail(source, line, fmt::format("the {} \"{}\" is not a whole number of {} or more", FieldName(role),
                                       std::string(Trim(field)), UInt64(low)));
    if (*value > high)
        Fail(source, line, fmt::format("the {} \"{}\" is too large", FieldName(role), std::string(Trim(field))));
    return UInt64(*value);
}

double ParseCoordinate(const std::string& field, Role role, const std::string& source, UInt64 line) {
    const std::optional<double> value = ParseNumber(field);
    if (!value || !std::isfinite(*value))
        Fail(source, line, fmt::format("the {} \"{}\" is not a number", FieldName(role), std::string(Trim(field))));
    return *value;
}

bool IsDescriptionRow(const std::vector<std::string>& fields, const Columns& columns) {
    auto notNumber = [&](Role role) {
        const size_t index = *columns.itsIndex[role];
        return index >= fields.size() || !ParseNumber(fields[index]);
    };
    // A row counts as description only when it is long enough and neither its track ID nor x
    // parses as a number; an empty track ID counts as not a number.
    return fields.size() >= columns.itsNeeded && notNumber(kTrackRole) && notNumber(kXRole);
}

}  // namespace

XTrackCsvReader::Result XTrackCsvReader::ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(path.string(), 0, "cannot be opened");
    return Read(in, path.string());
}

XTrackCsvReader::Result XTrackCsvReader::Read(std::istream& in, const std::string& source) {
    Result result;
    std::optional<Columns> columns;
    std::map<UInt64, Track> tracks;
    std::vector<std::string> fields;
    std::string text;
    UInt64 line = 0;
    size_t descriptionRows = 0;
    bool readData = false;
    while (std::getline(in, text)) {
        ++line;
        if (text.size() > kMaxLineBytes) Fail(source, line, "the line is longer than a megabyte");
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (line == 1 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
        // Blank and '#' lines are skipped anywhere, even between data lines, but still counted for
        // line numbers.
        if (Trim(text).empty() || Trim(text).front() == '#') continue;
        if (!columns) {
            columns = ReadHeader(text, source, line);
            // A frame column counts from 0 and a timepoint column from 1; ReadHeader has ensured
            // exactly one exists.
            result.itsFramesFromZero = columns->itsIndex[kFrameRole].has_value();
            continue;
        }
        if (!SplitFields(text, columns->itsDelimiter, fields)) Fail(source, line, "a quoted field is not closed");
        // Description rows are accepted only before the first data line and at most three of them;
        // a fourth, or one after data, is parsed as data.
        if (!readData && descriptionRows < kMaxDescriptionRows && IsDescriptionRow(fields, *columns)) {
            ++descriptionRows;
            continue;
        }
        readData = true;
        if (fields.size() < columns->itsNeeded)
            Fail(source, line, fmt::format("{} fields where the header has at least {}", fields.size(),
                                           columns->itsNeeded));
        ++result.itsSpotCount;
        const std::string& trackField = fields[*columns->itsIndex[kTrackRole]];
        // A spot with an empty track ID is counted in both totals but joins no track, and its
        // other fields are not checked.
        if (Trim(trackField).empty()) {
            ++result.itsUntrackedSpots;
            continue;
        }
        const UInt64 trackID = ParseWhole(trackField, kTrackRole, 0, kMaxWholeNumber, source, line);
        Spot spot;
        spot.itsLine = line;
        if (result.itsFramesFromZero)
            spot.itsTimepoint =
                UInt32(ParseWhole(fields[*columns->itsIndex[kFrameRole]], kFrameRole, 0, 4294967294.0, source, line) + 1);
        else
            spot.itsTimepoint =
                UInt32(ParseWhole(fields[*columns->itsIndex[kTimepointRole]], kTimepointRole, 1, 4294967295.0, source, line));
        for (Role axis : {kXRole, kYRole, kZRole})
            if (columns->itsIndex[axis])
                spot.itsPosition[axis - kXRole] =
                    ParseCoordinate(fields[*columns->itsIndex[axis]], axis, source, line);
        // operator[] creates the track on its first spot, and the std::map keeps tracks sorted by
        // ID.
        Track& track = tracks[trackID];
        track.itsID = trackID;
        track.itsSpots.push_back(spot);
    }
    if (in.bad()) Fail(source, line, "reading stopped");
    // A file of only blank and comment lines has no header and fails.
    if (!columns) Fail(source, 0, "the file has no header line");
    result.itsTracks.reserve(tracks.size());
    for (auto& [id, track] : tracks) result.itsTracks.push_back(std::move(track));
    return result;
}
