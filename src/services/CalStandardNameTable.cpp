/*
 * Finds the English name of a calibration standard by its code, searching a fixed table row by
 * row.
 */
#include "services/CalStandardNameTable.h"

namespace {

// The names are UTF-8 (\xC2\xB5 is the micro sign) and not unique: "Brisolve" stands under 3, 11
// and 34.
constexpr CalStandardName_s kCalStandardNames[] = {
    {0, "pH 4"},
    {1, "pH 7"},
    {2, "pH 10"},
    {3, "Brisolve"},
    {10, "ZoBell's"},
    {11, "Brisolve"},
    {30, "147 \xC2\xB5S/cm @25C"},
    {31, "1413 \xC2\xB5S/cm @25C"},
    {32, "12890 \xC2\xB5S/cm @25C"},
    {33, "58670 \xC2\xB5S/cm @25C"},
    {34, "Brisolve"},
    {20, "100% saturation"},
    {21, "0% saturation"},
    {40, "User defined"},
    {41, "None"},
};

} // namespace

std::span<const CalStandardName_s> CalStandardNameTable()
{
    return kCalStandardNames;
}

const char* CalStandardName(int id)
{
    for (const CalStandardName_s& row : kCalStandardNames) {
        if (row.id == id) {
            return row.name;
        }
    }
    return "";
}
