/*
 * Takes the grid from a table up to 12 meters and from the square root above that.
 */
#include "ui/home/MeterGrid.h"

#include <cmath>

namespace {

struct GridRow
{
    int upTo; // meters
    MeterGrid grid;
};
constexpr GridRow kSmallGrids[] = {{1, {1, 1}}, {2, {2, 1}},  {4, {2, 2}},  {6, {3, 2}},
                                   {8, {4, 2}}, {9, {3, 3}}, {12, {4, 3}}};

} // namespace

MeterGrid MeterGridFor(int meters)
{
    for (const GridRow& row : kSmallGrids) {
        if (meters <= row.upTo) {
            return row.grid;
        }
    }
    // 13 meters give 3 columns and (13 + 2) / 3 = 5 rows, rounded up.
    const int columns = static_cast<int>(std::floor(std::sqrt(static_cast<double>(meters))));
    return {(meters + columns - 1) / columns, columns};
}
