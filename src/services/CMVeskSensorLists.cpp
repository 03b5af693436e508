// The sensor, sensor-port parameter and parameter-unit lists of the connected instrument. A rebuild
// reads into local lists and swaps them in under the list lock; readers copy under it, so the Home
// panel's polling thread and the user-interface thread may use them at once.

#include "services/CMVeskWrappers.h"

#include "device/Catalogue.h"
#include "foundation/ErrorTexts.h"
#include "foundation/IMessageSink.h"
#include "sitedb/MessageTexts.h"

// Empties the three lists in one hold of the list lock, so no reader can copy a list while some
// are cleared and others are not.
void CMVesk::ClearLists()
{
    std::lock_guard lock(m_listLock);
    m_parameterUnits.clear();
    m_sensors.clear();
    m_sensorPortParameters.clear();
}

// The reporting form of the rebuild. The code of a failed sensor read appears in the message box
// but not in the return value, because it ends in the local readResult.
uint32_t CMVesk::RefreshSensorList()
{
    uint32_t readResult = 0;
    return RebuildSensorList(true, readResult);
}

// Reads the active sensors, fills in their type names, stores the list and then rebuilds the
// parameter and unit lists. A failed sensor read is told through readResult while the return value
// is still 0; the return value itself reports an instrument that is not ready or an exception.
uint32_t CMVesk::RebuildSensorList(bool reportFailure, uint32_t& readResult)
{
    readResult = 0;
    if (!IsDeviceReady()) {
        return kServiceInvalidDeviceType;
    }
    try {
        std::vector<CSensor_s> sensors;
        const uint32_t result = m_services->GetActiveSensors(sensors);
        if (FacadeFailed(result)) {
            readResult = result;
            if (reportFailure) {
                ReportError(GetErrorText(result), result, kMessageBoxIconError, true);
            }
        }
        for (CSensor_s& sensor : sensors) {
            // An empty lookup keeps the type text that the read delivered.
            CWideString name = SensorTypeIdToText(sensor.sensorPort, sensor.sensorTypeId);
            if (!name.IsEmpty()) {
                sensor.sensorTypeText = name;
            }
        }
        {
            // The lock covers just the swap, so readers do not wait while the instrument is being
            // read. The old list is freed after the lock is gone.
            std::lock_guard lock(m_listLock);
            m_sensors.swap(sensors);
        }
        // Called after the lock above is released, because it takes the same lock itself. Its
        // result is not passed on.
        GetSensorParameters(false);
        return 0;
    } catch (...) {
        return kFacadeUnexpected;
    }
}

uint32_t CMVesk::CopySensorList(std::vector<CSensor_s>& out) const
{
    std::lock_guard lock(m_listLock);
    out = m_sensors;
    return 0;
}

// The first sensor on the port decides; a port without a sensor gives an empty text.
CWideString CMVesk::GetSensorTextById(uint16_t sensorPort) const
{
    std::lock_guard lock(m_listLock);
    for (const CSensor_s& sensor : m_sensors) {
        if (sensor.sensorPort == sensorPort) {
            return sensor.sensorTypeText;
        }
    }
    return u"";
}

// Works in two steps: the parameters are read and stored, then the unit list is built from the
// stored parameters. If the first step fails, both lists end up empty. If the unit query fails at
// the third of five parameters, the units of the first two are stored and the failure is returned.
uint32_t CMVesk::GetSensorParameters(bool withValues)
{
    if (!IsDeviceReady()) {
        return kServiceInvalidDeviceType;
    }
    try {
        std::vector<CSensorPortParameter_s> parameters;
        uint32_t result = m_services->GetSensorParameters(parameters, withValues);
        if (FacadeFailed(result)) {
            // The lists stay empty and the caller learns why; no box.
            parameters.clear();
        }
        {
            std::lock_guard lock(m_listLock);
            m_sensorPortParameters = parameters;
            // Cleared in the same hold as the parameters change, so no reader finds old units
            // beside new parameters while the new units are being fetched.
            m_parameterUnits.clear();
        }
        if (FacadeFailed(result)) {
            return result;
        }
        std::vector<CDeviceParameterUnit_s> units;
        // Built outside the lock: the build takes the lock itself and asks for the units of each
        // parameter in turn.
        uint32_t built = BuildParameterUnitList(units);
        {
            std::lock_guard lock(m_listLock);
            m_parameterUnits.swap(units);
        }
        return FacadeFailed(built) ? built : 0u;
    } catch (...) {
        return kFacadeUnexpected;
    }
}

// Works on a copy of the stored parameters, so the lock is not held during the unit queries. It
// stops at the first query that fails and leaves the rows built so far in out.
uint32_t CMVesk::BuildParameterUnitList(std::vector<CDeviceParameterUnit_s>& out)
{
    if (!IsDeviceReady()) {
        return kServiceInvalidDeviceType;
    }
    out.clear();
    std::vector<CSensorPortParameter_s> parameters;
    {
        std::lock_guard lock(m_listLock);
        parameters = m_sensorPortParameters;
    }
    const uint16_t deviceTypeId = GetDeviceType();
    for (const CSensorPortParameter_s& parameter : parameters) {
        CDynArray<uint16_t> units;
        if (FacadeFailed(GetSupportedUnits(parameter.sensorPort, parameter.parameterNumber, units))) {
            return kServiceUnknownError;
        }
        CDeviceParameterUnit_s templ;
        templ.deviceTypeId = deviceTypeId;
        templ.sensorPort = parameter.sensorPort;
        templ.parameterNumber = parameter.parameterNumber;
        templ.parameterId = parameter.parameterId;
        AddSensorPortParameter(templ, units, out);
    }
    return 0;
}

void CMVesk::AddSensorPortParameter(const CDeviceParameterUnit_s& templ, const CDynArray<uint16_t>& units,
                                    std::vector<CDeviceParameterUnit_s>& out)
{
    AddParameterUnits(templ, units, out);
}

// Adds one row for each unit. The template is taken by value and its unit fields are overwritten
// each time round: three units give three rows that differ just in unit id, name and abbreviation.
// No units, no rows.
void CMVesk::AddParameterUnits(CDeviceParameterUnit_s templ, const CDynArray<uint16_t>& units,
                               std::vector<CDeviceParameterUnit_s>& out)
{
    for (uint32_t i = 0; i < units.GetCount(); ++i) {
        templ.unitId = units[i];
        templ.unitName = GetUnitName(templ.unitId);
        templ.unitAbbreviation = GetUnitAbbreviation(templ.unitId);
        out.push_back(templ);
    }
}

// Rereads, then copies the stored parameters even when the result is a failure. After a failed
// read out is therefore empty; if just the unit list failed, out holds the parameters beside the
// failure code.
uint32_t CMVesk::RefreshSensorParameters(std::vector<CSensorPortParameter_s>& out, bool withValues)
{
    if (!IsDeviceReady()) {
        return kServiceInvalidDeviceType;
    }
    try {
        uint32_t result = GetSensorParameters(withValues);
        std::lock_guard lock(m_listLock);
        out = m_sensorPortParameters;
        return result;
    } catch (...) {
        return kFacadeUnexpected;
    }
}

// Tells whether the port has the parameter. It rereads the parameters for each call and so
// replaces the stored lists too; a failed refresh counts as not found.
bool CMVesk::GetSensorParameterList(uint16_t sensorPort, uint16_t parameterNumber)
{
    std::vector<CSensorPortParameter_s> parameters;
    if (FacadeFailed(RefreshSensorParameters(parameters, false))) {
        return false;
    }
    for (const CSensorPortParameter_s& parameter : parameters) {
        if (parameter.sensorPort == sensorPort && parameter.parameterNumber == parameterNumber) {
            return true;
        }
    }
    return false;
}

uint32_t CMVesk::CopyDeviceParameterUnits(std::vector<CDeviceParameterUnit_s>& out) const
{
    std::lock_guard lock(m_listLock);
    out = m_parameterUnits;
    return 0;
}

// Searches a copy, so the lock is free again before the comparison starts. Port, parameter number
// and unit must all match in one row.
bool CMVesk::HasDeviceParameterUnit(uint16_t sensorPort, uint16_t parameterNumber, uint16_t unitId) const
{
    std::vector<CDeviceParameterUnit_s> units;
    CopyDeviceParameterUnits(units);
    for (const CDeviceParameterUnit_s& unit : units) {
        if (unit.sensorPort == sensorPort && unit.parameterNumber == parameterNumber &&
            unit.unitId == unitId) {
            return true;
        }
    }
    return false;
}
