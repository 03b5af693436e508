/*
 * Converts between barometric pressure and elevation and keeps the two sides of a
 * BaroElevationValue_s matched. PressureFromElevation evaluates a closed formula, and
 * ElevationFromPressure inverts it by bisection, calling it in each round. SetValue stores the
 * entered side in millibars or metres and derives the other through these two functions. The
 * allowed range is fixed by two pressures in pascals, from which the elevation limits are computed
 * as well.
 */
#include "ui/setup/BaroElevationValue.h"

#include "controls/DialogUtilities.h"
#include "device/Catalogue.h"
#include "foundation/DecimalSign.h"

#include <cmath>

namespace {

constexpr uint16_t kBaroUnitPsi = 17;
constexpr uint16_t kBaroUnitPascal = 18;
constexpr uint16_t kBaroUnitAtm = 27;
constexpr uint16_t kBaroUnitMbar = 21;
constexpr uint16_t kElevUnitMm = 33;
constexpr uint16_t kElevUnitMetre = 35;
constexpr uint16_t kElevUnitFoot = 38;

constexpr double kBaroLowestPascal = 50668.0;
constexpr double kBaroHighestPascal = 111455.0;
constexpr double kBaroSeaLevelPascal = 101325.0;
constexpr double kBaroExponent = 5.25588;
constexpr double kBaroLowestElevation = -1524.0;
constexpr double kBaroHighestElevation = 15240.0;
constexpr double kBaroBelowLowestMbar = 1210.0;
constexpr double kBaroAboveHighestMbar = 111.0;
constexpr double kBaroBisectionTolerance = 1e-9;
constexpr int kBaroBisectionRounds = 1000;

bool IsBaroPressureUnit(uint16_t unit)
{
    // This is a span test on the ids: everything from 17 to 27 passes, with pascal (18) and
    // millibar (21) in between.
    return unit >= kBaroUnitPsi && unit <= kBaroUnitAtm;
}

bool IsBaroElevationUnit(uint16_t unit)
{
    return unit >= kElevUnitMm && unit <= kElevUnitFoot;
}

// The conversion's result is used as it comes; an unconvertible pair leaves the value as it was.
double ConvertBaroUnits(double value, uint16_t from, uint16_t to)
{
    double out = value;
    ConvertUnits(value, from, out, to);
    return out;
}

// The value as FormatSignificantDigits writes it with 5 digits (in the language's sign), read back.
double CutToFiveSignificantDigits(double value)
{
    // Reading the text back makes the limit the same number that typing those digits gives, so an
    // entry equal to the limit passes the inclusive check in SetValue. If the text cannot be read,
    // the uncut value is used.
    return ReadTypedNumber(FormatSignificantDigits(value, 5).toStdU16String()).value_or(value);
}

double BaroPressureLimitIn(double pascals, uint16_t unit)
{
    return CutToFiveSignificantDigits(ConvertBaroUnits(pascals, kBaroUnitPascal, unit));
}

// The highest pressure gives the lowest elevation.
double BaroElevationLimitIn(double pascals, uint16_t unit)
{
    const double metres = ElevationFromPressure(ConvertBaroUnits(pascals, kBaroUnitPascal, kBaroUnitMbar));
    return CutToFiveSignificantDigits(ConvertBaroUnits(metres, kElevUnitMetre, unit));
}

} // namespace

double PressureFromElevation(double elevationMeters)
{
    if (!std::isfinite(elevationMeters)) {
        return kBaroAboveHighestMbar;
    }
    if (elevationMeters < kBaroLowestElevation) {
        return kBaroBelowLowestMbar;
    }
    if (elevationMeters > kBaroHighestElevation) {
        return kBaroAboveHighestMbar;
    }
    const double lapse = std::pow(10.0, -5.0) * 2.25577;
    // At 0 m the power is 1 and the result 1013.25 mbar; at 1000 m the base is about 0.97744 and
    // the result about 898.7 mbar. The range checks above keep the base positive, as it is still
    // about 0.656 at 15240 m.
    const double pascals = kBaroSeaLevelPascal * std::pow(1.0 - lapse * elevationMeters, kBaroExponent);
    return ConvertBaroUnits(pascals, kBaroUnitPascal, kBaroUnitMbar);
}

double ElevationFromPressure(double pressureMbar)
{
    // This has to come before the comparisons: NaN fails both of them and would reach the
    // bisection, and minus infinity would give the highest elevation.
    if (!std::isfinite(pressureMbar)) {
        return kBaroLowestElevation;
    }
    if (pressureMbar < kBaroAboveHighestMbar) {
        return kBaroHighestElevation;
    }
    if (pressureMbar > kBaroBelowLowestMbar) {
        return kBaroLowestElevation;
    }
    // The formula gives about 1210.2 mbar at the low end and 110.7 at the high end, so any
    // pressure that passed the checks lies between them. Changing the limits or the formula must
    // keep this bracket.
    double low = kBaroLowestElevation;
    double high = kBaroHighestElevation;
    for (int round = 0; round < kBaroBisectionRounds; ++round) {
        const double mid = (low + high) * 0.5;
        // Pressure falls as elevation rises, so too high a pressure at mid means the answer lies
        // above it. For 1013.25 mbar the first mid is 6858 m with about 419 mbar, so high moves
        // down to it. The width of 16764 m drops below the tolerance after about 44 halvings, far
        // fewer than the round limit.
        if (PressureFromElevation(mid) > pressureMbar) {
            low = mid;
        } else {
            high = mid;
        }
        if (std::fabs(high - low) < kBaroBisectionTolerance) {
            return mid;
        }
    }
    return kBaroLowestElevation;
}

bool BaroElevationValue_s::SetValue(double value, uint32_t kind, uint16_t unit)
{
    double minimum = 0.0;
    double maximum = 0.0;
    if (kind == kElevation) {
        if (!IsBaroElevationUnit(unit)) {
            return false;
        }
        minimum = GetMinimum(kind, unit);
        maximum = GetMaximum(kind, unit);
        elevation = ConvertBaroUnits(value, unit, kElevUnitMetre);
        pressure = PressureFromElevation(elevation);
    } else if (kind == kPressure) {
        if (!IsBaroPressureUnit(unit)) {
            return false;
        }
        minimum = GetMinimum(kind, unit);
        maximum = GetMaximum(kind, unit);
        pressure = ConvertBaroUnits(value, unit, kBaroUnitMbar);
        elevation = ElevationFromPressure(pressure);
    } else {
        return false;
    }
    // The value is compared as entered, in its own unit, with both ends allowed. An elevation of
    // 6000 m is stored with its pressure yet gives false, because the maximum is about 5476 m.
    return minimum <= value && value <= maximum;
}

double BaroElevationValue_s::GetValue(uint32_t kind, uint16_t unit) const
{
    if (kind == kElevation && IsBaroElevationUnit(unit)) {
        return ConvertBaroUnits(elevation, kElevUnitMetre, unit);
    }
    if (kind == kPressure && IsBaroPressureUnit(unit)) {
        return ConvertBaroUnits(pressure, kBaroUnitMbar, unit);
    }
    return kNoValue;
}

double BaroElevationValue_s::GetMinimum(uint32_t kind, uint16_t unit)
{
    if (kind == kPressure && IsBaroPressureUnit(unit)) {
        return BaroPressureLimitIn(kBaroLowestPascal, unit);
    }
    if (kind == kElevation && IsBaroElevationUnit(unit)) {
        // The limits cross over: the highest pressure, 111455 Pa, gives the lowest elevation,
        // about -811 m, and GetMaximum uses 50668 Pa for about 5476 m. This range is narrower than
        // the one PressureFromElevation computes.
        return BaroElevationLimitIn(kBaroHighestPascal, unit);
    }
    return kNoValue;
}

double BaroElevationValue_s::GetMaximum(uint32_t kind, uint16_t unit)
{
    if (kind == kPressure && IsBaroPressureUnit(unit)) {
        return BaroPressureLimitIn(kBaroHighestPascal, unit);
    }
    if (kind == kElevation && IsBaroElevationUnit(unit)) {
        return BaroElevationLimitIn(kBaroLowestPascal, unit);
    }
    return kNoValue;
}
