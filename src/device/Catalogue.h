#pragma once
// The fixed vocabulary of what instruments measure: sensor types, parameters, units and their
// conversions, sensor status, log types and states, transfer stages and level modes. Instruments
// report all of these as numbers; the names come from the system text table of the active language,
// so only text ids are kept here.

#include "modbus/ModbusRecords.h"
#include "foundation/CDynArray.h"
#include "foundation/ColorRef.h"
#include "foundation/CWideString.h"

#include <cstdint>
#include <vector>

// Unit ids that the code names directly.
inline constexpr uint16_t kUnitCelsius = 1;
inline constexpr uint16_t kUnitFahrenheit = 2;
inline constexpr uint16_t kUnitKelvin = 3;
inline constexpr uint16_t kUnitPsi = 17;
inline constexpr uint16_t kUnitMeters = 35;
inline constexpr uint16_t kUnitKilometers = 36;
inline constexpr uint16_t kUnitFeet = 38;

// Text lookups as windows, reports and files show them (GetTableText); every id outside its table gives
// the table's "Unknown" text.
CWideString GetSensorTypeName(uint16_t sensorTypeId);
CWideString GetSensorTypeShortName(uint16_t sensorTypeId);
CWideString GetParameterName(uint16_t parameterId);
CWideString GetParameterShortName(uint16_t parameterId);
CWideString GetUnitName(uint16_t unitId);
CWideString GetUnitAbbreviation(uint16_t unitId);
CWideString GetSensorStatusName(uint16_t status);
CWideString GetSensorStatusAbbreviation(uint16_t status);
// Modes 3 to 5; any other value is named as mode 3 ("Depth").
CWideString GetLevelModeName(uint16_t mode);
CWideString GetLogTypeNameOrUnknown(uint16_t logType);
CWideString GetLogTypeName(uint16_t logType);
CWideString GetFileTypeName(uint16_t logType);
CWideString GetLogStatusName(uint16_t state);
CWideString GetLogStatusNameEx(uint16_t state);
CWideString GetTransferStageName(uint16_t stage);

// Parameter defaults; an id outside the table uses its row 0.
uint16_t GetParameterDefaultUnit(uint16_t parameterId);
COLORREF GetParameterDefaultColor(uint16_t parameterId);
// First unit id of the parameter's unit group; 0 for parameters without one.
uint16_t GetParameterFirstUnitId(uint16_t parameterId);
// Table index to parameter id: 0 to 30 unchanged, 31 is 5000, 32 is 5001, anything above is 0.
uint16_t ParameterIndexToId(uint32_t index);
// Every id the catalogue names (sensor types, parameters, units), "Unknown" left out: what a window
// sizes itself for when it must fit any instrument.
std::vector<uint16_t> CatalogueSensorTypeIds();
std::vector<uint16_t> CatalogueParameterIds();
std::vector<uint16_t> CatalogueUnitIds();
bool IsLevelParameter(uint16_t parameterId);

bool IsQuenbyDeviceType(uint16_t deviceTypeId);
// Whether sensors of this device type carry a factory calibration that expires.
bool HasFactoryCalExpiry(uint16_t deviceTypeId);
// The state itself for 1 to 15, else 0.
uint16_t NormalizeLogStatus(uint16_t state);
bool IsLogRunningOrSuspended(uint32_t state);
// Log states of a device and of a site's log record.
inline constexpr uint16_t kLogRunning = 12;
inline constexpr uint16_t kLogSuspended = 13;

// Converts a value between two units of one quantity. True with the converted value in `out`; false,
// with `out` unchanged, when the pair is not convertible. Only the low 16 bits of `fromUnit` count.
bool ConvertUnits(double value, uint32_t fromUnit, double& out, uint16_t toUnit);

// Water depth of a pressure reading: PSI x 0.70307 / specific gravity metres, in the depth unit.
// kInvalidArgument, with depth 0.0, when the pressure unit cannot be read as PSI or the depth unit
// cannot be reached from metres. A specific gravity of 0 gives depth 0.0.
uint32_t ConvertPressureToDepth(uint16_t pressureUnit, double pressure, double specificGravity,
                                uint16_t depthUnit, double& depth);

// Local gravity relative to standard gravity at an elevation (metres) and latitude (degrees).
double GetLocalGravityFactor(double elevationMeters, double latitudeDegrees);

// x to the power n by square-and-multiply; n = 0 gives 1.0, a negative n gives 1 / x^|n|.
double PowerInt(double x, int32_t n);

// Serial numbers 10000000 to 19999999 lose their leading 1; other values stay as they are.
int32_t NormalizeSerialRange(int32_t serialNumber);

// Specific-conductance reference curves (8 coefficients each) and the default linear settings.
inline constexpr uint32_t kSpecCondCoefficientCount = 8;
inline constexpr float kLinearSpecCondCurve[kSpecCondCoefficientCount] = {1.0f, 0, 0, 0, 0, 0, 0, 0};
inline constexpr float kStandardSpecCondCurve[kSpecCondCoefficientCount] = {
    1.9178f, -0.0621f, 0.0016f, -0.00003f, 0.0000004f, -0.000000003f, 0, 0};
inline constexpr float kDefaultSpecCondRefTemperature = 25.0f;
inline constexpr float kDefaultSpecCondTempCoefficient = 0.0191f;

// Classifies a specific-conductance set-up after making the array exactly 8 long (padded with 0.0
// or cut): 2 the standard curve (reference temperature and coefficient both 0), 3 a custom curve,
// 0 the linear curve with the default reference temperature and coefficient, 1 the linear curve
// with other settings. Comparisons are exact.
int ClassifySpecCondCurve(CDynArray<float>& coefficients, float referenceTemperature,
                          float temperatureCoefficient);

// Names of the index values of TWCommSettings_s; null for an index outside the list.
inline constexpr uint32_t kBaudRateCount = 13;
const char16_t* GetBaudRateName(uint32_t baudIndex);
const char16_t* GetDataBitsName(uint32_t dataBitsIndex);
const char16_t* GetParityName(uint32_t parityIndex);
const char16_t* GetStopBitsName(uint32_t stopBitsIndex);
const char16_t* GetFramingName(uint32_t framingIndex);
