/*
 * Adds rows of differing lengths to a table of fixed width and checks that short rows are padded
 * with a no-reading status and long ones are cut.
 */
#include "services/LogFileTables.h"

#include <gtest/gtest.h>

namespace {

TWSystem::CTWLogFileDataRow Row(uint32_t seconds, std::initializer_list<float> values)
{
    TWSystem::CTWLogFileDataRow row;
    row.SetTime(CDeviceTime(seconds, 0));
    // The cell count comes first, so that SetValue writes to cells that exist.
    row.SetCellCount(static_cast<uint32_t>(values.size()));
    uint32_t k = 0;
    for (const float value : values) {
        row.SetValue(k++, LogDataValue{value, 0});
    }
    return row;
}

} // namespace

TEST(LogFileTables, RowsOfEveryLengthFillTheFlatTable)
{
    CTarnixLogFileDataRow table;
    table.RemoveAll(3);
    table.AddRow(Row(10, {1.0f, 2.0f, 3.0f}));
    table.AddRow(Row(11, {4.0f}));       // short: the rest has no reading
    table.AddRow(Row(12, {5, 6, 7, 8})); // long: cut to the width
    ASSERT_EQ(table.GetCount(), 3u);
    EXPECT_EQ(table.GetTime(1).GetSeconds(), 11u);
    float value = 0;
    EXPECT_TRUE(table.GetReading(0, 2, value));
    EXPECT_EQ(value, 3.0f);
    EXPECT_TRUE(table.GetReading(1, 0, value));
    EXPECT_EQ(value, 4.0f);
    EXPECT_FALSE(table.GetReading(1, 1, value));
    EXPECT_EQ(table.GetCell(1, 2).status, LogDataValue::kNoReading);
    EXPECT_TRUE(table.GetReading(2, 2, value));
    EXPECT_EQ(value, 7.0f);
    EXPECT_FALSE(table.GetReading(2, 3, value));
    // A lower bound: three rows, each with one time and three cells, whatever is reserved beyond
    // that.
    EXPECT_GE(table.MemoryBytes(), 3 * (sizeof(CDeviceTime) + 3 * sizeof(LogDataValue)));

    // RemoveAll both empties the table and sets the width for the rows to come.
    table.RemoveAll(1);
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.GetCellsPerRow(), 1u);
}
