#include "ModelTable.h"

namespace velsim {

namespace {

struct ModelRow
{
    uint16_t id;
    const char* name;
    Family family;
};

constexpr ModelRow kModels[] = {
    {0, "Unknown", Family::Plain},
    {1, "Pellix P5", Family::Pellix},
    {2, "Pellix P7", Family::Pellix},
    {3, "Brannoc B5", Family::Brannoc},
    {4, "Pellix P3", Family::Pellix},
    {5, "Ovrin O2", Family::Ovrin},
    {6, "Pellix P2", Family::Pellix},
    {7, "Ovrin O6", Family::Plain},
    {8, "Pellix P1", Family::Pellix},
    {9, "Brannoc B1", Family::Brannoc},
    {10, "Ovrin O1", Family::Ovrin},
    {11, "Kestiv K5", Family::Kestiv},
    {12, "Zephal", Family::Zephal},
    {13, "BlueTooth Skellet", Family::BlueTooth},
    {14, "Zephal LR", Family::Plain},
    {15, "Dravik D1", Family::Pellix},
    {16, "Dravik D2", Family::Pellix},
    {17, "Dravik Brannoc", Family::Brannoc},
    {18, "Ovrin O4", Family::Gravlock},
    {19, "Zephal Tovrek", Family::Zephal},
    {20, "Universal Olvar", Family::Zephal},
    {21, "Tamsk MP", Family::Gravlock},
    {22, "Tamsk Battery Pack", Family::Plain},
    {23, "Zephal OEM", Family::Plain},
    {24, "Tamsk Olvar", Family::Zephal},
    {25, "Kresh", Family::Plain},
    {26, "Veydra", Family::Plain},
    {27, "", Family::Plain},
    {28, "", Family::Plain},
    {29, "", Family::Plain},
    {30, "Pellix P4", Family::Pellix},
    {31, "Zephal-X", Family::Zephal},
    {100, "Lomrin L1", Family::Plain},
    {102, "Lomrin L2", Family::Plain},
    {0x8000, "Quenby ACL", Family::Quenby},
    {0x8001, "Quenby AC", Family::Quenby},
    {0x8002, "Quenby DCL", Family::Quenby},
};

const ModelRow* Find(uint16_t id)
{
    for (const ModelRow& row : kModels) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

constexpr FamilyRegisters k47000Set{47000, 47001, 47002, 47003, 47005, 47007, 47008};
constexpr FamilyRegisters k40108Set{40108, 40109, 40110, 40111, 40113, 0, 0};

// Parameter ids and units of the catalogue: 1 temperature (C), 2 pressure (PSI), 3 depth (m),
// 9/10 conductivity (uS/cm), 16 barometric pressure, 17 pH, 18 pH millivolts, 19 ORP, 20/21
// dissolved oxygen, 27 head, 28 flow, 29 total flow.
const DefaultParameter kPressure{2, 17, 4.35f};
const DefaultParameter kTemperature{1, 1, 11.8f};
const DefaultParameter kDepth{3, 35, 3.06f};

// A conductivity sensor's parameters: actual conductivity, temperature, then specific conductivity,
// resistivity, total dissolved solids, salinity and density. Around the temperature they are the
// sonde's conductivity parameters 1 to 6, of which 2 is the specific conductivity and 4 the TDS.
std::vector<DefaultParameter> ConductivityParameters()
{
    return {{9, 65, 512.0f},  kTemperature,    {10, 65, 735.5f},  {11, 81, 1953.0f},
            {13, 114, 0.48f}, {12, 97, 0.36f}, {14, 129, 0.9996f}};
}

struct UnitsRow
{
    uint16_t parameterId;
    uint16_t mask;
};

// Per parameter, the units its sensors offer; any other parameter offers its group's first unit only.
constexpr UnitsRow kSupportedUnits[] = {
    {1, 0x0007},  // temperature: C, F, K
    {2, 0x07FF},  // pressure: PSI, Pa, kPa, bar, mbar, mmHg, inHg, cmH2O, inH2O, Torr, atm
    {3, 0x0037},  // depth: mm, cm, m, in, ft
    {4, 0x0037},  // level depth to water
    {5, 0x0037},  // level surface elevation
    {9, 0x0003},  // actual conductivity: uS/cm, mS/cm
    {10, 0x0003}, // specific conductivity
    {13, 0x0003}, // total dissolved solids: ppm, ppt
    {16, 0x07FF}, // barometric pressure, as pressure
    {18, 0x0002}, // pH millivolts: mV
    {19, 0x0002}, // ORP: mV
    {20, 0x0031}, // dissolved oxygen: ppm, mg/L, ug/L
    {27, 0x0037}, // head, as depth
    {28, 0x3FFF}, // flow: cubic feet, gallons, cubic metres and litres per time, acre feet per day
    {29, 0x003F}, // total flow: cubic feet, gallons, million gallons, cubic metres, litres, acre feet
};

} // namespace

uint16_t SupportedUnitsMaskOf(uint16_t parameterId)
{
    for (const UnitsRow& row : kSupportedUnits) {
        if (row.parameterId == parameterId) {
            return row.mask;
        }
    }
    return 0x0001;
}

bool IsKnownDeviceType(uint16_t typeId)
{
    return Find(typeId) != nullptr;
}

const char* ModelName(uint16_t typeId)
{
    const ModelRow* row = Find(typeId);
    return row ? row->name : kModels[0].name;
}

Family FamilyOf(uint16_t typeId)
{
    const ModelRow* row = Find(typeId);
    return row ? row->family : Family::Plain;
}

FamilyRegisters FamilyRegistersOf(uint16_t typeId, uint16_t probeMapVersion)
{
    FamilyRegisters r;
    switch (FamilyOf(typeId)) {
    case Family::Ovrin:
        r = k47000Set;
        break;
    case Family::Pellix:
        r = (typeId == 6 || typeId == 8 || typeId == 15 || typeId == 16) ? k47000Set : k40108Set;
        break;
    case Family::Brannoc:
        r = typeId == 3 ? k40108Set : k47000Set;
        break;
    case Family::Kestiv:
        r = k40108Set;
        break;
    case Family::Quenby:
    case Family::Zephal:
        r.templateVersion = 47000;
        r.externalVoltage = 47001;
        break;
    case Family::Gravlock:
        r.templateVersion = 47000;
        r.externalVoltage = 47004;
        break;
    case Family::BlueTooth:
    case Family::Plain:
        break;
    }
    if (probeMapVersion < 2) {
        r.scratchPad = 0;
    }
    return r;
}

std::vector<DefaultSensor> DefaultSensorsOf(uint16_t typeId)
{
    switch (FamilyOf(typeId)) {
    case Family::Pellix:
        return {{1, 4, {kPressure, kTemperature, kDepth}}};
    case Family::Brannoc:
    case Family::Quenby:
        return {{1, 13, {{16, 17, 14.62f}, kTemperature}}};
    case Family::Ovrin:
        if (typeId == 10) {
            return {{1, 35, ConductivityParameters()}};
        }
        return {{1,
                 16,
                 {kPressure,
                  kTemperature,
                  kDepth,
                  {9, 65, 512.0f},
                  {10, 65, 735.5f},
                  {11, 81, 1953.0f},
                  {13, 114, 0.48f},
                  {12, 97, 0.36f},
                  {14, 129, 0.9996f}}}};
    case Family::Kestiv:
        // Pressure, temperature, head, then the two flow channels, as the flow logger numbers them.
        return {{1, 38, {kPressure, kTemperature, {27, 35, 3.06f}, {28, 209, 1.25f}, {29, 226, 15230.0f}}}};
    // The DO sensors in the family's parameter order: concentration, temperature, saturation; the
    // pH/ORP sensor: pH, pH millivolts, ORP (it measures no temperature of its own).
    case Family::Zephal:
        return {{1, 42, {{20, 117, 8.9f}, kTemperature, {21, 177, 92.4f}}}};
    case Family::Gravlock:
        return {{1, 42, {{20, 117, 8.9f}, kTemperature, {21, 177, 92.4f}}},
                {2, 35, ConductivityParameters()},
                {3, 4, {kPressure, kTemperature, kDepth}},
                {4, 27, {{17, 145, 7.2f}, {18, 162, -12.5f}, {19, 162, 215.0f}}}};
    case Family::BlueTooth:
        return {};
    case Family::Plain:
        break;
    }
    return {{1, 1, {kTemperature}}};
}

bool HasSetupArea(uint16_t typeId)
{
    Family f = FamilyOf(typeId);
    return f != Family::Plain && f != Family::BlueTooth;
}

std::vector<uint16_t> AllDeviceTypes()
{
    std::vector<uint16_t> ids;
    for (const ModelRow& row : kModels) {
        ids.push_back(row.id);
    }
    return ids;
}

} // namespace velsim
