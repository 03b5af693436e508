#include "families/CSensorFamilyComm.h"

#include "families/CFamilyDeviceCommInternal.h"
#include "families/FamilyResultCodes.h"

namespace TWSystem {

template <class Interface> uint32_t CSensorFamilyComm<Interface>::FillLogMetaTags(CTWLogFileCfg* cfg)
{
    return ForwardLogMetaTags(cfg);
}

template <class Interface>
uint32_t CSensorFamilyComm<Interface>::ReadParameter(uint16_t parameter, float& value, uint16_t& quality,
                                                     uint16_t& unitId, uint32_t cachedOnly)
{
    value = 0.0f;
    quality = 0;
    unitId = 0;
    return FamilyOperation([&]() -> uint32_t {
        if (parameter == 0) {
            return kSensorFeatureNotSupported;
        }
        return ReadSensorValue(1, parameter, value, quality, unitId, cachedOnly != 0);
    });
}

template <class Interface> uint32_t CSensorFamilyComm<Interface>::GetUnitsOf(uint16_t parameter, uint16_t& unitId)
{
    unitId = 0;
    return FamilyOperation([&]() -> uint32_t {
        if (parameter == 0) {
            return kSensorFeatureNotSupported;
        }
        return GetParameterUnits(1, parameter, unitId);
    });
}

template <class Interface> uint32_t CSensorFamilyComm<Interface>::SetUnitsOf(uint16_t parameter, uint16_t unitId)
{
    return FamilyOperation([&]() -> uint32_t {
        if (parameter == 0) {
            return kSensorFeatureNotSupported;
        }
        return SetParameterUnits(1, parameter, unitId);
    });
}

template <class Interface>
uint32_t CSensorFamilyComm<Interface>::ReadTemperature(float& value, uint16_t& quality, uint16_t& unitId,
                                                       uint32_t cachedOnly)
{
    return ReadParameter(m_parameters.temperature, value, quality, unitId, cachedOnly);
}

template <class Interface> uint32_t CSensorFamilyComm<Interface>::GetTemperatureUnits(uint16_t& unitId)
{
    return GetUnitsOf(m_parameters.temperature, unitId);
}

template <class Interface> uint32_t CSensorFamilyComm<Interface>::SetTemperatureUnits(uint16_t unitId)
{
    return SetUnitsOf(m_parameters.temperature, unitId);
}

template <class Interface> uint32_t CSensorFamilyComm<Interface>::GetPressureUnits(uint16_t& unitId)
{
    return GetUnitsOf(m_parameters.pressure, unitId);
}

template <class Interface> uint32_t CSensorFamilyComm<Interface>::SetPressureUnits(uint16_t unitId)
{
    return SetUnitsOf(m_parameters.pressure, unitId);
}

template <class Interface>
uint32_t CSensorFamilyComm<Interface>::ReadPressure(float& value, uint16_t& quality, uint16_t& unitId,
                                                    uint32_t cachedOnly)
{
    return ReadParameter(m_parameters.pressure, value, quality, unitId, cachedOnly);
}

template class CSensorFamilyComm<ISensor_PressureTemp>;
template class CSensorFamilyComm<ISensor_PressureTempLevel>;
template class CSensorFamilyComm<ISensor_ConductivityPTL>;
template class CSensorFamilyComm<ISensor_FlowHeadTemp>;

} // namespace TWSystem
