#pragma once
// The meter view's grid: how many rows and columns n meters take.

struct MeterGrid
{
    int rows;
    int columns;
    bool operator==(const MeterGrid&) const = default;
};

MeterGrid MeterGridFor(int meters);
