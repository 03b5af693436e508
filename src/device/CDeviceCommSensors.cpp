// The device's sensors by port: the sensor cache's connections, the per-sensor operations forwarded to
// them, the sensor view of the family and the instrument's measurement cache time-out.

#include "device/CDeviceComm.h"

#include "device/CDeviceCommInternal.h"
#include "device/CSensorConnection.h"
#include "device/Catalogue.h"
#include "device/DeviceModels.h"
#include "modbus/ModbusCommSettings.h"
#include "modbus/ModbusResultCodes.h"
#include "device/SensorNotes.h"
#include "device/SensorResultCodes.h"
#include "foundation/Paths.h"

#include <new>

namespace TWSystem {

namespace {

// Ports map to bits of a 32-bit mask, so this limit also keeps the shift 1u << k within the width
// of the mask; with a larger value the loops in this file would shift too far.
constexpr uint32_t kMaxPorts = 32;

// Port numbers are one-based towards callers: 1 and 32 pass, 0 and 33 are refused. The refusal of
// 0 is what allows port - 1 to be used as an array index later on.
bool IsPort(uint32_t port)
{
    return port >= 1 && port <= kMaxPorts;
}


} // namespace

// Sensor cache -----------------------------------------------------------------------------------------

void CDeviceComm::AttachSensorConnections()
{
    // The cache must already exist here, since the pointer is dereferenced without a test. Port
    // data and the connected mask have to be filled in beforehand too, because the loop below
    // works from them.
    CSensorCache& cache = *m_sensorCache;
    uint32_t last = 0;
    bool complete = true;
    // Three limits apply together: the port count the cache states, the entries actually held in
    // its array, and the width of the mask. A stated count larger than the array therefore can't
    // lead to a read past its end.
    for (uint32_t k = 0; k < cache.portCount && k < cache.ports.GetCount() && k < kMaxPorts; ++k) {
        // Bit k stands for ports[k], which callers know as port k + 1. With a mask of 0x5, entries
        // 0 and 2 get a connection and entry 1 is skipped.
        if ((cache.connectedPortsMask & (1u << k)) == 0) {
            continue;
        }
        std::shared_ptr<CSensorConnection> connection;
        try {
            connection = std::make_shared<CSensorConnection>();
        } catch (const std::bad_alloc&) {
            // Running out of memory ends the loop, but connections added so far stay in the cache
            // and remain usable.
            complete = false;
            break;
        }
        // The new connection gets the port's data along with this object's lifeline, channel and
        // trace, so it works over the same channel as the device itself.
        last = connection->Attach(cache.ports[k], m_lifeline, m_channel, m_trace);
        if (last != 0) {
            Trace(1) << u" - failed to attach device to sensor at connection#: " << k << u" hr: " << kTraceHex
                     << last << kTraceEnd;
            // One port that can't be attached doesn't stop the others. The connection is dropped
            // here without entering the list, so lookups by port won't find it.
            continue;
        }
        cache.connections.Add(connection);
    }
    Trace(1) << (complete && last == 0 ? u" Sensor cache initialized"
                                       : u" Sensor cache initialization failed")
             << kTraceEnd;
}

// Connections are handed m_trace when they are attached, so those that already exist have to be
// given it again after it changes. With no built cache there is nothing to update; connections
// attached later receive the current trace in AttachSensorConnections.
void CDeviceComm::CopyTraceToSensorConnections()
{
    if (!m_sensorCache || !m_sensorCache->built) {
        return;
    }
    for (const std::shared_ptr<CSensorConnection>& connection : m_sensorCache->connections) {
        if (CSensorConnection::IsValid(connection.get())) {
            connection->SetTrace(m_trace);
        }
    }
}

// Turns a port number into its connection, building the cache on first use. The result is a bare
// pointer to an object owned by the cache's list, so a caller has to finish with it before the
// cache can be rebuilt. The callers here do so by making the lookup and the use inside one Guarded
// call of their own, which means Guarded must tolerate being entered again on the same thread.
uint32_t CDeviceComm::FindSensorConnection(uint32_t port, CSensorConnection*& connection)
{
    // Cleared before anything can fail, so that no error path leaves an old pointer with the
    // caller.
    connection = nullptr;
    return Guarded(true, [&]() -> uint32_t {
        if (!IsPort(port)) {
            return kDevInvalidSensorPort;
        }
        // A cache object may exist without being built, hence both tests. After a successful build
        // the pointer is used without another check, so BuildSensorCache has to leave a cache in
        // place when it returns 0.
        if (!m_sensorCache || !m_sensorCache->built) {
            if (const uint32_t result = BuildSensorCache(); result != 0) {
                return result;
            }
        }
        // The list has no entries for skipped ports, so its index is not the port number. If ports
        // 1 and 3 are attached, port 3 sits at index 1; the search therefore compares connection
        // numbers.
        for (const std::shared_ptr<CSensorConnection>& candidate : m_sensorCache->connections) {
            if (CSensorConnection::IsValid(candidate.get()) && candidate->GetConnectionNumber() == port) {
                connection = candidate.get();
                return 0;
            }
        }
        // A port within 1 to 32 but without a valid connection gives the same code as a number out
        // of range, so callers can't tell the two apart by the result.
        return kDevInvalidSensorPort;
    });
}

// Common path of the forwarding methods: find the connection, then run the given call on it, both
// within a single Guarded section so that the pointer stays good for the whole operation. A lookup
// error is returned as it is and the call is not made; otherwise the call's own result is passed
// back.
template <typename F> uint32_t CDeviceComm::WithSensor(uint32_t port, F&& call)
{
    return Guarded(true, [&]() -> uint32_t {
        CSensorConnection* connection = nullptr;
        if (const uint32_t result = FindSensorConnection(port, connection); result != 0) {
            return result;
        }
        // The lookup's lambda returns 0 only after setting the pointer, so this is a second
        // barrier ahead of the dereference.
        if (!connection) {
            return kDevInvalidIndex;
        }
        return call(*connection);
    });
}

uint32_t CDeviceComm::GetSensorPortInfo(uint32_t port, TWSensorPortInfo_s& info)
{
    // Under the lock like every other sensor operation: the cache may be rebuilt by another thread.
    return Guarded(true, [&]() -> uint32_t {
        if (!IsPort(port)) {
            return kDevInvalidSensorPort;
        }
        if (!m_sensorCache || !m_sensorCache->built) {
            if (const uint32_t result = BuildSensorCache(); result != 0) {
                return result;
            }
        }
        // IsPort tests just the general limit, while this tests what the device has. With 8
        // entries, port 9 passes the first test and is stopped here.
        if (port > m_sensorCache->ports.GetCount()) {
            return kDevInvalidSensorPort;
        }
        // The connected mask is not consulted, so a port without a sensor also yields its cached
        // entry. On an error, info keeps what the caller had in it.
        info = m_sensorCache->ports[port - 1];
        return 0;
    });
}

uint32_t CDeviceComm::GetSensorCount(uint16_t& count)
{
    count = 0;
    return Guarded(true, [&]() -> uint32_t {
        if (!m_sensorCache || !m_sensorCache->built) {
            if (const uint32_t result = BuildSensorCache(); result != 0) {
                return result;
            }
        }
        // Counts attached connections, not ports: a port whose attach failed is marked in the mask
        // but is missing from this number.
        count = static_cast<uint16_t>(m_sensorCache->connections.GetCount());
        return 0;
    });
}

// Gives the mask held in the cache, with bit 0 for port 1. Once the cache is built, a call doesn't
// query the device here, so the mask is as old as the cache.
uint32_t CDeviceComm::GetSensorConnectionStatus(uint32_t& mask)
{
    mask = 0;
    return Guarded(true, [&]() -> uint32_t {
        if (!m_sensorCache || !m_sensorCache->built) {
            if (const uint32_t result = BuildSensorCache(); result != 0) {
                return result;
            }
        }
        mask = m_sensorCache->connectedPortsMask;
        Trace(3) << u" - read sensor connection status: " << kTraceHex << mask << kTraceEnd;
        return 0;
    });
}

// Expands the connection mask into one-based port numbers in ascending order: 0x5 gives 1 and 3.
// Because it works from the mask and not from the connection list, it can name a port whose attach
// failed and which FindSensorConnection then refuses.
uint32_t CDeviceComm::GetActiveSensorPorts(CDynArray<uint16_t>& ports)
{
    // Emptied before the guarded part, so a failure leaves an empty list and not the ports of an
    // earlier call.
    ports.RemoveAll();
    return Guarded(true, [&]() -> uint32_t {
        uint32_t mask = 0;
        if (const uint32_t result = GetSensorConnectionStatus(mask); result != 0) {
            return result;
        }
        for (uint32_t bit = 0; bit < kMaxPorts; ++bit) {
            if (mask & (1u << bit)) {
                ports.Add(static_cast<uint16_t>(bit + 1));
            }
        }
        Trace(3) << u" - read active sensor ports: " << ports.GetCount() << kTraceEnd;
        return 0;
    });
}

// Forwarding -------------------------------------------------------------------------------------------

uint32_t CDeviceComm::GetSensorId(uint32_t port, uint16_t& sensorTypeId)
{
    // Zeroed first because a failed lookup never reaches the lambda that would fill it in.
    sensorTypeId = 0;
    return WithSensor(port, [&](CSensorConnection& c) { return c.GetSensorId(sensorTypeId); });
}

uint32_t CDeviceComm::GetSensorSerialNumber(uint32_t port, uint32_t& serialNumber)
{
    // The output is not reset here, so after a failed lookup it still holds the caller's value;
    // the result has to be tested before it is used. The same goes for the date, time and alarm
    // getters below.
    return WithSensor(port, [&](CSensorConnection& c) { return c.GetSerialNumber(serialNumber); });
}

uint32_t CDeviceComm::RefreshSensorHeader(uint32_t port)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.ReadSensorHeader(); });
}

uint32_t CDeviceComm::RefreshSensorParameter(uint32_t port, uint16_t parameter)
{
    // The parameter number is passed on without a range check at this level; only the port is
    // checked before the connection is called.
    return WithSensor(port, [&](CSensorConnection& c) { return c.ReadParameterBlock(parameter); });
}

uint32_t CDeviceComm::EnableSensorCalContinuous(uint32_t port)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.EnableCalContinuous(); });
}

uint32_t CDeviceComm::SensorCalModeOn(uint32_t port)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.CalModeOn(); });
}

uint32_t CDeviceComm::SensorCalModeOff(uint32_t port)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.CalModeOff(); });
}

uint32_t CDeviceComm::UpdateSensorCalibration(uint32_t port)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.UpdateCalibration(); });
}

uint32_t CDeviceComm::RestoreSensorCalDefaults(uint32_t port)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.RestoreCalDefaults(); });
}

uint32_t CDeviceComm::RestoreSensorFactoryDefaults(uint32_t port)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.RestoreFactoryDefaults(); });
}

uint32_t CDeviceComm::GetSensorLastFactoryCalDate(uint32_t port, CDeviceTime& date)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.GetLastFactoryCalDate(date); });
}

uint32_t CDeviceComm::GetSensorNextFactoryCalDate(uint32_t port, CDeviceTime& date)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.GetNextFactoryCalDate(date); });
}

uint32_t CDeviceComm::GetSensorLastUserCalDate(uint32_t port, CDeviceTime& date)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.GetLastUserCalDate(date); });
}

uint32_t CDeviceComm::GetSensorNextUserCalDate(uint32_t port, CDeviceTime& date)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.GetNextUserCalDate(date); });
}

uint32_t CDeviceComm::GetSensorWarmupTime(uint32_t port, uint16_t& ms)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.GetWarmupTime(ms); });
}

uint32_t CDeviceComm::GetSensorFastestSampleRate(uint32_t port, uint16_t& ms)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.GetFastestSampleRate(ms); });
}

uint32_t CDeviceComm::GetSensorAlarmParameter(uint32_t port, uint16_t& parameter)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.GetAlarmParameter(parameter); });
}

uint32_t CDeviceComm::SetSensorAlarmParameter(uint32_t port, uint16_t parameter)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.SetAlarmParameter(parameter); });
}

uint32_t CDeviceComm::SetSensorAlarmConfig(uint32_t port, const SensorAlarmConfig_s& config)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.SetAlarmConfig(config); });
}

uint32_t CDeviceComm::GetSensorAlarmConfig(uint32_t port, SensorAlarmConfig_s& config)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.GetAlarmConfig(config); });
}

uint32_t CDeviceComm::GetSensorParameterCount(uint32_t port, uint16_t& count)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.GetParameterCount(count); });
}

// Two different numbers are involved: parameter selects an entry of the sensor, while parameterId
// is the identifier reported for it. GetSupportedUnits needs the latter to find the matching
// units.
uint32_t CDeviceComm::GetSensorParameterId(uint32_t port, uint16_t parameter, uint16_t& parameterId)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.GetParameterId(parameter, parameterId); });
}

uint32_t CDeviceComm::GetParameterUnits(uint32_t port, uint16_t parameter, uint16_t& unitId)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.GetUnits(parameter, unitId); });
}

uint32_t CDeviceComm::SetParameterUnits(uint32_t port, uint16_t parameter, uint16_t unitId)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.SetUnits(parameter, unitId); });
}

uint32_t CDeviceComm::GetParameterSentinelValue(uint32_t port, uint16_t parameter, float& sentinel)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.GetSentinelValue(parameter, sentinel); });
}

uint32_t CDeviceComm::SetParameterSentinelValue(uint32_t port, uint16_t parameter, float sentinel)
{
    return WithSensor(port, [&](CSensorConnection& c) { return c.SetSentinelValue(parameter, sentinel); });
}

uint32_t CDeviceComm::ReadSensorUShort(uint32_t port, uint16_t offset, uint16_t& value)
{
    // The traces sit inside the lambda, so they appear only once a connection has been found; a
    // refused port returns its code without a line from here.
    return WithSensor(port, [&](CSensorConnection& c) {
        Trace(3) << u" - reading sensor: " << port << u" USHORT at offset: " << offset << kTraceEnd;
        const uint32_t result = c.ReadUShortAtOffset(offset, value);
        if (result != 0) {
            Trace(1) << u" - failed to get USHORT value, EC: " << kTraceHex << result << kTraceEnd;
        }
        return result;
    });
}

uint32_t CDeviceComm::WriteSensorUShort(uint32_t port, uint16_t offset, uint16_t value)
{
    return WithSensor(port, [&](CSensorConnection& c) {
        // Writes are announced at trace level 1 and reads at level 3, so a change to the sensor
        // shows up even where the less important read messages are filtered out.
        Trace(1) << u" - writing sensor: " << port << u" USHORT at offset: " << offset << kTraceEnd;
        const uint32_t result = c.WriteUShortAtOffset(offset, value);
        if (result != 0) {
            Trace(1) << u" - failed to set USHORT value, EC: " << kTraceHex << result << kTraceEnd;
        }
        return result;
    });
}

uint32_t CDeviceComm::ReadSensorFloat(uint32_t port, uint16_t offset, float& value)
{
    return WithSensor(port, [&](CSensorConnection& c) {
        Trace(3) << u" - reading sensor: " << port << u" FLOAT at offset: " << offset << kTraceEnd;
        const uint32_t result = c.ReadFloatAtOffset(offset, value);
        if (result != 0) {
            Trace(1) << u" - failed to get FLOAT value, EC: " << kTraceHex << result << kTraceEnd;
        }
        return result;
    });
}

uint32_t CDeviceComm::WriteSensorFloat(uint32_t port, uint16_t offset, float value)
{
    return WithSensor(port, [&](CSensorConnection& c) {
        Trace(1) << u" - writing sensor: " << port << u" FLOAT at offset: " << offset << kTraceEnd;
        const uint32_t result = c.WriteFloatAtOffset(offset, value);
        if (result != 0) {
            Trace(1) << u" - failed to set FLOAT value, EC: " << kTraceHex << result << kTraceEnd;
        }
        return result;
    });
}

// Follows the same steps as WithSensor but written out, since here a failed lookup is traced as
// well as a failed reading. The useCached flag goes unchanged to the connection's GetValue.
uint32_t CDeviceComm::ReadSensorValue(uint32_t port, uint16_t parameter, float& value, uint16_t& quality,
                                      uint16_t& unitId, bool useCached)
{
    // Preset before the lookup, so if the port can't be resolved the caller sees this quality,
    // while value and unitId stay as they were passed in.
    quality = 0x100;
    Trace(3) << u" - reading sensor: " << port << u" Parameter: " << parameter << kTraceEnd;
    return Guarded(true, [&]() -> uint32_t {
        CSensorConnection* connection = nullptr;
        if (const uint32_t result = FindSensorConnection(port, connection); result != 0) {
            Trace(1) << u" - failed to get sensor reading, EC: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        if (!connection) {
            Trace(1) << u" Unable to find sensor at specified connection" << kTraceEnd;
            return kDevInvalidIndex;
        }
        const uint32_t result = connection->GetValue(parameter, value, quality, unitId, useCached);
        if (result != 0) {
            Trace(1) << u" - failed to get sensor reading, EC: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(3) << u" - success, Value: " << value << u" Qual:" << GetSensorStatusName(quality)
                 << u" UnitId: " << GetUnitAbbreviation(unitId) << kTraceEnd;
        return 0;
    });
}

// Translates the sensor's 16-bit mask of units into unit identifiers. The list is filled only
// after both queries have succeeded, so an error leaves it empty.
uint32_t CDeviceComm::GetSupportedUnits(uint32_t port, uint16_t parameter, CDynArray<uint16_t>& units)
{
    units.RemoveAll();
    return WithSensor(port, [&](CSensorConnection& c) -> uint32_t {
        uint16_t mask = 0;
        uint16_t parameterId = 0;
        uint32_t result = c.GetSupportedUnitsMask(parameter, mask);
        // The second query is made only if the first succeeded, so the code returned belongs to
        // the first step that failed.
        if (result == 0) {
            result = c.GetParameterId(parameter, parameterId);
        }
        if (result != 0) {
            return result;
        }
        // Unit identifiers of a parameter run on from a first one, and each mask bit is an offset
        // from it. If the first were 10, a mask of 0x5 would give units 10 and 12.
        const uint16_t first = GetParameterFirstUnitId(parameterId);
        for (uint16_t bit = 0; bit < 16; ++bit) {
            if (mask & (1u << bit)) {
                units.Add(static_cast<uint16_t>(first + bit));
            }
        }
        return 0;
    });
}

// The choice depends on the device model alone; port and kind play no part. Callers must test the
// pointer as well as the result, because one branch returns 0 with sensor still null.
uint32_t CDeviceComm::GetSensorInterface(uint32_t /*port*/, uint32_t /*kind*/, ISensor_Interface*& sensor)
{
    sensor = nullptr;
    return Guarded(true, [&]() -> uint32_t {
        const uint16_t type = m_record.deviceTypeId;
        // Tested first, so a model carrying both traits gets the family view.
        if (HasDeviceModelTrait(type, kModelFamilySensorView)) {
            sensor = GetOwnSensorInterface();
            return 0;
        }
        // The multi-sensor sonde hands out its sensors by port itself.
        if (HasDeviceModelTrait(type, kModelMultiSensorSonde)) {
            return 0;
        }
        return kDevSensorTypeUnknown;
    });
}

// Measurement cache time-out ---------------------------------------------------------------------------

uint32_t CDeviceComm::GetMeasurementCacheTimeout(uint16_t& ms)
{
    // Doesn't use Guarded but follows its own sequence: object check, lock, channel, register. The
    // object check comes before the lock because m_lock is itself a member of the object being
    // checked.
    ms = 0;
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        // Taken inside the try block, so an exception from locking is also turned into a result
        // code and doesn't reach the caller.
        std::lock_guard guard(m_lock);
        if (!m_channel) {
            return kMbNoConnection;
        }
        const uint16_t reg = Reg(RegisterEntry::MeasurementCacheTimeout);
        // Register 0 means that there is no such register for this device, so nothing is sent and
        // the caller learns that the setting is not supported.
        if (reg == 0) {
            return kDevNotSupported;
        }
        Trace(3) << u" - reading parameter measurement cache TO" << kTraceEnd;
        const uint32_t result = Channel().ReadUShort(m_address, reg, ms, GetReadRegisterTO(), m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read measurement cache TO, EC: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(3) << u" - success, Parameter measurement cache TO(ms): " << ms << kTraceEnd;
        return 0;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

// Writes the time-out to the instrument and, if a log is being recorded, adds a note of the change
// to it. The lock is held throughout, so the write and its note stay together.
uint32_t CDeviceComm::SetMeasurementCacheTimeout(uint16_t ms)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        std::lock_guard guard(m_lock);
        if (!m_channel) {
            return kMbNoConnection;
        }
        const uint16_t reg = Reg(RegisterEntry::MeasurementCacheTimeout);
        if (reg == 0) {
            return kDevNotSupported;
        }
        Trace(1) << u" - setting measurement cache TO (ms): " << ms << kTraceEnd;
        const uint32_t result =
            WriteUShort(m_channel.get(), m_address, reg, ms, GetWriteRegisterTO(), m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to set measurement cache TO, EC: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(1) << u" - success" << kTraceEnd;
        // Reached only after a successful write, so the log doesn't record a change that the
        // device refused.
        if (IsLoggingActive(true)) {
            CByteBuffer note;
            // The note is secondary: if its body can't be built it is left out and the method
            // still returns 0. An exception raised here does reach the catch below, however, so
            // kDevUnexpectedException doesn't prove that the register was left unchanged.
            if (BuildMeasCacheTimeoutNoteBody(m_record.serialNumber, ms, GetUserNameString(), note)) {
                WriteNoteToActiveLog(note);
            }
        }
        return 0;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

} // namespace TWSystem
