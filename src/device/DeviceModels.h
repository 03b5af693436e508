#pragma once
// The instrument models by device type id: their names for display, reports and exports, and the
// family whose device class the factory constructs for them.

#include <cstdint>

enum class DeviceFamily
{
    Plain, // the plain CDeviceComm
    Pellix,
    Brannoc,
    Ovrin,
    Kestiv,
    Zephal,
    BlueTooth,
    Gravlock,
    Quenby,
};

// The model name of the id; "Unknown" for an id not in the table. The same in every language.
const char16_t* GetDeviceModelName(uint16_t deviceTypeId);
// The family of the id; Plain for an id without a family class of its own (and for unknown ids).
DeviceFamily GetDeviceFamily(uint16_t deviceTypeId);
