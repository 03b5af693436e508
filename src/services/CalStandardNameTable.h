#pragma once
// The calibration standards: the code a calibration page hands an engine for the chosen standard, and
// its English name (not translated).

#include <cstdint>
#include <span>

enum CalStandardCode : int32_t
{
    kCalStandardPH4 = 0,
    kCalStandardPH7 = 1,
    kCalStandardPH10 = 2,
    kCalStandardBrisolvePH = 3, // the six-point pH 7.00 table
    kCalStandardZoBell = 10,
    kCalStandardBrisolveORP = 11,
    kCalStandardSaturation100 = 20,
    kCalStandardSaturation0 = 21,
    kCalStandardCond147 = 30,
    kCalStandardCond1413 = 31,
    kCalStandardCond12890 = 32,
    kCalStandardCond58670 = 33,
    kCalStandardBrisolveCond = 34, // 8000 µS/cm
    kCalStandardUserDefined = 40,  // the value comes from a text the user typed
    kCalStandardNone = 41,         // pH/ORP: no buffer for this step
};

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
