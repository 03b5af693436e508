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

// What a family class needs to know of a model where models of one family differ, as bits of one word.
enum ModelTrait : uint8_t
{
    kModelProbeBlock47000 = 0x01, // family registers from 47000 (cache time-out 47007, scratch pad 47008)
    kModelProbeBlock40108 = 0x02, // family registers from 40108, without cache time-out and scratch pad
    kModelPressureLevel = 0x04,   // a sonde with pressure and level parameters on port 1
    kModelDynamicGravity = 0x08,  // a sonde with the dynamic specific gravity (local-gravity factor)
};

// The model name of the id; "Unknown" for an id not in the table. The same in every language.
const char16_t* GetDeviceModelName(uint16_t deviceTypeId);
// The family of the id; Plain for an id without a family class of its own (and for unknown ids).
DeviceFamily GetDeviceFamily(uint16_t deviceTypeId);
// The ModelTrait bits of the id; 0 for an id not in the table.
uint8_t GetDeviceModelTraits(uint16_t deviceTypeId);
