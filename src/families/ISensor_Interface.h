#pragma once
// The typed views of an instrument's sensors. A family class carries one as its second base; the
// multi-sensor sonde hands out one sensor object per port. A view has no data and no reference count
// of its own: it lives as long as the object that carries it, and nobody deletes through it (the
// destructors are protected). Casts return the same object viewed as the asked interface, or null,
// and add no reference. The measuring operations of each view are added by the sensor families.
//
//   ISensor_Interface (kind 8)
//     ISensor_Temperature (never reported)
//       ISensor_PressureTemp (1)
//         ISensor_PressureTempLevel (2)
//           ISensor_ConductivityPTL (4)
//           ISensor_FlowHeadTemp (6)
//       ISensor_Zephal (5)
//       ISensor_pHORP (7)

#include <cstdint>

namespace TWSystem {

inline constexpr uint32_t kSensorKindPressureTemp = 1;
inline constexpr uint32_t kSensorKindPressureTempLevel = 2;
inline constexpr uint32_t kSensorKindConductivityPTL = 4;
inline constexpr uint32_t kSensorKindZephal = 5;
inline constexpr uint32_t kSensorKindFlowHeadTemp = 6;
inline constexpr uint32_t kSensorKindPHORP = 7;
inline constexpr uint32_t kSensorKindBare = 8;

class ISensor_Temperature;
class ISensor_PressureTemp;
class ISensor_PressureTempLevel;
class ISensor_ConductivityPTL;
class ISensor_FlowHeadTemp;
class ISensor_Zephal;
class ISensor_pHORP;

class ISensor_Interface
{
public:
    virtual uint32_t GetInterfaceKind() const { return kSensorKindBare; }
    virtual ISensor_Temperature* AsTemperature() { return nullptr; }
    virtual ISensor_PressureTemp* AsPressureTemp() { return nullptr; }
    virtual ISensor_PressureTempLevel* AsPressureTempLevel() { return nullptr; }
    // No interface has kind 3; the cast keeps the order of the kinds.
    virtual ISensor_Interface* AsKind3Interface() { return nullptr; }
    virtual ISensor_ConductivityPTL* AsConductivityPTL() { return nullptr; }
    virtual ISensor_Zephal* AsZephal() { return nullptr; }
    virtual ISensor_FlowHeadTemp* AsFlowHeadTemp() { return nullptr; }
    virtual ISensor_pHORP* AsPHORP() { return nullptr; }

protected:
    ISensor_Interface() = default;
    ISensor_Interface(const ISensor_Interface&) = default;
    ISensor_Interface& operator=(const ISensor_Interface&) = default;
    virtual ~ISensor_Interface() = default;
};

class ISensor_Temperature : public ISensor_Interface
{
public:
    ISensor_Temperature* AsTemperature() override { return this; }

protected:
    ISensor_Temperature() = default;
    ~ISensor_Temperature() override = default;
};

class ISensor_PressureTemp : public ISensor_Temperature
{
public:
    uint32_t GetInterfaceKind() const override { return kSensorKindPressureTemp; }
    ISensor_PressureTemp* AsPressureTemp() override { return this; }

protected:
    ISensor_PressureTemp() = default;
    ~ISensor_PressureTemp() override = default;
};

class ISensor_PressureTempLevel : public ISensor_PressureTemp
{
public:
    uint32_t GetInterfaceKind() const override { return kSensorKindPressureTempLevel; }
    ISensor_PressureTempLevel* AsPressureTempLevel() override { return this; }

protected:
    ISensor_PressureTempLevel() = default;
    ~ISensor_PressureTempLevel() override = default;
};

class ISensor_ConductivityPTL : public ISensor_PressureTempLevel
{
public:
    uint32_t GetInterfaceKind() const override { return kSensorKindConductivityPTL; }
    ISensor_ConductivityPTL* AsConductivityPTL() override { return this; }

protected:
    ISensor_ConductivityPTL() = default;
    ~ISensor_ConductivityPTL() override = default;
};

class ISensor_FlowHeadTemp : public ISensor_PressureTempLevel
{
public:
    uint32_t GetInterfaceKind() const override { return kSensorKindFlowHeadTemp; }
    ISensor_FlowHeadTemp* AsFlowHeadTemp() override { return this; }

protected:
    ISensor_FlowHeadTemp() = default;
    ~ISensor_FlowHeadTemp() override = default;
};

class ISensor_Zephal : public ISensor_Temperature
{
public:
    uint32_t GetInterfaceKind() const override { return kSensorKindZephal; }
    ISensor_Zephal* AsZephal() override { return this; }

protected:
    ISensor_Zephal() = default;
    ~ISensor_Zephal() override = default;
};

class ISensor_pHORP : public ISensor_Temperature
{
public:
    uint32_t GetInterfaceKind() const override { return kSensorKindPHORP; }
    ISensor_pHORP* AsPHORP() override { return this; }

protected:
    ISensor_pHORP() = default;
    ~ISensor_pHORP() override = default;
};

} // namespace TWSystem
