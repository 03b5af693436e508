#pragma once

#include <cstdint>

// Barometric pressure (millibars) from an elevation (metres) through the standard atmosphere: 1210
// below -1524 m, 111 above 15240 m or for a non-finite elevation.
double PressureFromElevation(double elevationMeters);
// Elevation (metres) of a pressure (millibars) by bisection: 15240 below 111 mbar, -1524 above
// 1210 mbar or for a non-finite pressure.
double ElevationFromPressure(double pressureMbar);

// A barometric pressure and the elevation it matches, kept in step whichever side is entered.
struct BaroElevationValue_s
{
    // Value kinds.
    static constexpr uint32_t kElevation = 0;
    static constexpr uint32_t kPressure = 1;
    // Returned for a unit outside the kind's group.
    static constexpr double kNoValue = 1.7976931348623157e308;

    double pressure = 0.0;  // millibars
    double elevation = 0.0; // metres

    // Stores `value` given in `unit` (also when out of range) and derives the other quantity. True when
    // the value lies within the kind's range in that unit; false, unchanged, for a foreign unit.
    bool SetValue(double value, uint32_t kind, uint16_t unit);
    // The stored quantity of the kind in `unit`, or kNoValue for a foreign unit.
    double GetValue(uint32_t kind, uint16_t unit) const;
    // The kind's allowed range in `unit`, cut to 5 significant digits; kNoValue for a foreign unit.
    static double GetMinimum(uint32_t kind, uint16_t unit);
    static double GetMaximum(uint32_t kind, uint16_t unit);
};
