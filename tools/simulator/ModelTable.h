#pragma once
// Per-model facts of the instruments: name, family, the family's own registers and the sensors
// a model carries out of the box. One table, looked up here only.

#include <cstdint>
#include <string>
#include <vector>

namespace velsim {

enum class Family
{
    Plain,
    Pellix,
    Brannoc,
    Ovrin,
    Kestiv,
    Zephal,
    BlueTooth,
    Gravlock,
    Quenby
};

// Register numbers of the family block; 0 = the model has no such register.
struct FamilyRegisters
{
    uint16_t templateVersion = 0; // probe register map version
    uint16_t externalVoltage = 0;
    uint16_t internalBattery = 0;
    uint16_t totalMeasurements = 0; // u32
    uint16_t totalBattery = 0;      // u32
    uint16_t cacheTimeout = 0;      // u16 ms
    uint16_t scratchPad = 0;        // 10 registers
};

struct DefaultParameter
{
    uint16_t parameterId;
    uint16_t unitId;
    float value;
};

struct DefaultSensor
{
    uint16_t port;
    uint16_t sensorType;
    std::vector<DefaultParameter> parameters;
};

bool IsKnownDeviceType(uint16_t typeId);
// The model name; "Unknown" for an id outside the table.
const char* ModelName(uint16_t typeId);
Family FamilyOf(uint16_t typeId);
// probeMapVersion decides whether the scratch pad exists (version 2 and above).
FamilyRegisters FamilyRegistersOf(uint16_t typeId, uint16_t probeMapVersion);
std::vector<DefaultSensor> DefaultSensorsOf(uint16_t typeId);
// The units a sensor offers for the parameter, as its supported-units mask: bit k is the unit id k
// above the first unit id of the parameter's group (the program's catalogue numbers the groups).
uint16_t SupportedUnitsMaskOf(uint16_t parameterId);
// Whether the model keeps the family set-up area 40001..40199 (level, gravity, offsets).
bool HasSetupArea(uint16_t typeId);
std::vector<uint16_t> AllDeviceTypes();

} // namespace velsim
