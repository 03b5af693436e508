// Sensor lists, parameter settings, alarms, and the pressure and level set-up of sensor port 1.

#include "services/CMVeskServices.h"

#include "device/CSensorConnection.h"
#include "device/Catalogue.h"
#include "families/CGravlockComm.h"
#include "families/COvrinComm.h"
#include "families/CPellixComm.h"
#include "families/ISensor_Interface.h"
#include "foundation/ResultCodes.h"
#include "modbus/CModbusComm.h"
#include "services/ServiceDates.h"
#include "services/ServiceResultCodes.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "sitedb/MessageTexts.h"

using TWSystem::ISensor_PressureTempLevel;

namespace {

// The multi-sensor sonde switches its dynamic specific gravity on through this register.
constexpr uint16_t kGravlockDynamicSgRegister = 47003;
// Timeout and retry count for the one register write that SetDynamicSpecificGravityFactor sends
// over the channel itself, without going through a sensor object.
constexpr uint32_t kGravlockWriteTimeoutMs = 500;
constexpr uint16_t kGravlockWriteRetries = 2;

// Modes the level sensors know; anything else is depth to water.
uint16_t NormalizeLevelMode(uint32_t mode)
{
    // The full 32-bit value is compared before the cast. Cutting it to 16 bits first could turn an
    // unknown large value into one that looks like a known mode.
    return mode == TWSystem::kLevelModeDepth || mode == TWSystem::kLevelModeSurfaceElevation
               ? static_cast<uint16_t>(mode)
               : TWSystem::kLevelModeDepthToWater;
}

// A date as display time: invalid when it could not be read.
COleDateTime DisplayDate(uint32_t readResult, const CDeviceTime& time)
{
    // The time is not looked at after a failed read, since it may hold nothing useful. The invalid
    // status lets the display tell a missing date from a real one.
    if (readResult != 0) {
        return COleDateTime(0.0, COleDateTime::kInvalid);
    }
    return DeviceTimeToDisplayDate(time);
}

} // namespace

// Works on the device that is current at the time of the call. The result is null when there is
// none or when it has no level sensor, so callers must test it.
std::shared_ptr<ISensor_PressureTempLevel> CMVeskServices::GetSensorInterface() const
{
    return LevelSensorOf(GetDevice());
}

// Finds the pressure and level view of a device. Two families give a general sensor object for
// port 1, which is then asked for its level view, while the third gives the level view directly.
// The result is null without a device, for another family, and for a sensor that cannot measure
// level.
std::shared_ptr<ISensor_PressureTempLevel>
CMVeskServices::LevelSensorOf(const std::shared_ptr<TWSystem::CDeviceComm>& device)
{
    if (!device) {
        return nullptr;
    }
    TWSystem::ISensor_Interface* sensor = nullptr;
    ISensor_PressureTempLevel* level = nullptr;
    if (const auto ovrin = device->AsOvrinComm()) {
        // The return value is not used. sensor starts as null, and the test after the branches
        // decides whether there is anything to convert.
        ovrin->GetSensorInterface(1, 0, sensor);
    } else if (const auto pellix = device->AsPellixComm()) {
        pellix->GetSensorInterface(1, 0, sensor);
    } else if (const auto gravlock = device->AsGravlockComm()) {
        level = gravlock->GetPressureTempLevelInterface();
    }
    if (sensor) {
        level = sensor->AsPressureTempLevel();
    }
    // The sensor lives as long as its device object; the view shares the device's ownership.
    return level ? std::shared_ptr<ISensor_PressureTempLevel>(device, level) : nullptr;
}

// Common path for the level settings below: it fetches the sensor inside Checked and hands it to
// the operation by reference, so the operations need no null test. The local pointer keeps the
// device alive while the operation runs. Without a level sensor the result is kFailure.
template <typename F> uint32_t CMVeskServices::WithLevelInterface(F&& op)
{
    return Checked([&] {
        const std::shared_ptr<ISensor_PressureTempLevel> sensor = GetSensorInterface();
        return sensor ? op(*sensor) : kFailure;
    });
}

uint32_t CMVeskServices::GetSensorConnectionCount(uint16_t& count)
{
    return Checked([&] {
        uint32_t result = m_device->GetSensorCount(count);
        // Only a result with the high bit set is an error to the caller. Others are evened out: 1
        // becomes 0, while 0x80000001 is returned as it is.
        return result & 0x80000000u ? result : 0u;
    });
}

uint32_t CMVeskServices::GetSensorData(std::vector<CSensor_s>& sensors)
{
    return GetActiveSensors(sensors);
}

// Builds one entry for each active port. A port is left out when its type, serial number or one of
// the two last calibration dates cannot be read, and the loop goes on with the next, so the list
// can be shorter than the number of ports.
uint32_t CMVeskServices::GetActiveSensors(std::vector<CSensor_s>& sensors)
{
    sensors.clear();
    return Checked([&] {
        CDynArray<uint16_t> ports;
        uint32_t result = m_device->GetActiveSensorPorts(ports);
        if (result != 0) {
            return result;
        }
        for (uint16_t port : ports) {
            CSensor_s sensor;
            sensor.sensorPort = port;
            if ((result = m_device->GetSensorId(port, sensor.sensorTypeId)) != 0) {
                continue;
            }
            sensor.sensorTypeText = SensorTypeIdToText(0, sensor.sensorTypeId);
            if ((result = m_device->GetSensorSerialNumber(port, sensor.serialNumber)) != 0) {
                continue;
            }
            CDeviceTime last, next;
            if ((result = m_device->GetSensorLastFactoryCalDate(port, last)) != 0) {
                continue;
            }
            sensor.lastFactoryCalDate = DisplayDate(result, last);
            // The next calibration dates are optional. A failed read gives an invalid date and the
            // sensor stays in the list, whereas a failed read of a last date drops it.
            sensor.nextFactoryCalDate = DisplayDate(m_device->GetSensorNextFactoryCalDate(port, next), next);
            if ((result = m_device->GetSensorLastUserCalDate(port, last)) != 0) {
                continue;
            }
            sensor.lastUserCalDate = DisplayDate(result, last);
            sensor.nextUserCalDate = DisplayDate(m_device->GetSensorNextUserCalDate(port, next), next);
            sensors.push_back(sensor);
        }
        return result;
    });
}

uint32_t CMVeskServices::ReadSensorValue(uint16_t port, uint16_t parameter, float& value, uint16_t& quality,
                                         uint16_t& unitId)
{
    return Checked([&] { return m_device->ReadSensorValue(port, parameter, value, quality, unitId, false); });
}

uint32_t CMVeskServices::GetSupportedUnits(uint16_t port, uint16_t parameter, CDynArray<uint16_t>& units)
{
    return Checked([&] { return m_device->GetSupportedUnits(port, parameter, units); });
}

// The three arguments are unused. Whatever is passed, the call zeroes the pressure of the level
// sensor that WithLevelInterface finds.
uint32_t CMVeskServices::Calibrate(uint32_t, uint32_t, uint32_t)
{
    return WithLevelInterface([](ISensor_PressureTempLevel& sensor) { return sensor.ZeroPressure(); });
}

uint32_t CMVeskServices::GetParameterCount(uint16_t port, uint16_t& count)
{
    return Checked([&] { return m_device->GetSensorParameterCount(port, count); });
}

// Lists the parameters of the active ports. A port or parameter that cannot be read is skipped
// without an error, so a result of 0 does not promise a complete list. Only a failure to get the
// ports themselves is reported.
uint32_t CMVeskServices::GetSensorParameters(std::vector<CSensorPortParameter_s>& parameters, bool readValues)
{
    parameters.clear();
    return Checked([&] {
        CDynArray<uint16_t> ports;
        uint32_t result = m_device->GetActiveSensorPorts(ports);
        if (result != 0) {
            return result;
        }
        for (uint16_t port : ports) {
            uint16_t sensorTypeId = 0;
            uint16_t count = 0;
            if (m_device->GetSensorId(port, sensorTypeId) != 0 ||
                m_device->GetSensorParameterCount(port, count) != 0) {
                continue;
            }
            const CWideString sensorText = SensorTypeIdToText(0, sensorTypeId);
            // Parameter numbers start at 1 and include the count: a sensor with 2 parameters is
            // asked for 1 and 2, and one with none adds nothing.
            for (uint16_t number = 1; number <= count; ++number) {
                CSensorPortParameter_s p;
                p.sensorPort = port;
                p.sensorTypeId = sensorTypeId;
                p.sensorTypeText = sensorText;
                p.parameterNumber = number;
                if (m_device->GetSensorParameterId(port, number, p.parameterId) != 0) {
                    continue;
                }
                p.parameterName = GetParameterName(p.parameterId);
                if (m_device->GetParameterSentinelValue(port, number, p.sentinelValue) != 0) {
                    continue;
                }
                // Either call supplies the unit, so the unit text below works in both cases.
                // Without readValues no measurement is read, and value and quality stay as
                // constructed.
                const uint32_t unitRead =
                    readValues ? m_device->ReadSensorValue(port, number, p.value, p.quality, p.unitId, false)
                               : m_device->GetParameterUnits(port, number, p.unitId);
                if (unitRead != 0) {
                    continue;
                }
                p.unitText = GetUnitAbbreviation(p.unitId);
                parameters.push_back(p);
            }
        }
        return 0u;
    });
}

// Fills one parameter's description from the device. The port and number are stored before the
// first read, so they are there even when a read fails, which BuildDataLogFromFile relies on for
// its channels.
uint32_t CMVeskServices::GetSensorParameterInfo(uint16_t port, uint16_t parameter,
                                                CSensorPortParameter_s& info)
{
    return Checked([&] {
        info.sensorPort = port;
        info.parameterNumber = parameter;
        uint32_t result = 0;
        // The reads are joined by ||, so the first failure skips the rest and its code is the one
        // returned. Fields read up to then keep their new values.
        if ((result = m_device->GetSensorSerialNumber(port, info.sensorSerialNumber)) != 0 ||
            (result = m_device->GetSensorId(port, info.sensorTypeId)) != 0 ||
            (result = m_device->GetSensorParameterId(port, parameter, info.parameterId)) != 0 ||
            (result = m_device->GetParameterUnits(port, parameter, info.unitId)) != 0 ||
            (result = m_device->GetParameterSentinelValue(port, parameter, info.sentinelValue)) != 0 ||
            (result = m_device->GetSupportedUnits(port, parameter, info.supportedUnits)) != 0) {
            return result;
        }
        // The texts are looked up from the ids just read, so they come last. These are the short
        // names, unlike the parameter name that GetSensorParameters uses.
        info.parameterName = GetParameterShortName(info.parameterId);
        info.sensorTypeText = GetSensorTypeShortName(info.sensorTypeId);
        info.unitText = GetUnitAbbreviation(info.unitId);
        return 0u;
    });
}

uint32_t CMVeskServices::SetSentinelValue(uint16_t port, uint16_t parameter, float value)
{
    return Checked([&] { return m_device->SetParameterSentinelValue(port, parameter, value); });
}

uint32_t CMVeskServices::GetSentinelValue(uint16_t port, uint16_t parameter, float& value)
{
    return Checked([&] { return m_device->GetParameterSentinelValue(port, parameter, value); });
}

uint32_t CMVeskServices::SetParameterUnit(uint16_t port, uint16_t parameter, uint16_t unitId)
{
    return Checked([&] { return m_device->SetParameterUnits(port, parameter, unitId); });
}

uint32_t CMVeskServices::GetParameterUnit(uint16_t port, uint16_t parameter, uint16_t& unitId)
{
    return Checked([&] { return m_device->GetParameterUnits(port, parameter, unitId); });
}

uint32_t CMVeskServices::GetFastestSampleRate(uint16_t port, uint16_t& rate)
{
    return Checked([&] { return m_device->GetSensorFastestSampleRate(port, rate); });
}

uint32_t CMVeskServices::GetAlarmParameter(uint16_t port, uint16_t& parameter)
{
    return Checked([&] { return m_device->GetSensorAlarmParameter(port, parameter); });
}

uint32_t CMVeskServices::SetAlarmParameter(uint16_t port, uint16_t parameter)
{
    return Checked([&] { return m_device->SetSensorAlarmParameter(port, parameter); });
}

uint32_t CMVeskServices::RereadSensorHeader(uint16_t port)
{
    return Checked([&] { return m_device->RefreshSensorHeader(port); });
}

// The limits lie in the array as pairs of set and reset value: 0 and 1 low warning, 2 and 3 high
// warning, 4 and 5 low alarm, 6 and 7 high alarm. The three unnamed outputs are never written, and
// w4 and the array change only on success.
uint32_t CMVeskServices::GetAlarmSetup(uint16_t port, uint32_t&, uint32_t&, uint32_t&, uint32_t& w4,
                                       float (&v)[8])
{
    return Checked([&] {
        TWSystem::SensorAlarmConfig_s config;
        uint32_t result = m_device->GetSensorAlarmConfig(port, config);
        if (result == 0) {
            w4 = config.enableBits;
            v[6] = config.highAlarmSet;
            v[7] = config.highAlarmReset;
            v[2] = config.highWarnSet;
            v[3] = config.highWarnReset;
            v[4] = config.lowAlarmSet;
            v[5] = config.lowAlarmReset;
            v[0] = config.lowWarnSet;
            v[1] = config.lowWarnReset;
        }
        return result;
    });
}

// Uses the same array layout as GetAlarmSetup, and the two must be changed together. All eight
// limits and the enable bits are sent at once, so to change a single limit, read the set-up first
// and pass the other values back.
uint32_t CMVeskServices::SetAlarmSetup(uint16_t port, uint32_t, uint32_t, uint32_t, uint32_t w4,
                                       const float (&v)[8])
{
    return Checked([&] {
        TWSystem::SensorAlarmConfig_s config;
        // Only the low 16 bits are kept: 0x10003 is sent as 3.
        config.enableBits = static_cast<uint16_t>(w4);
        config.highAlarmSet = v[6];
        config.highAlarmReset = v[7];
        config.highWarnSet = v[2];
        config.highWarnReset = v[3];
        config.lowAlarmSet = v[4];
        config.lowAlarmReset = v[5];
        config.lowWarnSet = v[0];
        config.lowWarnReset = v[1];
        return m_device->SetSensorAlarmConfig(port, config);
    });
}

// Like the other level settings down to SetPressureReference, this reaches the sensor through
// WithLevelInterface, and value is left to the sensor's own call to fill.
uint32_t CMVeskServices::GetSpecificGravity(float& value)
{
    return WithLevelInterface([&](ISensor_PressureTempLevel& s) { return s.GetSpecificGravity(value); });
}

uint32_t CMVeskServices::SetSpecificGravity(float value)
{
    return WithLevelInterface([&](ISensor_PressureTempLevel& s) { return s.SetSpecificGravity(value); });
}

uint32_t CMVeskServices::GetPressureOffset(float& value)
{
    return WithLevelInterface([&](ISensor_PressureTempLevel& s) { return s.GetPressureOffset(value); });
}

uint32_t CMVeskServices::SetPressureOffset(float value)
{
    return WithLevelInterface([&](ISensor_PressureTempLevel& s) { return s.SetPressureOffset(value); });
}

// SaveLevelConfiguration, ReadHeldLevelConfiguration and FillLogHeaderInfo call these settings
// from inside their own Checked operation, so Checked is entered a second time on the same thread.
// A change to its locking must keep that possible.
uint32_t CMVeskServices::GetLevelReference(float& value)
{
    return WithLevelInterface([&](ISensor_PressureTempLevel& s) { return s.GetLevelReference(value); });
}

uint32_t CMVeskServices::SetLevelReference(float value)
{
    return WithLevelInterface([&](ISensor_PressureTempLevel& s) { return s.SetLevelReference(value); });
}

uint32_t CMVeskServices::GetPressureReference(float& value)
{
    return WithLevelInterface([&](ISensor_PressureTempLevel& s) { return s.GetPressureReference(value); });
}

uint32_t CMVeskServices::SetPressureReference(float value)
{
    return WithLevelInterface([&](ISensor_PressureTempLevel& s) { return s.SetPressureReference(value); });
}

// The raw mode is reduced to one of three known modes before the caller sees it, and mode is left
// alone when the read fails.
uint32_t CMVeskServices::GetLevelMeasurementMode(uint16_t& mode)
{
    return WithLevelInterface([&](ISensor_PressureTempLevel& s) {
        uint32_t value = 0;
        uint32_t result = s.GetLevelMode(value);
        if (result == 0) {
            mode = NormalizeLevelMode(value);
        }
        return result;
    });
}

// Takes a measurement mode and converts it to a parameter id for the sensor, so callers must not
// pass an id. A failure does not prove that nothing was written, which is why
// SaveLevelConfiguration then asks LevelModeWritten.
uint32_t CMVeskServices::SetLevelMeasurementMode(uint16_t mode)
{
    // The sensor logs the level parameter of the mode: a gauge height is an elevation, a surface
    // water depth a depth.
    return WithLevelInterface(
        [&](ISensor_PressureTempLevel& s) { return s.SetLevelMode(LevelModeToParameterId(mode)); });
}

// Asks the sensor object whether the mode was written, for use after a failed
// SetLevelMeasurementMode. It returns a plain bool, so it takes the lock itself and does not go
// through Checked. No connection or no level sensor counts as not written.
bool CMVeskServices::LevelModeWritten()
{
    std::lock_guard lock(m_lock);
    const std::shared_ptr<ISensor_PressureTempLevel> sensor = IsConnected() ? GetSensorInterface() : nullptr;
    return sensor && sensor->LevelModeWritten();
}

// Only the first device family has a factor to read. Any other gives kServiceInvalidDeviceType, as
// does a missing level sensor, where the plain specific gravity calls would give kFailure.
uint32_t CMVeskServices::GetDynamicSpecificGravityFactor(float& factor)
{
    return Checked([&] {
        const std::shared_ptr<ISensor_PressureTempLevel> sensor = m_ovrin ? GetSensorInterface() : nullptr;
        return sensor ? sensor->GetDynamicSGFactor(factor) : kServiceInvalidDeviceType;
    });
}

// How the factor is set depends on the family: one takes the value through its level sensor,
// another is switched on by a register write in which factor plays no part. Any other device is
// refused before anything is sent.
uint32_t CMVeskServices::SetDynamicSpecificGravityFactor(float factor)
{
    return Checked([&] {
        if (m_ovrin) {
            const std::shared_ptr<ISensor_PressureTempLevel> sensor = GetSensorInterface();
            return sensor ? sensor->SetDynamicSGFactor(factor) : kServiceInvalidDeviceType;
        }
        if (m_gravlock) {
            // The multi-sensor sonde computes its factor itself; it is only switched on.
            return m_channel->WriteUShortAt(m_gravlock->GetDeviceAddress(), kGravlockDynamicSgRegister, 1,
                                            kGravlockWriteTimeoutMs, kGravlockWriteRetries);
        }
        return kServiceInvalidDeviceType;
    });
}
