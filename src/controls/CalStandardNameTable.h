#pragma once
// The English names of the calibration standards, by standard id (not translated).

#include <span>

struct CalStandardName_s
{
    int id;
    const char* name;
};

// The fifteen rows, grouped by sensor: pH 0-3, ORP 10-11, conductivity 30-34, dissolved oxygen 20-21,
// and 40-41 for any sensor.
std::span<const CalStandardName_s> CalStandardNameTable();
// The name of the first row with that id; empty for an id not in the table.
const char* CalStandardName(int id);
