/*
 * Serves the temperature and pressure operations of the single-sensor families. Each picks its
 * parameter number from m_parameters and passes it to ReadParameter, GetUnitsOf or SetUnitsOf,
 * which do the work on port 1 inside Operation and so under the family's tag. The template bodies
 * are kept here and not in the header, so the instantiations at the end decide which families can
 * link.
 */
#include "families/CSensorFamilyComm.h"

#include "families/CFamilyDeviceCommInternal.h"
#include "families/FamilyResultCodes.h"

namespace TWSystem {

template <class Interface, uint32_t Tag>
uint32_t CSensorFamilyComm<Interface, Tag>::FillLogMetaTags(CTWLogFileCfg* cfg)
{
    return ForwardLogMetaTags(cfg);
}

template <class Interface, uint32_t Tag>
uint32_t CSensorFamilyComm<Interface, Tag>::ReadParameter(uint16_t parameter, float& value, uint16_t& quality,
                                                          uint16_t& unitId, uint32_t cachedOnly)
{
    // Cleared before Operation starts, so a refused object or parameter number 0 leaves zeros and
    // not the caller's old values.
    value = 0.0f;
    quality = 0;
    unitId = 0;
    return Operation([&]() -> uint32_t {
        if (parameter == 0) {
            return kSensorFeatureNotSupported;
        }
        // With the numbers {1, 2, 0} a temperature reading arrives here as parameter 2 of port 1,
        // while a level number of 0 would have been refused above.
        return ReadSensorValue(1, parameter, value, quality, unitId, cachedOnly != 0);
    });
}

template <class Interface, uint32_t Tag>
uint32_t CSensorFamilyComm<Interface, Tag>::GetUnitsOf(uint16_t parameter, uint16_t& unitId)
{
    unitId = 0;
    return Operation([&]() -> uint32_t {
        if (parameter == 0) {
            return kSensorFeatureNotSupported;
        }
        return GetParameterUnits(1, parameter, unitId);
    });
}

template <class Interface, uint32_t Tag>
uint32_t CSensorFamilyComm<Interface, Tag>::SetUnitsOf(uint16_t parameter, uint16_t unitId)
{
    return Operation([&]() -> uint32_t {
        if (parameter == 0) {
            return kSensorFeatureNotSupported;
        }
        // The unit id is passed on as given; whether the parameter accepts it is not checked here.
        return SetParameterUnits(1, parameter, unitId);
    });
}

template <class Interface, uint32_t Tag>
uint32_t CSensorFamilyComm<Interface, Tag>::ReadTemperature(float& value, uint16_t& quality, uint16_t& unitId,
                                                            uint32_t cachedOnly)
{
    return ReadParameter(m_parameters.temperature, value, quality, unitId, cachedOnly);
}

template <class Interface, uint32_t Tag>
uint32_t CSensorFamilyComm<Interface, Tag>::GetTemperatureUnits(uint16_t& unitId)
{
    return GetUnitsOf(m_parameters.temperature, unitId);
}

template <class Interface, uint32_t Tag>
uint32_t CSensorFamilyComm<Interface, Tag>::SetTemperatureUnits(uint16_t unitId)
{
    return SetUnitsOf(m_parameters.temperature, unitId);
}

template <class Interface, uint32_t Tag>
uint32_t CSensorFamilyComm<Interface, Tag>::GetPressureUnits(uint16_t& unitId)
{
    return GetUnitsOf(m_parameters.pressure, unitId);
}

template <class Interface, uint32_t Tag>
uint32_t CSensorFamilyComm<Interface, Tag>::SetPressureUnits(uint16_t unitId)
{
    return SetUnitsOf(m_parameters.pressure, unitId);
}

template <class Interface, uint32_t Tag>
uint32_t CSensorFamilyComm<Interface, Tag>::ReadPressure(float& value, uint16_t& quality, uint16_t& unitId,
                                                         uint32_t cachedOnly)
{
    return ReadParameter(m_parameters.pressure, value, quality, unitId, cachedOnly);
}

// A new family needs its own line here with its interface and tag, otherwise the members defined
// in this source stay unresolved at link time. Two families may share an interface, because the
// tag makes them different types.
template class CSensorFamilyComm<ISensor_PressureTemp, kBrannocTag>;
template class CSensorFamilyComm<ISensor_PressureTemp, kQuenbyTag>;
template class CSensorFamilyComm<ISensor_PressureTempLevel, kPellixTag>;
template class CSensorFamilyComm<ISensor_ConductivityPTL, kOvrinTag>;
template class CSensorFamilyComm<ISensor_FlowHeadTemp, kKestivTag>;

} // namespace TWSystem
