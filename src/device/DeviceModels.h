#pragma once
// The instrument models by device type id: their names for display, reports and exports, the family
// whose device class the factory constructs for them, and every fact in which models differ. Code asks
// these functions; nothing else compares device type ids.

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
enum ModelTrait : uint32_t
{
    kModelProbeBlock47000 = 0x0001,  // family registers from 47000 (cache time-out 47007, scratch pad 47008)
    kModelProbeBlock40108 = 0x0002,  // family registers from 40108, without cache time-out and scratch pad
    kModelPressureLevel = 0x0004,    // a sonde with pressure and level parameters on port 1
    kModelDynamicGravity = 0x0008,   // a sonde with the dynamic specific gravity (local-gravity factor)
    kModelCacheTimeout = 0x0010,     // the measurement cache time-out register 49463 from map version 3
    kModelFamilySensorView = 0x0020, // the family class is the one sensor view of all its ports
    kModelMultiSensorSonde = 0x0040, // the sonde hands out its sensors by port itself
    kModelNoFactoryCalExpiry = 0x0080,    // its sensors' factory calibrations never expire
    kModelAlwaysSdi12 = 0x0100,           // SDI-12 without asking the IO configuration register
    kModelScratchPad47008 = 0x0200,       // scratch pad at 47008 from probe map version 2
    kModelScratchPad40120 = 0x0400,       // scratch pad at 40120 from probe map version 2
    kModelTdsFactor = 0x0800,             // a log set-up writes the TDS factor of its conductivity sensor
    kModelNoCurrentLoopInterval = 0x1000, // no current-loop sample interval to set
    kModelFirstHardwareLimit = 0x2000,    // its first hardware revision runs firmware up to version 0xCA only
    kModelNoClockSync = 0x4000,           // its clock is neither checked nor set from the PC
    kModelOwnClock = 0x8000,              // it keeps its own clock: the connect does not check it
    // Calibration and sensor set-up:
    kModelOpticalProbeSettings = 0x10000, // an optical DO probe of its own: probe settings on its saturation
                                          // parameter, its calibration restored by writing the defaults
    kModelOpticalAdditionalSettings = 0x20000, // its optical DO sensor has the additional settings
    kModelSensorCalRestoreByDevice = 0x40000,  // the device restores its DO sensor's calibration itself
    kModelConductivityRestoreByValues =
        0x80000, // conductivity defaults restored as cell constant 1, offset 0
    // Log set-up:
    kModelEventNeedsExternalPower = 0x100000, // its Event logs run properly on external power only
    kModelBatteryReadingsLimit = 0x200000,    // more than 150 readings a day (not 1440) ask about the battery
};

// The model name of the id; "Unknown" for an id not in the table. The same in every language.
const char16_t* GetDeviceModelName(uint16_t deviceTypeId);
// The family of the id; Plain for an id without a family class of its own (and for unknown ids).
DeviceFamily GetDeviceFamily(uint16_t deviceTypeId);
// The ModelTrait bits of the id; 0 for an id not in the table.
uint32_t GetDeviceModelTraits(uint16_t deviceTypeId);
// Whether the model of the id has every one of the trait bits.
bool HasDeviceModelTrait(uint16_t deviceTypeId, uint32_t traits);
