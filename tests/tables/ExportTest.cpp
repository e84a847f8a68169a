// Delimited export and clipboard text of the tables, and the stored column
// layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <fstream>
#include <random>
#include <sstream>

#include "TablesFixture.h"
#include "WMeasurementsGeneralTable.h"
#include "WMeasurementsTableLayout.h"
#include "WSummaryTable.h"
#include "XFileStream.h"
#include "XMemoryStream.h"

using namespace tables_test;

namespace {

// Exports into an in-memory stream and copies its whole buffer into a string, so expectations
// compare the exact bytes, CRLF line ends included.
std::string ExportText(WMeasurementsSessionTable& table, bool header, const char* quote, const char* separator) {
    XMemoryStream stream;
    table.Export(stream, header, quote, separator);
    return std::string(stream.GetBuffer().begin(), stream.GetBuffer().end());
}

// Runs a program and returns what it printed.
std::string Run(const std::string& command) {
    // Output is read in 4096-byte blocks until fread returns 0. If popen fails the result is
    // empty, so the CSV reader returns no records and the record-count assertion fails.
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

std::string Unhex(const std::string& hex) {
    std::string bytes;
    // Turns each pair of hex digits into one byte; a trailing odd digit is ignored.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// The records of a CSV file as Python's csv module reads them (8-bit text),
// empty records left out.
std::vector<std::vector<std::string>> ReadCsvWithPython(const std::filesystem::path& path) {
    // Each record is printed as one line of space-separated hex fields, with "-" for an empty
    // field. Commas, quotes, tabs and line breaks inside a field therefore cannot disturb the
    // line-by-line parsing, and empty fields are not lost to whitespace splitting. Latin-1 maps
    // every byte to one character and back.
    const char* script =
        "import csv, sys\n"
        "with open(sys.argv[1], newline='', encoding='latin-1') as f:\n"
        "    for record in csv.reader(f):\n"
        "        if record:\n"
        "            print(' '.join(field.encode('latin-1').hex() or '-' for field in record))\n";
    std::filesystem::path scriptPath = path.parent_path() / "read_csv.py";
    // The temporary stream is flushed and closed at the end of this statement, before Python runs
    // the script.
    std::ofstream(scriptPath) << script;
    // Both paths are wrapped in single quotes for the shell.
    std::string output = Run("/usr/bin/python3 '" + scriptPath.string() + "' '" + path.string() + "'");
    std::vector<std::vector<std::string>> records;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> record;
        std::istringstream fields(line);
        // Splitting on whitespace works because every field is hex or "-".
        for (std::string field; fields >> field;) record.push_back(field == "-" ? std::string() : Unhex(field));
        records.push_back(record);
    }
    return records;
}

}  // namespace

TEST_F(TablesTest, ExportWritesTheHeaderAndTheSelectedRowOnly) {
    // Object b lacks a Mean on channel B, so its cell in that column exports as "N/A".
    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 4}, {"Mean", "B", 1.5}, {"Mean", "A", 2}});
    XRegionMeasurementObject b = Region(2, "b", {{"Voxel Count", "", 8}, {"Mean", "A", 3}});
    WMeasurementsGeneralTable table;
    table.BindSession(AddSession("s", {a, b}), itsImage);

    // With no selection every row is exported. The Color column is absent because its strategy is
    // not exportable.
    EXPECT_EQ(ExportText(table, true, "", "\t"),
              "ID\tName\tVoxel Count\tMean [A]\tMean [B]\r\n"
              "1.0\ta\t4.0\t2.0\t1.5\r\n"
              "2.0\tb\t8.0\t3.0\tN/A\r\n");
    // Row 1 is object b; from here on only that row is exported.
    table.GetSelector().SelectCell(1, 3);  // one cell selects its row
    EXPECT_EQ(ExportText(table, true, "", "\t"),
              "ID\tName\tVoxel Count\tMean [A]\tMean [B]\r\n"
              "2.0\tb\t8.0\t3.0\tN/A\r\n");
    // A non-empty quote wraps every field, header and numbers alike.
    EXPECT_EQ(ExportText(table, true, "\"", ","),
              "\"ID\",\"Name\",\"Voxel Count\",\"Mean [A]\",\"Mean [B]\"\r\n"
              "\"2.0\",\"b\",\"8.0\",\"3.0\",\"N/A\"\r\n");
    EXPECT_EQ(ExportText(table, false, "", "\t"), "2.0\tb\t8.0\t3.0\tN/A\r\n");
    // The clipboard text here has the header and quotes every field with tabs between them, and it
    // too holds only the selected row.
    EXPECT_EQ(table.GetClipboardText(),
              "\"ID\"\t\"Name\"\t\"Voxel Count\"\t\"Mean [A]\"\t\"Mean [B]\"\r\n"
              "\"2.0\"\t\"b\"\t\"8.0\"\t\"3.0\"\t\"N/A\"\r\n");
}

TEST_F(TablesTest, CsvExportOfAwkwardNamesReadsBackExactly) {
    // Each name holds something CSV must escape or keep: a separator, quotes, a line break, CR LF,
    // a tab, a lone quote, a byte above 127 and the empty string.
    const std::vector<std::string> names = {"Smith, John", "He said \"hi\"", "two\nlines", "cr\r\nlf",
                                            "tab\there",   "\"",             "5 \xB5m",    ""};
    std::vector<XRegionMeasurementObject> made;
    for (size_t i = 0; i < names.size(); ++i)
        made.push_back(Region(SInt32(i + 1), XString(names[i]), {{"Voxel Count", "", double(i)}}));
    auto session = std::make_unique<XDataMeasurementSession>("s");
    for (const auto& object : made) session->AddRow(object);
    WMeasurementsGeneralTable table;
    // The session is added as a derived child of the image, the sample the table is bound against.
    table.BindSession(XSampleDB::GetDB().AddSample(std::move(session), itsImage, -1, XSampleDB::kChildTypeDerived),
                      itsImage);

    std::filesystem::path path = itsDir / "export.csv";
    {
        XFileStream file(path, XFileStream::Mode::kWrite);
        // A blank line is written before the table. Python's reader yields it as an empty record,
        // which the reader above drops, so the file must still parse to exactly the header and one
        // record per name.
        file.WriteBuffer8("\r\n", 2);
        table.Export(file, true, "\"", ",");
        file.Close();
    }
    auto records = ReadCsvWithPython(path);
    // One header record plus one per object; an embedded line break left unquoted would split a
    // record and change this count.
    ASSERT_EQ(records.size(), names.size() + 1);
    EXPECT_EQ(records[0], (std::vector<std::string>{"ID", "Name", "Voxel Count"}));
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i + 1], (std::vector<std::string>{std::to_string(i + 1) + ".0", names[i],
                                                            std::to_string(i) + ".0"}));
    }
}

TEST_F(TablesTest, TabExportAndClipboardKeepOneLinePerRow) {
    // Without a quote character, a tab or line break in a field would break the row, so the export
    // turns each into a space. "two\r\nlines" becomes "two  lines" with two spaces, one for CR and
    // one for LF.
    XRegionMeasurementObject a = Region(1, "tab\there", {{"Voxel Count", "", 1}});
    XRegionMeasurementObject b = Region(2, "two\r\nlines \"q\"", {{"Voxel Count", "", 2}});
    WMeasurementsGeneralTable table;
    table.BindSession(AddSession("s", {a, b}), itsImage);
    EXPECT_EQ(ExportText(table, false, "", "\t"),
              "1.0\ttab here\t1.0\r\n"
              "2.0\ttwo  lines \"q\"\t2.0\r\n");
    // The clipboard quotes each field and doubles an embedded quote, but it still replaces tabs
    // and line breaks with spaces, keeping one line per row.
    EXPECT_EQ(table.GetClipboardText(),
              "\"ID\"\t\"Name\"\t\"Voxel Count\"\r\n"
              "\"1.0\"\t\"tab here\"\t\"1.0\"\r\n"
              "\"2.0\"\t\"two  lines \"\"q\"\"\"\t\"2.0\"\r\n");
}

TEST_F(TablesTest, SummaryExportsItsStatisticRows) {
    // With Voxel Counts 1 and 3 the mean is 2 and the sum 4. The variance is 1.0: the squared
    // deviations (1 + 1) divided by the count 2, not by count minus one.
    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 1}});
    XRegionMeasurementObject b = Region(2, "b", {{"Voxel Count", "", 3}});
    WSummaryTable summary;
    summary.BindSession(AddSession("s", {a, b}), itsImage);
    // The first column holds the statistic names under the heading "Name". ID, which cannot be
    // summarised, does not appear.
    EXPECT_EQ(ExportText(summary, true, "", "\t"),
              "Name\tVoxel Count\r\nMin\t1.0\r\nMax\t3.0\r\nMean\t2.0\r\nSum\t4.0\r\nVariance\t1.0\r\n"
              "S.D.\t1.0\r\nCount\t2.0\r\n");
}

TEST_F(TablesTest, LayoutSaveMergesStoredEntriesWithTheShownColumns) {
    XUserPrefsSaver prefs;
    WMeasurementsTableLayout layout(prefs, WMeasurementsSessionTable::GetLayoutSection());
    using Column = WMeasurementsTableLayout::Column;
    // Columns are matched by display name and channel, so "X" on "c1" is a different entry from
    // "X" on another channel.
    layout.Save({Column{"A", "", 10}, Column{"B", "", 20}, Column{"X", "c1", 30}});
    layout.Save({Column{"B", "", 21}, Column{"A", "", 11}, Column{"D", "", 41}});
    struct Entry {
        std::string name, channel;
        SInt32 width;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> stored;
    for (const Column& c : layout.ReadEntries()) stored.push_back({c.itsDisplayName, c.itsChannelName, c.itsWidth});
    // The expectation matches this merge rule. Shown columns that were already stored take over
    // those columns' stored slots, in the order now shown. Stored entries not shown keep their
    // slots, and new ones are appended. Here B and A fill slots one and two, X stays third and D
    // comes last.
    EXPECT_EQ(stored, (std::vector<Entry>{{"B", "", 21}, {"A", "", 11}, {"X", "c1", 30}, {"D", "", 41}}));
    // Entries are stored under keys numbered from 1 in stored order, so entry 1 is B and entry 4
    // holds D's width 41.
    EXPECT_EQ(prefs.ReadString(WMeasurementsSessionTable::GetLayoutSection(), "1 Strategy Name", ""), "B");
    EXPECT_EQ(prefs.Read32(WMeasurementsSessionTable::GetLayoutSection(), "4 Column Width", 0), 41u);

    // Applying: stored entries first in their order with their widths, the rest after.
    auto applied = layout.Apply({Column{"E", "", 5}, Column{"D", "", 5}, Column{"A", "", 5}, Column{"X", "c2", 5}});
    std::vector<std::pair<std::string, SInt32>> order;
    for (const Column& c : applied) order.emplace_back(c.itsDisplayName, c.itsHasStoredWidth ? c.itsWidth : -1);
    // A and D were stored, so they come first in stored order with widths 11 and 41. E is new, and
    // X on c2 does not match the stored X on c1, so both follow in the order given with no stored
    // width.
    EXPECT_EQ(order, (std::vector<std::pair<std::string, SInt32>>{{"A", 11}, {"D", 41}, {"E", -1}, {"X", -1}}));
    // itsPosition is the column's index in the list passed to Apply; A was third there.
    EXPECT_EQ(applied[0].itsPosition, 2u);
}

TEST_F(TablesTest, LayoutKeepsEveryStoredEntryOfColumnsThatShareAHeader) {
    XUserPrefsSaver prefs;
    WMeasurementsTableLayout layout(prefs, WMeasurementsSessionTable::GetLayoutSection());
    using Column = WMeasurementsTableLayout::Column;
    // Two columns share the heading "Surface Area"; each keeps its own stored entry.
    layout.Save({Column{"ID", "", 40}, Column{"Surface Area", "", 70}, Column{"Surface Area", "", 90}});
    // A session without them saves its columns; then one with a single twin.
    layout.Save({Column{"ID", "", 41}, Column{"Name", "", 50}});
    layout.Save({Column{"Surface Area", "", 75}, Column{"ID", "", 42}});
    std::vector<std::pair<std::string, SInt32>> stored;
    for (const Column& c : layout.ReadEntries()) stored.emplace_back(c.itsDisplayName, c.itsWidth);
    // Saving one Surface Area with ID reuses the first twin's slot and the ID slot, in the order
    // shown. The second twin keeps width 90, and Name, saved by the session in between, stays
    // last.
    EXPECT_EQ(stored, (std::vector<std::pair<std::string, SInt32>>{
                          {"Surface Area", 75}, {"ID", 42}, {"Surface Area", 90}, {"Name", 50}}));

    auto applied = layout.Apply({Column{"ID", "", 5}, Column{"Surface Area", "", 5}, Column{"Surface Area", "", 5}});
    std::vector<std::pair<std::string, SInt32>> order;
    for (const Column& c : applied) order.emplace_back(c.itsDisplayName, c.itsHasStoredWidth ? c.itsWidth : -1);
    EXPECT_EQ(order,
              (std::vector<std::pair<std::string, SInt32>>{{"Surface Area", 75}, {"ID", 42}, {"Surface Area", 90}}));
}

TEST_F(TablesTest, TablesFollowTheStoredLayout) {
    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 4}, {"Mean", "B", 1}, {"Mean", "A", 2}});
    UInt32 session = AddSession("s", {a});
    {
        XUserPrefsSaver prefs;
        using Column = WMeasurementsTableLayout::Column;
        // The layout is stored before the table is bound, so binding reads it.
        WMeasurementsTableLayout(prefs, WMeasurementsSessionTable::GetLayoutSection())
            .Save({Column{"Mean", "B", 150}, Column{"Name", "", 90}});
    }
    WMeasurementsGeneralTable table;
    table.BindSession(session, itsImage);
    // Stored columns lead in stored order and the rest follow in model order. Color is shown in
    // the table although it is not exported.
    EXPECT_EQ(Headings(table), (std::vector<std::string>{"Mean [B]", "Name", "ID", "Color", "Voxel Count", "Mean [A]"}));
    EXPECT_EQ(table.GetColumnWidth(0), 150);
    EXPECT_EQ(table.GetColumnWidth(1), 90);

    // The user moves a column and resizes another: the layout follows.
    table.MoveColumn(4, 0);
    table.SetColumnWidthByUser(1, 123);
    WMeasurementsGeneralTable again;
    again.BindSession(session, itsImage);
    // A fresh table bound to the same session shows the moved order and the new width, so both
    // changes reached the stored layout.
    EXPECT_EQ(Headings(again), (std::vector<std::string>{"Voxel Count", "Mean [B]", "Name", "ID", "Color", "Mean [A]"}));
    EXPECT_EQ(again.GetColumnWidth(1), 123);

    // The summary table keeps its own order.
    WSummaryTable summary;
    summary.BindSession(session, itsImage);
    // The summary table lists its columns in model order and ignores the stored layout.
    EXPECT_EQ(Headings(summary), (std::vector<std::string>{"Name", "Voxel Count", "Mean [A]", "Mean [B]"}));
}

TEST(ExactNumberText, ReadsBackToTheSameDouble) {
    struct Case {
        double value;
        const char* text;
    };
    // Integral values below 2^53 get one decimal, 1e16 and 1e-7 fall back to exponent form, and
    // negative zero prints as "0.0".
    const Case cases[] = {{3983437, "3983437.0"},          {1234567, "1234567.0"},
                          {0.1, "0.1"},                    {1.0 / 3, "0.3333333333333333"},
                          {-2.5, "-2.5"},                  {-0.0, "0.0"},
                          {9007199254740991.0, "9007199254740991.0"}, {1e16, "1e+16"},
                          {1e-7, "1e-07"},                 {123456789012.5, "123456789012.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XString text = XString::FromDoubleExact(c.value);
        EXPECT_EQ(text, c.text);
        // Reading the text back with strtod must give the same double, so the text carries every
        // digit needed.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value);
    }
    EXPECT_EQ(XString::FromDoubleExact(std::numeric_limits<double>::infinity()), "inf");

    // Formatted in place, the text is the one the general formatter gives.
    auto reference = [](double value) {
        if (!std::isfinite(value)) return XString(value, 1, 1);
        if (value == 0) return XString("0.0");
        if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value))
            return XString(fmt::format("{:.1f}", value));
        return XString(fmt::format("{}", value));
    };
    // Edge values: NaN of both signs, negative infinity, the largest, smallest normal and smallest
    // subnormal doubles, and integers at and just below 2^53.
    std::vector<double> values = {std::nan(""),
                                  -std::nan(""),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  -9007199254740991.0,
                                  9007199254740992.0,
                                  -0.0};
    std::mt19937_64 random(20261213);
    // Each pass adds three values. The first is a random bit pattern, which may be a NaN, infinity
    // or subnormal. The second is an integer from -1e6 up to 999999 scaled by a power of two from
    // 2^-40 to 2^39. The third is a random 64-bit integer divided by up to 2^19 and truncated.
    for (int i = 0; i < 20000; ++i) {
        UInt64 bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
        values.push_back(std::ldexp(double(random() % 2000000) - 1e6, int(random() % 80) - 40));
        values.push_back(std::trunc(double(SInt64(random())) / double(1 << (random() % 20))));
    }
    // ASSERT stops at the first mismatch and prints the value.
    for (double value : values) ASSERT_EQ(XString::FromDoubleExact(value), reference(value)) << value;
}

TEST_F(TablesTest, ExportsWriteNumbersInFullWhileTheScreenKeepsTheShortForm) {
    // The columns come out Mean before Sum, the registry order, whatever the order given here.
    XRegionMeasurementObject a = Region(1234567, "a", {{"Sum", "A", 3983437}, {"Mean", "A", 1.0 / 3}});
    WMeasurementsGeneralTable table;
    table.BindSession(AddSession("s", {a}), itsImage);
    EXPECT_EQ(ExportText(table, true, "", "\t"),
              "ID\tName\tMean\tSum\r\n"
              "1234567.0\ta\t0.3333333333333333\t3983437.0\r\n");
    EXPECT_EQ(table.GetClipboardText(),
              "\"ID\"\t\"Name\"\t\"Mean\"\t\"Sum\"\r\n"
              "\"1234567.0\"\t\"a\"\t\"0.3333333333333333\"\t\"3983437.0\"\r\n");
    auto session = XDBGetSample<XDataMeasurementSession>(table.GetSessionID());
    // On screen the same ID uses a short form with six significant digits.
    EXPECT_EQ(table.GetCellText(*session, 0, 0), "1.23457e+06");

    WSummaryTable summary;
    summary.BindSession(table.GetSessionID(), itsImage);
    std::string exported = ExportText(summary, false, "", "\t");
    // The header is off, so the Sum row is found after a line break. With one object, its cells
    // are that object's values, written in full.
    EXPECT_NE(exported.find("\r\nSum\t0.3333333333333333\t3983437.0\r\n"), std::string::npos) << exported;
}

TEST_F(TablesTest, ASeparatorStandsOnlyBetweenExportedColumns) {
    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 4}});
    WMeasurementsGeneralTable table;
    table.BindSession(AddSession("s", {a}), itsImage);
    // Move the colour column, which is not exported, to the end and to the front.
    SInt32 colour = -1;
    for (SInt32 c = 0; c < table.GetColumnCount(); ++c)
        if (table.GetColumnHeading(c) == "Color") colour = c;
    ASSERT_GE(colour, 0);
    table.MoveColumn(colour, table.GetColumnCount() - 1);
    EXPECT_EQ(ExportText(table, true, "\"", ","), "\"ID\",\"Name\",\"Voxel Count\"\r\n\"1.0\",\"a\",\"4.0\"\r\n");
    table.MoveColumn(table.GetColumnCount() - 1, 0);
    EXPECT_EQ(ExportText(table, true, "", "\t"), "ID\tName\tVoxel Count\r\n1.0\ta\t4.0\r\n");
}
