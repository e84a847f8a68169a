// Summary statistics of a session's columns.
#include <gtest/gtest.h>

#include "TablesFixture.h"
#include "XMeasurementDisplayStrategyManager.h"
#include "XSessionColumnModel.h"
#include "XSummarizeSession.h"

using namespace tables_test;

namespace {

// Finds a column's display strategy by its measurement name, as the column pairs for
// SummarizeSession need.
const XMeasurementDisplayStrategy* Strategy(const char* name) {
    return XMeasurementDisplayStrategyManager::GetManager().FindByMeasurementName(name);
}

// Expects seven statistics; NaN in `expected` means NaN.
void ExpectStatistics(const std::vector<double>& actual, const std::vector<double>& expected) {
    // ASSERT_EQ inside a void helper returns only from the helper, and the calling test then goes
    // on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // NaN never compares equal, so an expected NaN is checked with isnan. Every other value is
        // compared with EXPECT_DOUBLE_EQ.
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(actual[i])) << actual[i];
        else
            EXPECT_DOUBLE_EQ(actual[i], expected[i]);
    }
}

}  // namespace

TEST_F(TablesTest, SummaryOfOneToFourWithEachColumnsPermissions) {
    std::vector<XRegionMeasurementObject> objects;
    for (int i = 1; i <= 4; ++i)
        objects.push_back(Region(i, XString("r" + std::to_string(i)),
                                 {{"Voxel Count", "", double(i)}, {"Time", "", double(i)}, {"Mean", "A", double(i)}}));
    UInt32 session = AddSession("s", {objects[0], objects[1], objects[2], objects[3]});
    std::vector<XColumnPair> columns = {{"", Strategy("ID")},   {"", Strategy("Name")},        {"", Strategy("Color")},
                                        {"", Strategy("Time")}, {"", Strategy("Voxel Count")}, {"A", Strategy("Mean")},
                                        {"", nullptr}};
    std::vector<XColumnPair> given = columns;
    // Rows and names are filled beforehand to show that SummarizeSession replaces them. The
    // columns are left as given.
    std::vector<std::vector<double>> rows{{99}};  // cleared first
    std::vector<XString> names{"old"};
    SummarizeSession(session, columns, rows, names);

    EXPECT_EQ(names, (std::vector<XString>{"Min", "Max", "Mean", "Sum", "Variance", "S.D.", "Count"}));
    EXPECT_EQ(columns, given);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_TRUE(rows[0].empty());  // ID
    EXPECT_TRUE(rows[1].empty());  // Name
    EXPECT_TRUE(rows[2].empty());  // Color
    // For 1 to 4 the mean is 2.5 and the population variance is (2.25 + 0.25 + 0.25 + 2.25) / 4 =
    // 1.25. Time gets only its minimum, maximum and mean.
    ExpectStatistics(rows[3], {1, 4, 2.5, kNaN, kNaN, kNaN, kNaN});  // Time: no sum, variance or count
    ExpectStatistics(rows[4], {1, 4, 2.5, 10, 1.25, std::sqrt(1.25), 4});
    ExpectStatistics(rows[5], {1, 4, 2.5, 10, 1.25, std::sqrt(1.25), 4});
    // ID, Name, Color and the pair with no strategy each get an empty row rather than seven NaNs.
    EXPECT_TRUE(rows[6].empty());  // no strategy
}

TEST_F(TablesTest, SummaryDropsMissingValues) {
    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", 2}});
    XRegionMeasurementObject b = Region(2, "b", {{"Mean", "A", 1}});
    XRegionMeasurementObject c = Region(3, "c", {{"Voxel Count", "", 4}});
    XRegionMeasurementObject d = Region(4, "d", {{"Mean", "A", 1}});
    XRegionMeasurementObject e = Region(5, "e", {{"Voxel Count", "", 9}});
    UInt32 session = AddSession("s", {a, b, c, d, e});
    std::vector<XColumnPair> columns = {{"", Strategy("Voxel Count")}, {"", Strategy("Surface Area")}};
    std::vector<std::vector<double>> rows;
    std::vector<XString> names;
    SummarizeSession(session, columns, rows, names);
    double mean = 5;
    // The deviations 9 + 1 + 16 = 26 are divided by the 3 present values, not by 5 objects or by n
    // - 1.
    double variance = ((2 - mean) * (2 - mean) + (4 - mean) * (4 - mean) + (9 - mean) * (9 - mean)) / 3;
    ExpectStatistics(rows[0], {2, 9, mean, 15, variance, std::sqrt(variance), 3});
    // With no values at all, even Count is NaN rather than 0.
    ExpectStatistics(rows[1], std::vector<double>(7, kNaN));  // no object has a value
}

TEST_F(TablesTest, SummaryCollectsInfinities) {
    const double inf = std::numeric_limits<double>::infinity();
    XRegionMeasurementObject a = Region(1, "a", {{"Voxel Count", "", inf}});
    XRegionMeasurementObject b = Region(2, "b", {{"Voxel Count", "", 1}});
    std::vector<XColumnPair> columns = {{"", Strategy("Voxel Count")}};
    std::vector<std::vector<double>> rows;
    std::vector<XString> names;
    SummarizeSession(AddSession("s", {a, b}), columns, rows, names);
    // Infinity is kept as a value: the minimum is 1, the maximum and sum are infinite, and the
    // count is 2.
    EXPECT_EQ(rows[0][0], 1);
    EXPECT_EQ(rows[0][1], inf);
    EXPECT_EQ(rows[0][3], inf);
    EXPECT_EQ(rows[0][6], 2);
}

TEST_F(TablesTest, SummaryOfAnotherSampleFails) {
    std::vector<XColumnPair> columns = {{"", Strategy("Voxel Count")}};
    std::vector<std::vector<double>> rows{{1}};
    std::vector<XString> names;
    EXPECT_EQ(ErrorOf([&] { SummarizeSession(itsImage, columns, rows, names); }), kErrWrongSampleClass);
    // The wrong sample class throws before rows is cleared, so its pre-filled row survives.
    EXPECT_EQ(rows.size(), 1u);  // nothing produced
}
