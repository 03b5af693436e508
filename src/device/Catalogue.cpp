/*
 * Turns the numeric ids that instruments report into text ids, default units, colours and
 * converted values. The name functions map an id to a text id, by adding an offset to a base or by
 * searching a small table, and then fetch the text through one helper. Parameter ids first become
 * a row number, which serves the names as well as the defaults. Conversions try temperature
 * formulas, base-unit factors, direct pairs and turbidity in that order, and the depth and gravity
 * calculations build on them. Everything here works on constant tables and its arguments, so no
 * call depends on an earlier one.
 */
#include "device/Catalogue.h"

#include "device/DeviceTextIds.h"
#include "device/DeviceModels.h"
#include "foundation/ResultCodes.h"
#include "foundation/TextTables.h"

#include <array>
#include <cmath>

namespace {


// Sensor types 1 to 45 have consecutive ids; 46, 47 and 5000 were added later.
constexpr uint32_t kSensorTypeLongBase = 10207;
// The long names of types 1 to 45 end at 10251 and type 5000 takes 10252, so the short names begin
// right after, at 10253.
constexpr uint32_t kSensorTypeShortBase = 10253;
// Both the text lookup and CatalogueSensorTypeIds stop their consecutive run here, so the two stay
// in step.
constexpr uint16_t kLastConsecutiveSensorType = 45;
constexpr uint16_t kBaroAdjustmentSensorType = 5000;

struct SensorTypeTexts
{
    uint32_t longId;
    uint32_t shortId;
};

// Returns both text ids at once so that the long and the short name cannot disagree about which
// types are known. Type 45 gives 10207 + 44 = 10251 and 10253 + 44 = 10297.
SensorTypeTexts GetSensorTypeTexts(uint16_t id)
{
    if (id >= 1 && id <= kLastConsecutiveSensorType) {
        return {kSensorTypeLongBase + (id - 1u), kSensorTypeShortBase + (id - 1u)};
    }
    switch (id) {
    case 46:
        return {10616, 10618};
    case 47:
        return {10617, 10619};
    case kBaroAdjustmentSensorType:
        return {10252, 10298};
    default:
        return {kTextUnknown, kTextUnknown};
    }
}

// Parameters: rows 0 to 30 are the ids themselves, rows 31 and 32 the ids 5000 and 5001.
// Long name text = 10298 + row, short name text = 10330 + row; row 0 is "Unknown".
constexpr uint32_t kParameterLongBase = 10298;
constexpr uint32_t kParameterShortBase = 10330;
// Rows 0 to 30 plus the two for ids 5000 and 5001. The array size, CatalogueParameterIds and the
// highest row from ParameterRowOf all have to agree with it.
constexpr uint32_t kParameterRowCount = 33;

struct ParameterRow
{
    // 0 where the parameter has no unit, as for Specific Gravity.
    uint16_t defaultUnit;
    COLORREF color;
    uint16_t firstUnit;
};

// The position in this array is the row number, and the name text ids are computed from it too. A
// row inserted in the middle would shift the names, units and colours of all rows after it.
constexpr std::array<ParameterRow, kParameterRowCount> kParameters = {{
    {0, MakeColorRef(0, 0, 0), 0},          // 0 Unknown
    {2, MakeColorRef(255, 220, 0), 1},      // 1 Temperature
    {17, MakeColorRef(0, 140, 240), 17},    // 2 Pressure
    {38, MakeColorRef(0, 140, 240), 33},    // 3 Depth
    {38, MakeColorRef(0, 140, 240), 33},    // 4 Level Depth To Water
    {38, MakeColorRef(0, 140, 240), 33},    // 5 Level Surface Elevation
    {49, MakeColorRef(0, 0, 0), 49},        // 6 Latitude
    {49, MakeColorRef(0, 0, 0), 49},        // 7 Longitude
    {38, MakeColorRef(0, 0, 0), 49},        // 8 Elevation
    {65, MakeColorRef(0, 255, 255), 65},    // 9 Actual Conductivity
    {65, MakeColorRef(40, 180, 0), 65},     // 10 Specific Conductivity
    {81, MakeColorRef(128, 0, 0), 81},      // 11 Resistivity
    {97, MakeColorRef(233, 112, 0), 97},    // 12 Salinity
    {114, MakeColorRef(128, 128, 0), 113},  // 13 Total Dissolved Solids
    {129, MakeColorRef(250, 0, 0), 129},    // 14 Water Density
    {0, MakeColorRef(0, 0, 0), 0},          // 15 Specific Gravity
    {17, MakeColorRef(170, 180, 190), 17},  // 16 Barometric Pressure
    {145, MakeColorRef(170, 40, 220), 145}, // 17 pH
    {162, MakeColorRef(170, 40, 220), 161}, // 18 pH(mV)
    {162, MakeColorRef(230, 20, 220), 161}, // 19 ORP
    {117, MakeColorRef(0, 0, 0), 113},      // 20 DO (concentration)
    {177, MakeColorRef(0, 0, 0), 177},      // 21 DO (%saturation)
    {117, MakeColorRef(220, 0, 0), 113},    // 22 Nitrate
    {117, MakeColorRef(225, 140, 0), 113},  // 23 Ammonium
    {117, MakeColorRef(20, 220, 225), 113}, // 24 Chloride
    {194, MakeColorRef(150, 100, 0), 193},  // 25 Turbidity
    {163, MakeColorRef(0, 0, 0), 161},      // 26 Battery Voltage
    {17, MakeColorRef(0, 0, 0), 33},        // 27 Head
    {209, MakeColorRef(0, 0, 0), 209},      // 28 Flow
    {226, MakeColorRef(0, 0, 0), 225},      // 29 Total Flow
    {21, MakeColorRef(0, 0, 0), 17},        // 30 Partial Pressure Oxygen
    {17, MakeColorRef(0, 0, 0), 0},         // 5000 BaroCalc Pressure
    {38, MakeColorRef(0, 0, 0), 0},         // 5001 BaroCalc Depth
}};

// The inverse of ParameterIndexToId for the known ids. The result is at most 32, which is why
// callers index kParameters with it without a check; an unknown id such as 31 or 4999 lands on row
// 0.
uint32_t ParameterRowOf(uint16_t id)
{
    if (id <= 30) {
        return id;
    }
    if (id == 5000) {
        return 31;
    }
    if (id == 5001) {
        return 32;
    }
    return 0;
}

// Units in table order; the long and abbreviated names of every row but 0 and atmospheres run
// consecutively from 10363 and 10425.
struct UnitRow
{
    uint16_t id;
    uint32_t longId;
    uint32_t abbreviationId;
};

// 62 units with consecutive text ids, plus id 0 and atmospheres (27), which have text ids of their
// own.
constexpr uint32_t kUnitRowCount = 64;

// Builds the rows at compile time, so the text ids need not be typed out for each unit. The order
// of the ids decides which text each one gets, so a new unit with a text outside the run needs its
// own branch, like 27.
constexpr std::array<UnitRow, kUnitRowCount> MakeUnitRows()
{
    constexpr uint16_t ids[kUnitRowCount] = {0,   1,   2,   3,   17,  18,  19,  20,  21,  22,  23,  24,  25,
                                             26,  27,  33,  34,  35,  36,  37,  38,  49,  50,  51,  65,  66,
                                             81,  97,  113, 114, 115, 116, 117, 118, 119, 129, 145, 161, 162,
                                             163, 177, 193, 194, 195, 209, 210, 211, 212, 213, 214, 215, 216,
                                             217, 218, 219, 220, 221, 222, 225, 226, 227, 228, 229, 230};
    std::array<UnitRow, kUnitRowCount> rows{};
    // Counts only the rows that draw from the consecutive run. Unit 26 gets 10363 + 12 = 10375,
    // unit 27 leaves the count alone, and unit 33 gets 10376.
    uint32_t next = 0;
    for (uint32_t i = 0; i < kUnitRowCount; ++i) {
        if (ids[i] == 0) {
            rows[i] = {0, kTextUnknown, kTextUnknown};
        } else if (ids[i] == 27) {
            rows[i] = {27, 10601, 10602};
        } else {
            rows[i] = {ids[i], 10363 + next, 10425 + next};
            ++next;
        }
    }
    return rows;
}

constexpr std::array<UnitRow, kUnitRowCount> kUnits = MakeUnitRows();
// The last of the 62 consecutive rows must end at 10363 + 61 and 10425 + 61. An id left out of the
// list fails here, because the array would then end in a 0; two ids swapped in the middle would
// not be noticed.
static_assert(kUnits[kUnitRowCount - 1].longId == 10424 && kUnits[kUnitRowCount - 1].abbreviationId == 10486);

// Id 0 is a real row and finds the "Unknown" texts; null comes back only for ids not in the list.
const UnitRow* FindUnit(uint16_t id)
{
    for (const UnitRow& row : kUnits) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// Units of a quantity with a base unit: k is how many of the unit make one base unit.
struct FactorUnit
{
    uint16_t unit;
    // Two units convert into each other only if this id is the same for both. A base unit names
    // itself.
    uint16_t base;
    // Dividing by it leads to the base unit, multiplying by it leads away from it.
    double factor;
};

// Shared by the flow and volume rows, so that both quantities use the same rounding of a cubic
// metre.
constexpr double kCubicMetersPerCubicFoot = 0.02832;

constexpr FactorUnit kFactorUnits[] = {
    // Pressure, base PSI. Torr and atmospheres have no factor and convert to nothing.
    {17, 17, 1.0},
    {18, 17, 6894.757},
    {19, 17, 6.894757},
    {20, 17, 0.06894757},
    {21, 17, 68.94757},
    {22, 17, 51.71492},
    {23, 17, 2.036021},
    {24, 17, 70.30696},
    {25, 17, 27.6799},
    // Length, base metres.
    {35, 35, 1.0},
    {33, 35, 1000.0},
    {34, 35, 100.0},
    {36, 35, 0.001},
    {37, 35, 39.37008},
    {38, 35, 3.28084},
    // Angle, base degrees.
    {49, 49, 1.0},
    {50, 49, 60.0},
    {51, 49, 3600.0},
    // Flow, base cubic feet per second.
    {209, 209, 1.0},
    {210, 209, 60.0},
    {211, 209, 3600.0},
    {212, 209, 86400.0},
    {213, 209, 7.481},
    {214, 209, 448.86},
    {215, 209, 26931.6},
    {216, 209, 0.6463584},
    {217, 209, kCubicMetersPerCubicFoot},
    {218, 209, 60 * kCubicMetersPerCubicFoot},
    {219, 209, 3600 * kCubicMetersPerCubicFoot},
    {220, 209, 86400 * kCubicMetersPerCubicFoot},
    {221, 209, 28.32},
    {222, 209, 1.9834710743801653},
    // Volume, base cubic feet.
    {225, 225, 1.0},
    {226, 225, 7.481},
    {227, 225, 7.481e-6},
    {228, 225, kCubicMetersPerCubicFoot},
    {229, 225, 28.32},
    {230, 225, 2.2968369829683697e-5},
};

const FactorUnit* FindFactorUnit(uint16_t unit)
{
    for (const FactorUnit& row : kFactorUnits) {
        if (row.unit == unit) {
            return &row;
        }
    }
    return nullptr;
}

// Pairs converted directly by one factor: to = from x factor.
struct DirectPair
{
    uint16_t from;
    uint16_t to;
    double factor;
};

// A row works in one direction only, so every pair is listed a second time with its reverse
// factor.
constexpr DirectPair kDirectPairs[] = {
    {66, 65, 1000.0},   {65, 66, 0.001},    // conductivity
    {114, 113, 1000.0}, {113, 114, 0.001},  // ppm, ppt
    {118, 117, 0.001},  {117, 118, 1000.0}, // mg/L, ug/L
    {162, 161, 1000.0}, {163, 161, 1e6},    // voltage
    {161, 162, 0.001},  {163, 162, 1000.0}, //
    {161, 163, 1e-6},   {162, 163, 0.001},  //
};

// ConvertUnits passes values between these three units unchanged.
bool IsTurbidityUnit(uint16_t unit)
{
    return unit >= 193 && unit <= 195;
}

CWideString Text(uint32_t id)
{
    return GetTableText(id);
}

constexpr const char16_t* kBaudRateNames[kBaudRateCount] = {
    u"300",   u"600",   u"1200",   u"2400",   u"4800",   u"9600",  u"19200",
    u"38400", u"57600", u"115200", u"128000", u"230400", u"256000"};
constexpr const char16_t* kDataBitsNames[] = {u"7", u"8"};
// The position is the index value that gets looked up, so the order matters: "None" is 2, not 0.
constexpr const char16_t* kParityNames[] = {u"Even", u"Odd", u"None"};
constexpr const char16_t* kStopBitsNames[] = {u"1", u"2"};
constexpr const char16_t* kFramingNames[] = {u"Modbus-RTU", u"Modbus-ASCII", u"Modbus-IP"};

// N is deduced from the array, so the bound follows the list when a name is added.
template <size_t N> const char16_t* NameAt(const char16_t* const (&names)[N], uint32_t index)
{
    return index < N ? names[index] : nullptr;
}

} // namespace

CWideString GetSensorTypeName(uint16_t sensorTypeId)
{
    return Text(GetSensorTypeTexts(sensorTypeId).longId);
}

CWideString GetSensorTypeShortName(uint16_t sensorTypeId)
{
    return Text(GetSensorTypeTexts(sensorTypeId).shortId);
}

namespace {

// Row 0 must not go through the sum: 10298 + 0 is already the short name of sensor type 5000.
uint32_t ParameterNameTextId(uint16_t parameterId)
{
    const uint32_t row = ParameterRowOf(parameterId);
    return row == 0 ? kTextUnknown : kParameterLongBase + row;
}

} // namespace

CWideString GetParameterName(uint16_t parameterId)
{
    return Text(ParameterNameTextId(parameterId));
}

CWideString GetParameterShortName(uint16_t parameterId)
{
    const uint32_t row = ParameterRowOf(parameterId);
    // Row 0 is kept out here as well, since 10330 + 0 is the long name of row 32.
    return Text(row == 0 ? kTextUnknown : kParameterShortBase + row);
}

CWideString GetUnitName(uint16_t unitId)
{
    const UnitRow* row = FindUnit(unitId);
    return Text(row ? row->longId : kTextUnknown);
}

CWideString GetUnitAbbreviation(uint16_t unitId)
{
    const UnitRow* row = FindUnit(unitId);
    return Text(row ? row->abbreviationId : kTextUnknown);
}

CWideString GetSensorStatusName(uint16_t status)
{
    // Status 0 is a valid value here. The eight names fill 10487 to 10494, directly before the
    // abbreviations.
    return Text(status <= 7 ? 10487u + status : kTextUnknown);
}

CWideString GetSensorStatusAbbreviation(uint16_t status)
{
    return Text(status <= 7 ? 10495u + status : kTextUnknown);
}

CWideString GetLevelModeName(uint16_t mode)
{
    // Uses the long names of parameters 3 to 5, so mode 4 gives 10302, the text of parameter 4.
    // Changing those texts changes the mode names too.
    return Text(mode >= 3 && mode <= 5 ? 10298u + mode : 10301u);
}

CWideString GetLogTypeNameOrUnknown(uint16_t logType)
{
    return Text(logType >= 1 && logType <= 6 ? 10503u + logType : kTextUnknown);
}

CWideString GetLogTypeName(uint16_t logType)
{
    return GetLogTypeNameOrUnknown(logType);
}

CWideString GetFileTypeName(uint16_t logType)
{
    return GetLogTypeName(logType);
}

CWideString GetLogStatusName(uint16_t state)
{
    // The texts of the two state ranges are adjacent although the states are not: 1 to 5 use 10511
    // to 10515, and 10 to 15 use 10516 to 10521. States 6 to 9 have no name.
    if (state >= 1 && state <= 5) {
        return Text(10510u + state);
    }
    if (state >= 10 && state <= 15) {
        return Text(10506u + state);
    }
    return Text(kTextUnknown);
}

CWideString GetLogStatusNameEx(uint16_t state)
{
    return GetLogStatusName(state);
}

CWideString GetTransferStageName(uint16_t stage)
{
    return Text(stage >= 1 && stage <= 4 ? 10574u + stage : kTextUnknown);
}

uint16_t GetParameterDefaultUnit(uint16_t parameterId)
{
    return kParameters[ParameterRowOf(parameterId)].defaultUnit;
}

COLORREF GetParameterDefaultColor(uint16_t parameterId)
{
    return kParameters[ParameterRowOf(parameterId)].color;
}

uint16_t GetParameterFirstUnitId(uint16_t parameterId)
{
    return kParameters[ParameterRowOf(parameterId)].firstUnit;
}

std::vector<uint16_t> CatalogueSensorTypeIds()
{
    std::vector<uint16_t> ids;
    for (uint16_t id = 1; id <= kLastConsecutiveSensorType; ++id) {
        ids.push_back(id);
    }
    // Types outside the consecutive run have to be added by hand, both here and in the switch of
    // GetSensorTypeTexts.
    ids.insert(ids.end(), {46, 47, kBaroAdjustmentSensorType});
    return ids;
}

std::vector<uint16_t> CatalogueParameterIds()
{
    std::vector<uint16_t> ids;
    // Starts at 1 to leave out "Unknown"; rows 31 and 32 come out as ids 5000 and 5001.
    for (uint32_t row = 1; row < kParameterRowCount; ++row) {
        ids.push_back(ParameterIndexToId(row));
    }
    return ids;
}

std::vector<uint16_t> CatalogueUnitIds()
{
    std::vector<uint16_t> ids;
    for (const UnitRow& row : kUnits) {
        if (row.id != 0) {
            ids.push_back(row.id);
        }
    }
    return ids;
}

uint16_t ParameterIndexToId(uint32_t index)
{
    if (index <= 30) {
        return static_cast<uint16_t>(index);
    }
    if (index == 31) {
        return 5000;
    }
    if (index == 32) {
        return 5001;
    }
    return 0;
}

bool IsLevelParameter(uint16_t parameterId)
{
    // Plain Depth (3) does not count as a level; Head (27) does.
    return parameterId == 4 || parameterId == 5 || parameterId == 27;
}

bool IsQuenbyDeviceType(uint16_t deviceTypeId)
{
    return GetDeviceFamily(deviceTypeId) == DeviceFamily::Quenby;
}

bool HasFactoryCalExpiry(uint16_t deviceTypeId)
{
    // The trait marks the exception, so a device type missing from the model table answers true.
    return !HasDeviceModelTrait(deviceTypeId, kModelNoFactoryCalExpiry);
}

// States 6 to 9 pass through unchanged even though GetLogStatusName has no name for them.
uint16_t NormalizeLogStatus(uint16_t state)
{
    return state >= 1 && state <= 15 ? state : 0;
}

bool IsLogRunningOrSuspended(uint32_t state)
{
    return state == kLogRunning || state == kLogSuspended;
}

bool ConvertUnits(double value, uint32_t fromUnit, double& out, uint16_t toUnit)
{
    const uint16_t from = static_cast<uint16_t>(fromUnit);
    // Comes before every table lookup, so equal ids succeed even for units that have no factor,
    // such as torr, or for ids not in any table.
    if (from == toUnit) {
        out = value;
        return true;
    }
    if (toUnit < 1 || toUnit > 230) {
        return false;
    }

    switch (toUnit) {
    case kUnitCelsius:
        if (from == kUnitFahrenheit) {
            out = (value - 32.0) * 0.5555555555555556;
            return true;
        }
        if (from == kUnitKelvin) {
            out = value - 273.15;
            return true;
        }
        return false;
    case kUnitFahrenheit:
    case kUnitKelvin: {
        double celsius = 0.0;
        // Goes through Celsius, so each scale needs formulas to and from Celsius only. The inner
        // call has Celsius as its target and cannot recurse again. 300 K becomes 26.85 degrees
        // Celsius and then 80.33 Fahrenheit.
        if (!ConvertUnits(value, from, celsius, kUnitCelsius)) {
            return false;
        }
        out = toUnit == kUnitFahrenheit ? celsius * 1.8 + 32.0 : celsius + 273.15;
        return true;
    }
    default:
        break;
    }

    if (const FactorUnit* target = FindFactorUnit(toUnit)) {
        const FactorUnit* source = FindFactorUnit(from);
        // Without comparing the bases, a pressure could be turned into a length, as both have
        // factors.
        if (!source || source->base != target->base) {
            return false;
        }
        // 10 feet to centimetres is 10 / 3.28084 = 3.048 metres, then times 100 = 304.8. Base
        // units skip the arithmetic and keep the value exact.
        const double inBase = from == source->base ? value : value / source->factor;
        out = toUnit == target->base ? inBase : inBase * target->factor;
        return true;
    }

    for (const DirectPair& pair : kDirectPairs) {
        if (pair.from == from && pair.to == toUnit) {
            out = value * pair.factor;
            return true;
        }
    }

    if (IsTurbidityUnit(toUnit) && IsTurbidityUnit(from)) {
        out = value;
        return true;
    }
    return false;
}

uint32_t ConvertPressureToDepth(uint16_t pressureUnit, double pressure, double specificGravity,
                                uint16_t depthUnit, double& depth)
{
    // Set first, so that every failing return leaves 0.0 behind.
    depth = 0.0;
    double psi = pressure;
    if (pressureUnit != kUnitPsi && !ConvertUnits(pressure, pressureUnit, psi, kUnitPsi)) {
        return kInvalidArgument;
    }
    // 10 PSI at a specific gravity of 1.0 is 7.0307 metres, or about 23.07 feet. The test for zero
    // avoids a division by it.
    const double meters = specificGravity == 0.0 ? 0.0 : psi * 0.70307 / specificGravity;
    if (depthUnit == kUnitMeters) {
        depth = meters;
        return kResultOk;
    }
    double converted = 0.0;
    if (!ConvertUnits(meters, kUnitMeters, converted, depthUnit)) {
        return kInvalidArgument;
    }
    depth = converted;
    return kResultOk;
}

double GetLocalGravityFactor(double elevationMeters, double latitudeDegrees)
{
    double kilometers = 0.0;
    if (!ConvertUnits(elevationMeters, kUnitMeters, kilometers, kUnitKilometers)) {
        return 1.0;
    }
    // The factor turns degrees into radians, as std::sin expects.
    const double phi = std::fabs(latitudeDegrees) * 0.0174533;
    const double sinPhi = std::sin(phi);
    const double sin2Phi = std::sin(2.0 * phi);
    // Gravity grows with latitude and falls by 0.003086 for each kilometre of height. At the
    // equator and elevation 0 the result is 9.780365 / 9.80665, about 0.9973.
    const double g =
        9.780365 * (1.0 + 0.0052885 * sinPhi * sinPhi - 5.9e-6 * sin2Phi * sin2Phi) - 0.003086 * kilometers;
    return g / 9.80665;
}

double PowerInt(double x, int32_t n)
{
    // The magnitude as unsigned, so that INT32_MIN is safe.
    uint32_t remaining = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    double result = 1.0;
    double square = x;
    // Each round handles one bit of the exponent, lowest first, while square runs through x, x^2,
    // x^4 and so on. For n = 5 (binary 101) the result takes up x and x^4.
    while (remaining != 0) {
        if (remaining & 1u) {
            result *= square;
        }
        square *= square;
        remaining >>= 1;
    }
    return n < 0 ? 1.0 / result : result;
}

int32_t NormalizeSerialRange(int32_t serialNumber)
{
    // 10000042 becomes 42, and 10000000 becomes 0.
    return serialNumber >= 10000000 && serialNumber <= 19999999 ? serialNumber - 10000000 : serialNumber;
}

// Changes the caller's array as well as classifying it, so a longer array loses its extra
// coefficients for good.
int ClassifySpecCondCurve(CDynArray<float>& coefficients, float referenceTemperature,
                          float temperatureCoefficient)
{
    while (coefficients.GetCount() < kSpecCondCoefficientCount) {
        // A negative result means that nothing was added; without the break the loop would never
        // end.
        if (coefficients.Add(0.0f) < 0) {
            break;
        }
    }
    if (coefficients.GetCount() > kSpecCondCoefficientCount) {
        coefficients.SetSize(kSpecCondCoefficientCount);
    }

    auto equals = [&coefficients](const float(&curve)[kSpecCondCoefficientCount]) {
        // The array can still be short after a failed Add. It then matches no curve, is not
        // indexed past its end, and ends up as 3.
        if (coefficients.GetCount() != kSpecCondCoefficientCount) {
            return false;
        }
        for (uint32_t i = 0; i < kSpecCondCoefficientCount; ++i) {
            if (coefficients[i] != curve[i]) {
                return false;
            }
        }
        return true;
    };

    // The standard curve with any other temperature or coefficient falls through to the next test
    // and counts as custom, because it is not the linear curve either.
    if (referenceTemperature == 0.0f && temperatureCoefficient == 0.0f && equals(kStandardSpecCondCurve)) {
        return 2;
    }
    if (!equals(kLinearSpecCondCurve)) {
        return 3;
    }
    return referenceTemperature == kDefaultSpecCondRefTemperature &&
                   temperatureCoefficient == kDefaultSpecCondTempCoefficient
               ? 0
               : 1;
}

// Index 5 gives "9600", index 13 gives null. The pointer refers to a string literal, so the caller
// never frees it.
const char16_t* GetBaudRateName(uint32_t baudIndex)
{
    return NameAt(kBaudRateNames, baudIndex);
}

const char16_t* GetDataBitsName(uint32_t dataBitsIndex)
{
    return NameAt(kDataBitsNames, dataBitsIndex);
}

const char16_t* GetParityName(uint32_t parityIndex)
{
    return NameAt(kParityNames, parityIndex);
}

const char16_t* GetStopBitsName(uint32_t stopBitsIndex)
{
    return NameAt(kStopBitsNames, stopBitsIndex);
}

const char16_t* GetFramingName(uint32_t framingIndex)
{
    return NameAt(kFramingNames, framingIndex);
}
