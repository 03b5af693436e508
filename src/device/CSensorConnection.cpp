/*
 * Talks to one sensor of an instrument through its registers and caches the sensor's header and
 * parameter readings. After Attach, register work runs inside Locked, which checks the object,
 * takes the lock shared through the lifeline and turns exceptions into a result code. Getters
 * fetch the header or the readings on first use; writers go to the instrument first and then
 * correct the cache, mark it stale or read it again. Methods ending in Locked and the Ensure
 * helpers take no lock and rely on a caller that holds it. Detach ends the use of the object,
 * since Attach refuses it afterwards.
 */
#include "device/CSensorConnection.h"

#include "device/CDeviceComm.h"
#include "device/CFileCmdSeq.h"
#include "modbus/CModbusComm.h"
#include "device/CSdi12ConfigFile.h"
#include "device/Catalogue.h"
#include "device/DeviceResultCodes.h"
#include "modbus/ModbusCommSettings.h"
#include "modbus/ModbusResultCodes.h"
#include "device/SensorResultCodes.h"
#include "foundation/CByteReader.h"
#include "foundation/CalendarTime.h"
#include "foundation/ResultCodes.h"

#include <algorithm>
#include <limits>

namespace TWSystem {

namespace {

// A register holds two bytes, so 37 header registers arrive as 74 bytes and the 8 registers of a
// block as 16. These figures must agree with the field lists of the two Build functions; if only
// one side changes, the size checks refuse the answers.
constexpr uint16_t kHeaderRegisters = 37;
constexpr uint32_t kHeaderBytes = 74;
constexpr uint32_t kBlockBytes = 16;
constexpr uint16_t kBlockRegisters = 8;
// The last register that a parameter block may occupy; it limits the parameter count a header can
// claim.
constexpr uint32_t kLastHoldingRegister = 49999;
// Given to GetMaxPacketSize as the value before the call; the block read uses what that call
// leaves in the variable.
constexpr uint16_t kStartingPacketSize = 1024;
// The LL suffix is needed: 365 days are 31,536,000,000 ms, more than a 32-bit integer holds.
constexpr int64_t kFactoryCalPeriodMs = 365LL * 24 * 60 * 60 * 1000;

// Header offsets.
constexpr uint16_t kLastUserCalOffset = 10;
// Offsets count registers from Base(). A date takes three and a float two, hence the steps from 10
// to 13 and from 21 to 23. The high limits list the set point before its reset, the low limits the
// reset before its set point.
constexpr uint16_t kNextUserCalOffset = 13;
constexpr uint16_t kAlarmParameterOffset = 19;
constexpr uint16_t kAlarmEnableOffset = 20;
constexpr uint16_t kHighAlarmSetOffset = 21;
constexpr uint16_t kHighAlarmResetOffset = 23;
constexpr uint16_t kHighWarnSetOffset = 25;
constexpr uint16_t kHighWarnResetOffset = 27;
constexpr uint16_t kLowWarnResetOffset = 29;
constexpr uint16_t kLowWarnSetOffset = 31;
constexpr uint16_t kLowAlarmResetOffset = 33;
constexpr uint16_t kLowAlarmSetOffset = 35;

// Parameter block offsets.
constexpr uint16_t kUnitOffset = 3;
// Counted from BlockRegister(parameter), not from Base().
constexpr uint16_t kSentinelOffset = 5;

// lowest() is the most negative float, whereas min() would be a tiny positive one. As a high reset
// it lies at or below any finite set point; the maximum does the same for the low resets from the
// other side.
constexpr float kLowestSensorFloat = std::numeric_limits<float>::lowest();
constexpr float kHighestSensorFloat = std::numeric_limits<float>::max();

// Converts the ranges to the field type that the block read takes. The order must stay, because
// the answer is decoded strictly in sequence.
CDynArray<RegisterField_s> ToFields(const CDynArray<RegisterRange_s>& ranges)
{
    CDynArray<RegisterField_s> fields;
    for (const RegisterRange_s& range : ranges) {
        fields.Add(RegisterField_s{range.reg, range.count});
    }
    return fields;
}

// The alarm registers in the order of their header fields, 19 (parameter) to 36.
uint32_t DecodeAlarmFields(CByteReader& reader, SensorAlarmConfig_s& alarms)
{
    // Starts at the enable bits, offset 20; the alarm parameter at 19 has to be consumed by the
    // caller. The chain stops at the first read that fails and leaves its code in result, so
    // values after that point keep what they held before.
    uint32_t result = 0;
    static_cast<void>((result = reader.ReadUInt16(alarms.enableBits)) == 0 &&
                      (result = reader.ReadFloat(alarms.highAlarmSet)) == 0 &&
                      (result = reader.ReadFloat(alarms.highAlarmReset)) == 0 &&
                      (result = reader.ReadFloat(alarms.highWarnSet)) == 0 &&
                      (result = reader.ReadFloat(alarms.highWarnReset)) == 0 &&
                      (result = reader.ReadFloat(alarms.lowWarnReset)) == 0 &&
                      (result = reader.ReadFloat(alarms.lowWarnSet)) == 0 &&
                      (result = reader.ReadFloat(alarms.lowAlarmReset)) == 0 &&
                      (result = reader.ReadFloat(alarms.lowAlarmSet)) == 0);
    return result;
}

} // namespace

CSensorConnection::CSensorConnection() = default;

CSensorConnection::~CSensorConnection()
{
    // An object that was already detached has lost its tag and is left alone, so the clean-up runs
    // once.
    if (IsValid(this)) {
        Detach();
    }
}

// Static and tolerant of null, so a pointer can be tested before a method is called on it. The tag
// is loaded atomically because this test also runs before the lock is held.
bool CSensorConnection::IsValid(const CSensorConnection* connection)
{
    return connection && connection->m_tag.load() == kSensorConnectionTag;
}

// The common frame of the register calls: it validates the object, locks, checks the connection if
// needDevice is set, runs the body and returns its code. The body must not call a public method
// that comes through here again; it uses the variants ending in Locked instead.
template <typename F> uint32_t CSensorConnection::Locked(bool needDevice, F&& body)
{
    if (!IsValid(this)) {
        return kSensorInvalidObject;
    }
    try {
        // The guard starts empty, so an object that was never attached runs on without a lock;
        // with needDevice it then ends at the connection check.
        Lock guard;
        if (m_lifeline) {
            guard = Lock(m_lifeline->lock);
        }
        // Checked a second time because another thread may have detached the object while this one
        // waited for the lock.
        if (!IsValid(this)) {
            return kSensorInvalidObject;
        }
        if (needDevice && (!Device() || !m_channel)) {
            return kMbNoConnection;
        }
        return body();
    } catch (...) {
        return kDevUnexpectedException;
    }
}

// Returns one header field chosen by a pointer to member, reading the header first if none is
// cached. The output is written only on success, so a caller's variable survives a failure.
template <typename T> uint32_t CSensorConnection::ReadHeaderField(T& out, T SensorHeaderCache::*field)
{
    return Locked(true, [&]() -> uint32_t {
        const uint32_t result = EnsureHeader();
        if (result == 0) {
            out = m_header.*field;
        }
        return result;
    });
}

// The same for one field of a reading. Parameters count from 1 and the list from 0, so parameter 3
// is found at index 2; EnsureParameters has proved the range before the access.
template <typename T>
uint32_t CSensorConnection::ReadParameterField(uint16_t parameter, T& out, T SensorReading::*field)
{
    return Locked(true, [&]() -> uint32_t {
        const uint32_t result = EnsureParameters(parameter);
        if (result == 0) {
            out = m_header.readings[parameter - 1u].*field;
        }
        return result;
    });
}

// 255 stands for "not connected" here, which lets trace lines be written without a device or
// channel.
uint16_t CSensorConnection::DeviceAddress() const
{
    return Device() && m_channel ? Device()->GetDeviceAddress() : 255;
}

uint16_t CSensorConnection::Retries() const
{
    return Device() ? Device()->GetRetryCount() : 0;
}

// Begins a trace line with level, address and port and leaves it open; the caller appends its text
// and closes it with kTraceEnd.
CTraceStream& CSensorConnection::Trace(uint32_t level)
{
    m_trace << TraceLevel{level} << u"Device: " << DeviceAddress() << u" Connection: " << m_port;
    return m_trace;
}

// This query and the next two take no lock and send nothing to the instrument, so another thread
// may change the state right after the answer.
bool CSensorConnection::IsHeaderValid() const
{
    return m_headerValid;
}

bool CSensorConnection::AreParametersValid() const
{
    return m_parametersValid.load();
}

bool CSensorConnection::IsFactoryCalExpired() const
{
    return m_factoryCalExpired;
}

// Lifecycle --------------------------------------------------------------------------------------------

uint32_t CSensorConnection::Attach(const TWSensorPortInfo_s& port, std::shared_ptr<DeviceLifeline> lifeline,
                                   std::shared_ptr<CModbusComm> channel, const CTraceStream& trace)
{
    if (!IsValid(this)) {
        return kSensorInvalidObject;
    }
    try {
        // The device pointer is taken out first because the lifeline is moved into the member
        // further down. Everything that can be refused is tested before a member changes, so a
        // rejected Attach leaves the object as it was.
        CDeviceComm* const device = lifeline ? lifeline->device : nullptr;
        if (!device || !channel) {
            return kNullArgument;
        }
        if (port.portNumber < 1 || port.portNumber > 32) {
            return kDevInvalidSensorPort;
        }
        uint16_t typeId = 0;
        // The type is asked once and kept: it later decides about the factory calibration expiry
        // and the block timeout.
        if (const uint32_t result = device->GetDeviceTypeId(typeId); result != 0) {
            return result;
        }
        m_deviceTypeId = typeId;
        m_lifeline = std::move(lifeline);
        m_channel = std::move(channel);
        m_trace = trace;
        m_port = port.portNumber;
        m_portInfo = port;
        // Nothing cached for an earlier port may survive, so flags and header start empty and the
        // first getter reads from the instrument.
        m_headerValid = false;
        m_parametersValid = false;
        m_factoryCalExpired = false;
        m_lastUserCalStale = false;
        m_nextUserCalStale = false;
        m_header.Reset();
        // Must follow the assignments above, since Trace takes the stream, the port and the
        // address from the members.
        Trace(1) << u" - attached to device: " << DeviceAddress() << kTraceEnd;
        return 0;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

// Invalidates the object under the lock, so it waits for a running call to finish. A second Detach
// returns kSensorInvalidObject.
uint32_t CSensorConnection::Detach()
{
    if (!IsValid(this)) {
        return kSensorInvalidObject;
    }
    try {
        Lock guard;
        // The lifeline itself is not released here: the guard still holds the lock that lives in
        // it until the function returns.
        if (m_lifeline) {
            guard = Lock(m_lifeline->lock);
        }
        // Cleared first, so calls that are waiting for the lock find the object invalid when they
        // get it.
        m_tag = 0;
        m_channel.reset();
        m_headerValid = false;
        m_parametersValid = false;
        m_factoryCalExpired = false;
        m_lastUserCalStale = false;
        m_nextUserCalStale = false;
        m_port = 0;
        m_trace = CTraceStream();
        m_header.Reset();
        return 0;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

// Needs no device, so the trace can be changed before attaching. The result code is dropped: on a
// detached object the call has no effect.
void CSensorConnection::SetTrace(const CTraceStream& trace)
{
    Locked(false, [&]() -> uint32_t {
        m_trace = trace;
        return 0;
    });
}

// Reading ----------------------------------------------------------------------------------------------

uint32_t CSensorConnection::ReadSensorHeader()
{
    return Locked(true, [&]() { return ReadSensorHeaderLocked(); });
}

// Reads the header in one block and puts it in the cache only after all checks. The old header and
// its readings are dropped at the start, so after a failure the next getter tries again instead of
// returning old values. The caller must hold the lock and have a device and a channel.
uint32_t CSensorConnection::ReadSensorHeaderLocked()
{
    m_header.Reset();
    m_headerValid = false;
    m_parametersValid = false;
    const uint16_t address = DeviceAddress();

    CDynArray<RegisterRange_s> ranges;
    uint32_t result = BuildSensorHeaderFieldList(ranges, Base());
    if (result != 0) {
        return result;
    }
    uint16_t packetSize = kStartingPacketSize;
    if ((result = Device()->GetMaxPacketSize(packetSize)) != 0) {
        return result;
    }
    CByteBuffer data;
    result = m_channel->ReadRegisterBlock(address, data, GetReadRegisterTO(), Retries(), packetSize,
                                          ToFields(ranges));
    // An answer of another length than asked leaves the header short: the size check below says so.
    if (result != 0 && result != kBufferOverrun) {
        Trace(1) << u" - Failed to read sensor header registers - port: " << m_port << u" - " << kTraceHex
                 << result << kTraceEnd;
        return result;
    }
    if (data.GetLength() != kHeaderBytes) {
        Trace(1) << u" - invalid sensor header size: " << data.GetLength() << kTraceEnd;
        return kDevInvalidSensorHeader;
    }

    // Decoded into a local object, so a read that fails half-way leaves no partial header in the
    // cache. The port's identity comes from the port information given to Attach, the rest from
    // the registers.
    SensorHeaderCache header;
    header.deviceAddress = address;
    header.deviceTypeId = m_portInfo.deviceTypeId;
    header.portNumber = m_portInfo.portNumber;
    header.deviceSerialNumber = m_portInfo.deviceSerialNumber;
    CByteReader reader(data);
    // 32-bit values and floats arrive with the upper 16 bits in the first register.
    reader.SetHighWordFirst(true);
    uint16_t unused = 0;
    // The reads follow the register order and stop at the first failure, whose code stays in
    // result. The word read into unused is register 3; without that read all later values would
    // shift by one register.
    static_cast<void>((result = reader.ReadUInt16(header.sensorTypeId)) == 0 &&
                      (result = reader.ReadUInt32(header.sensorSerialNumber)) == 0 &&
                      (result = reader.ReadUInt16(unused)) == 0 &&
                      (result = reader.ReadDeviceTime(header.lastFactoryCal)) == 0 &&
                      (result = reader.ReadDeviceTime(header.nextFactoryCal)) == 0 &&
                      (result = reader.ReadDeviceTime(header.lastUserCal)) == 0 &&
                      (result = reader.ReadDeviceTime(header.nextUserCal)) == 0 &&
                      (result = reader.ReadUInt16(header.warmupTime)) == 0 &&
                      (result = reader.ReadUInt16(header.fastestSampleRate)) == 0 &&
                      (result = reader.ReadUInt16(header.parameterCount)) == 0 &&
                      (result = reader.ReadUInt16(header.alarmParameter)) == 0 &&
                      (result = DecodeAlarmFields(reader, header.alarms)) == 0);
    if (result != 0) {
        return result;
    }
    // The count sizes every block read: a count whose blocks leave the sensor's register space is not
    // a count.
    const uint32_t lastBlockRegister = static_cast<uint32_t>(Base()) + kHeaderRegisters +
                                       static_cast<uint32_t>(kBlockRegisters) * header.parameterCount - 1;
    // The sum is formed in 32 bits, because in 16 bits a count of 8192 would wrap 8 * 8192 to 0
    // and pass. Example: base 5000 with 8 parameters ends at 5000 + 37 + 64 - 1 = 5100.
    if (header.parameterCount > kMaxSensorParameters || lastBlockRegister > kLastHoldingRegister) {
        Trace(1) << u" - invalid parameter count in sensor header: " << header.parameterCount << kTraceEnd;
        return kDevInvalidSensorHeader;
    }

    m_factoryCalExpired = false;
    // A sensor that holds no factory calibration date at all has no due date either: counting a year
    // from 1970 would show it due in 1971 and overdue on every reading.
    const bool holdsFactoryCalDates = !header.lastFactoryCal.IsZero() || !header.nextFactoryCal.IsZero();
    if (HasFactoryCalExpiry(m_deviceTypeId) && holdsFactoryCalDates) {
        // A missing due date, or one before the last calibration, is replaced by the last
        // calibration plus 365 days. A due date without a last calibration is kept as it is.
        if (header.nextFactoryCal.IsZero() || header.nextFactoryCal < header.lastFactoryCal) {
            header.nextFactoryCal = header.lastFactoryCal.AddMilliseconds(kFactoryCalPeriodMs);
        }
        // Judged against the clock of this computer at the time of the header read; the flag then
        // stays until the next header read.
        m_factoryCalExpired = header.nextFactoryCal < CDeviceTime::Now();
    }
    m_header = std::move(header);
    // The header holds both user calibration dates as the instrument has them now.
    m_lastUserCalStale = false;
    m_nextUserCalStale = false;
    m_headerValid = true;
    Trace(3) << u" - read sensor header, sensor type: " << m_header.sensorTypeId << u" serial: "
             << m_header.sensorSerialNumber << u" parameters: " << m_header.parameterCount
             << (m_factoryCalExpired ? u" factory calibration expired" : u"") << kTraceEnd;
    return 0;
}

// Costs no communication while a valid header is cached. Everything that uses m_header fields from
// the sensor should come through here first.
uint32_t CSensorConnection::EnsureHeader()
{
    return m_headerValid ? 0 : ReadSensorHeaderLocked();
}

// Works out how long the instrument may take to answer a parameter read, in milliseconds. It
// relies on warm-up time and sample rate from the cached header, so the header must have been
// read.
uint32_t CSensorConnection::ParameterBlockTimeout(uint32_t parameters, bool allBlocks)
{
    // One measurement needs the warm-up and one sample: 1500 + 2000 gives 3500 ms. For device
    // types up to 4 a fixed second replaces this.
    uint32_t timeout = static_cast<uint32_t>(m_header.warmupTime) + m_header.fastestSampleRate;
    if (m_deviceTypeId <= 4) {
        timeout = 1000;
    }
    if (allBlocks) {
        // An instrument that keeps no measurement cache measures every parameter for the read.
        uint16_t mapVersion = 0;
        uint16_t cacheTimeout = 0;
        // The cache timeout is asked only from register map version 3 on. If either query fails,
        // the estimate above stays in force and the read goes ahead.
        if (Device()->GetRegisterMapVersion(mapVersion) == 0 && mapVersion >= 3 &&
            Device()->GetMeasurementCacheTimeout(cacheTimeout) == 0 && cacheTimeout == 0) {
            // One warm-up, then a sample for each parameter: 3 * 2000 + 1500 gives 7500 ms. This
            // also replaces the fixed second of the lower device types.
            timeout = parameters * m_header.fastestSampleRate + m_header.warmupTime;
        }
    }
    // The ordinary register timeout is the lower limit, so a sensor that reports zero times still
    // gets a usable wait.
    return std::max(timeout, GetReadRegisterTO());
}

uint32_t CSensorConnection::ReadParameterBlock(uint16_t parameter)
{
    return Locked(true, [&]() { return ReadParameterBlockLocked(parameter); });
}

// Reads one parameter and replaces its entry in the cached list, leaving the others alone. It does
// not fetch the header itself: the range check and the identity fields of the reading use what is
// cached, so callers load the header first.
uint32_t CSensorConnection::ReadParameterBlockLocked(uint16_t parameter)
{
    if (parameter < 1 || parameter > m_header.parameterCount) {
        return kDevInvalidParameterNumber;
    }
    const uint16_t block = BlockRegister(parameter);
    CDynArray<SensorReading>& readings = m_header.readings;
    // The old reading is invalidated before the request, so a failure in a later step cannot leave
    // an outdated value that looks current. The list may be shorter than the parameter number,
    // hence the length test before the access.
    if (parameter <= readings.GetCount() && readings[parameter - 1u].parameterNumber == parameter) {
        readings[parameter - 1u].Invalidate();
    }
    CDynArray<RegisterRange_s> ranges;
    uint32_t result = BuildParameterBlockFieldList(ranges, block);
    if (result != 0) {
        return result;
    }
    uint16_t packetSize = kStartingPacketSize;
    if ((result = Device()->GetMaxPacketSize(packetSize)) != 0) {
        return result;
    }
    const uint32_t timeout = ParameterBlockTimeout(1, false);
    const uint16_t address = DeviceAddress();
    CByteBuffer data;
    result = m_channel->ReadRegisterBlock(address, data, timeout, Retries(), packetSize, ToFields(ranges));
    if (result != 0 && result != kBufferOverrun) {
        Trace(1) << u" - Failed to read parameter blk for sensor - connection: " << m_port << u" Parameter: "
                 << parameter << u" - " << kTraceHex << result << kTraceEnd;
        return result;
    }
    // Taken after the answer has arrived, so the time stamp does not include the wait for the
    // measurement.
    const SYSTEMTIME now = GetSystemTimeNow();
    if (data.GetLength() != kBlockBytes) {
        return kDevInvalidSensorBlock;
    }
    CByteReader reader(data);
    reader.SetHighWordFirst(true);
    SensorReading reading;
    if ((result = DecodeParameterBlock(parameter, reader, reading)) != 0) {
        return result;
    }
    reading.deviceAddress = address;
    reading.timeStamp = now;
    reading.result = 0;
    // The list is filled up so that parameter n sits at index n - 1. Reading parameter 3 into an
    // empty list adds three entries; the first two remain without a reading, and the third is
    // replaced below.
    while (readings.GetCount() < parameter) {
        readings.Add(SensorReading());
    }
    readings[parameter - 1u] = reading;
    return 0;
}

uint32_t CSensorConnection::ReadAllParameterBlocks()
{
    return Locked(true, [&]() { return ReadAllParameterBlocksLocked(); });
}

// Reads all blocks in one request and rebuilds the list from nothing. m_parametersValid becomes
// true only at the end, so after any failure the next parameter getter repeats the whole read.
uint32_t CSensorConnection::ReadAllParameterBlocksLocked()
{
    m_parametersValid = false;
    m_header.readings.RemoveAll();
    // Needed before the count is used, since the count determines the request, the timeout and the
    // expected size.
    uint32_t result = EnsureHeader();
    if (result != 0) {
        return result;
    }
    const uint16_t count = m_header.parameterCount;
    CDynArray<RegisterField_s> fields;
    for (uint16_t k = 1; k <= count; ++k) {
        CDynArray<RegisterRange_s> ranges;
        if ((result = BuildParameterBlockFieldList(ranges, BlockRegister(k))) != 0) {
            return result;
        }
        // The fields of all blocks go into a single list in parameter order, which lets the loop
        // below decode the answer with one reader.
        fields.Append(ToFields(ranges));
    }
    uint16_t packetSize = kStartingPacketSize;
    if ((result = Device()->GetMaxPacketSize(packetSize)) != 0) {
        return result;
    }
    const uint32_t timeout = ParameterBlockTimeout(count, true);
    const uint16_t address = DeviceAddress();
    CByteBuffer data;
    result = m_channel->ReadRegisterBlock(address, data, timeout, Retries(), packetSize, fields);
    if (result != 0 && result != kBufferOverrun) {
        Trace(1) << u" - Failed to read complete parameter blk for sensor - connection: " << m_port << u" - "
                 << kTraceHex << result << kTraceEnd;
        return result;
    }
    // One time stamp serves all the readings, since they come from the same answer.
    const SYSTEMTIME now = GetSystemTimeNow();
    // Three parameters must give 48 bytes. Any other length is refused as a whole, because the
    // block borders would no longer be certain.
    if (data.GetLength() != kBlockBytes * count) {
        return kDevInvalidSensorBlock;
    }
    CByteReader reader(data);
    reader.SetHighWordFirst(true);
    for (uint16_t k = 1; k <= count; ++k) {
        SensorReading reading;
        if ((result = DecodeParameterBlock(k, reader, reading)) != 0) {
            // Readings decoded before the failure are thrown away too, so the list does not remain
            // half filled.
            m_header.readings.RemoveAll();
            return result;
        }
        reading.deviceAddress = address;
        reading.timeStamp = now;
        reading.result = 0;
        m_header.readings.Add(reading);
    }
    m_parametersValid = true;
    return 0;
}

// Consumes exactly one block from the reader, so repeated calls step through an answer of several
// blocks. Device and sensor identity are copied from the cached header; address, time stamp and
// result are left to the caller.
uint32_t CSensorConnection::DecodeParameterBlock(uint16_t parameter, CByteReader& reader,
                                                 SensorReading& reading) const
{
    reading = SensorReading();
    reading.deviceTypeId = m_header.deviceTypeId;
    reading.portNumber = m_header.portNumber;
    reading.sensorTypeId = m_header.sensorTypeId;
    reading.deviceSerialNumber = m_header.deviceSerialNumber;
    reading.sensorSerialNumber = m_header.sensorSerialNumber;
    reading.parameterNumber = parameter;
    reading.value = 0.0f;
    uint32_t result = 0;
    static_cast<void>((result = reader.ReadFloat(reading.value)) == 0 &&
                      (result = reader.ReadUInt16(reading.parameterId)) == 0 &&
                      (result = reader.ReadUInt16(reading.unitId)) == 0 &&
                      (result = reader.ReadUInt16(reading.quality)) == 0 &&
                      (result = reader.ReadFloat(reading.sentinelValue)) == 0 &&
                      (result = reader.ReadUInt16(reading.supportedUnits)) == 0);
    if (result != 0) {
        return result;
    }
    // A good reading of a sensor past its factory calibration says so.
    if (m_factoryCalExpired && reading.quality == 0) {
        reading.quality = 2;
    }
    return 0;
}

// Header values ----------------------------------------------------------------------------------------

uint32_t CSensorConnection::GetSensorId(uint16_t& sensorTypeId)
{
    return ReadHeaderField(sensorTypeId, &SensorHeaderCache::sensorTypeId);
}

uint32_t CSensorConnection::GetSerialNumber(uint32_t& serialNumber)
{
    return ReadHeaderField(serialNumber, &SensorHeaderCache::sensorSerialNumber);
}

uint32_t CSensorConnection::GetLastFactoryCalDate(CDeviceTime& date)
{
    return ReadHeaderField(date, &SensorHeaderCache::lastFactoryCal);
}

uint32_t CSensorConnection::GetNextFactoryCalDate(CDeviceTime& date)
{
    return ReadHeaderField(date, &SensorHeaderCache::nextFactoryCal);
}

// Shared by both user calibration dates; the caller passes the stale flag and the cache entry that
// belong together. A date that is not stale is answered from the header without communication.
uint32_t CSensorConnection::ReadUserCalDate(uint16_t offset, bool& stale, CDeviceTime& cached,
                                            CDeviceTime& date, const char16_t* failureText)
{
    uint32_t result = EnsureHeader();
    if (result != 0) {
        return result;
    }
    // Only the one date is read again, not the whole header. The flag is cleared after a
    // successful read, so a failure is tried again on the next call and the old date is not handed
    // out.
    if (stale) {
        CDeviceTime read;
        result = m_channel->ReadDeviceTime(DeviceAddress(), static_cast<uint16_t>(Base() + offset), read,
                                           GetReadRegisterTO(), Retries());
        if (result != 0) {
            Trace(1) << failureText << kTraceHex << result << kTraceEnd;
            return result;
        }
        cached = read;
        stale = false;
    }
    date = cached;
    return 0;
}

uint32_t CSensorConnection::GetLastUserCalDate(CDeviceTime& date)
{
    return Locked(true, [&]() {
        return ReadUserCalDate(kLastUserCalOffset, m_lastUserCalStale, m_header.lastUserCal, date,
                               u" - failed to read last user cal date - ");
    });
}

uint32_t CSensorConnection::GetNextUserCalDate(CDeviceTime& date)
{
    return Locked(true, [&]() {
        return ReadUserCalDate(kNextUserCalOffset, m_nextUserCalStale, m_header.nextUserCal, date,
                               u" - failed to read next user cal date - ");
    });
}

uint32_t CSensorConnection::GetWarmupTime(uint16_t& ms)
{
    return ReadHeaderField(ms, &SensorHeaderCache::warmupTime);
}

uint32_t CSensorConnection::GetFastestSampleRate(uint16_t& ms)
{
    return ReadHeaderField(ms, &SensorHeaderCache::fastestSampleRate);
}

uint32_t CSensorConnection::GetAlarmParameter(uint16_t& parameter)
{
    return ReadHeaderField(parameter, &SensorHeaderCache::alarmParameter);
}

uint32_t CSensorConnection::GetParameterCount(uint16_t& count)
{
    return ReadHeaderField(count, &SensorHeaderCache::parameterCount);
}

uint32_t CSensorConnection::GetAlarmConfig(SensorAlarmConfig_s& config)
{
    return ReadHeaderField(config, &SensorHeaderCache::alarms);
}

// Parameter values -------------------------------------------------------------------------------------

uint32_t CSensorConnection::EnsureParameters(uint16_t parameter)
{
    // Reads all parameters when the list is not complete, even if only one is wanted; later
    // getters for other parameters then need no communication.
    if (!m_parametersValid) {
        if (const uint32_t result = ReadAllParameterBlocksLocked(); result != 0) {
            return result;
        }
    }
    // Tested after the read because the count is only known then. On success the index parameter -
    // 1 lies inside the list, which the callers rely on.
    if (parameter < 1 || parameter > m_header.parameterCount || parameter > m_header.readings.GetCount()) {
        return kDevInvalidParameterNumber;
    }
    return 0;
}

uint32_t CSensorConnection::GetParameterId(uint16_t parameter, uint16_t& parameterId)
{
    return ReadParameterField(parameter, parameterId, &SensorReading::parameterId);
}

uint32_t CSensorConnection::GetUnits(uint16_t parameter, uint16_t& unitId)
{
    return ReadParameterField(parameter, unitId, &SensorReading::unitId);
}

uint32_t CSensorConnection::GetSentinelValue(uint16_t parameter, float& sentinel)
{
    return ReadParameterField(parameter, sentinel, &SensorReading::sentinelValue);
}

uint32_t CSensorConnection::GetSupportedUnitsMask(uint16_t parameter, uint16_t& mask)
{
    return ReadParameterField(parameter, mask, &SensorReading::supportedUnits);
}

// Gives value, quality and unit of one parameter, either from the list or by a fresh read of its
// block alone. Unlike the other parameter getters it does not trigger a read of all blocks: with
// useCached an entry that was not read yet yields an error.
uint32_t CSensorConnection::GetValue(uint16_t parameter, float& value, uint16_t& quality, uint16_t& unitId,
                                     bool useCached)
{
    return Locked(true, [&]() -> uint32_t {
        // The count comes with the header: a first reading must not fail for want of it.
        uint32_t result = EnsureHeader();
        if (result != 0) {
            return result;
        }
        if (parameter < 1 || parameter > m_header.parameterCount) {
            return kDevInvalidParameterNumber;
        }
        // Failures from here on leave the caller with value 0 and quality 0x100. The unit is not
        // preset and keeps the caller's content, as do all three outputs when an earlier check
        // fails.
        value = 0.0f;
        quality = 0x100;
        if (useCached) {
            if (parameter > m_header.readings.GetCount()) {
                return kDevInvalidParameterNumber;
            }
            // A reading never made, or invalidated by a failed read, has no value to give.
            const SensorReading& kept = m_header.readings[parameter - 1u];
            if (!kept.IsValid()) {
                return kept.result;
            }
        } else if ((result = ReadParameterBlockLocked(parameter)) != 0) {
            Trace(1) << u"- failed to update cached sensor value - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // Both paths meet here: the fresh read has stored its result in the same entry that the
        // cached path has just checked.
        const SensorReading& reading = m_header.readings[parameter - 1u];
        value = reading.value;
        quality = reading.quality;
        unitId = reading.unitId;
        return 0;
    });
}

// Writing ----------------------------------------------------------------------------------------------

uint32_t CSensorConnection::SendCommand(uint16_t command, const char16_t* failureText,
                                        const char16_t* successText)
{
    return Locked(true, [&]() -> uint32_t {
        // Writes the command to the port's own command register from the port information, not to
        // an offset from Base(). Success means that the write was accepted; nothing is read back
        // here.
        const uint32_t result = WriteUShort(m_channel.get(), DeviceAddress(), m_portInfo.commandRegister,
                                            command, GetWriteRegisterTO(), Retries());
        if (result != 0) {
            Trace(1) << failureText << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(1) << successText << kTraceEnd;
        return 0;
    });
}

uint32_t CSensorConnection::CalModeOn()
{
    return SendCommand(kSensorCmdCalModeOn, u" - failed to enable cal mode - ", u" - cal mode enabled");
}

uint32_t CSensorConnection::CalModeOff()
{
    return SendCommand(kSensorCmdCalModeOff, u" - failed to turn cal mode off - ", u" - cal mode off");
}

uint32_t CSensorConnection::UpdateCalibration()
{
    const uint32_t result = SendCommand(kSensorCmdUpdateCalibration, u" - failed to update calibration - ",
                                        u" - calibration updated");
    // The lock was released when SendCommand returned, so the flags are set under a new one. Only
    // the two user dates are marked; the rest of the header stays valid.
    if (result == 0) {
        // The instrument dates the committed calibration itself.
        Locked(false, [&]() -> uint32_t {
            m_lastUserCalStale = true;
            m_nextUserCalStale = true;
            return 0;
        });
    }
    return result;
}

uint32_t CSensorConnection::RestoreCalDefaults()
{
    return SendCommand(kSensorCmdRestoreCalDefaults, u" - failed to restore calibration defaults - ",
                       u" - calibration defaults restored");
}

uint32_t CSensorConnection::RestoreFactoryDefaults()
{
    return SendCommand(kSensorCmdRestoreFactoryDefaults, u" - failed to restore factory defaults - ",
                       u" - factory defaults restored");
}

uint32_t CSensorConnection::EnableCalContinuous()
{
    return Locked(true, [&]() -> uint32_t {
        // Each step runs only if the one before succeeded: the device goes offline, the sequence
        // runs on the sensor's command register, and then the restore command is written through
        // that same sequence object. Any failure falls through to the common trace below.
        uint32_t result = Device()->SetOffline();
        if (result == 0) {
            const uint32_t writeTimeout = GetWriteRegisterTO();
            CCmdSequenceWrapper sequence(m_channel.get(), m_portInfo.commandRegister, DeviceAddress(),
                                         writeTimeout, GetReadRegisterTO(), Retries());
            result = sequence.Run();
            if (result == 0) {
                result = sequence.WriteCommandRegister(kSensorCmdRestoreCalDefaults, writeTimeout, Retries());
            }
        }
        if (result != 0) {
            Trace(1) << u" - failed to enable cal continuous - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // Makes the date getters ask the instrument again instead of answering from the header.
        m_lastUserCalStale = true;
        m_nextUserCalStale = true;
        Trace(1) << u" - cal continuous enabled" << kTraceEnd;
        return 0;
    });
}

uint32_t CSensorConnection::SetAlarmParameter(uint16_t parameter)
{
    return Locked(true, [&]() -> uint32_t {
        const uint32_t result =
            m_channel->WriteUShortAt(DeviceAddress(), static_cast<uint16_t>(Base() + kAlarmParameterOffset),
                                     parameter, GetWriteRegisterTO(), Retries());
        if (result != 0) {
            Trace(1) << u" - failed to set alarm parameter number - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // The cache follows only after the instrument has accepted the write. If no header is
        // cached, the entry has no effect, because the next getter reads the header anyway.
        m_header.alarmParameter = parameter;
        Trace(1) << u" - alarm parameter number set to: " << parameter << kTraceEnd;
        return 0;
    });
}

// Puts the set-up into the cached header and lists it in the trace. It sends nothing, so callers
// use it only for values known to be in the sensor. m_headerValid is not changed.
void CSensorConnection::StoreAlarms(const SensorAlarmConfig_s& config, const char16_t* title)
{
    m_header.alarms = config;
    Trace(1) << title << u"     Enable Bits:    " << config.enableBits << u"\n     Hi Alarm Set:   "
             << config.highAlarmSet << u"\n     Hi Alarm Reset: " << config.highAlarmReset
             << u"\n     Hi Warn Set:    " << config.highWarnSet << u"\n     Hi Warn Reset:  "
             << config.highWarnReset << u"\n     Lo Warn Reset:  " << config.lowWarnReset
             << u"\n     Lo Warn Set:    " << config.lowWarnSet << u"\n     Lo Alarm Reset: "
             << config.lowAlarmReset << u"\n     Lo Alarm Set:   " << config.lowAlarmSet << kTraceEnd;
}

// Replaces the whole alarm set-up in the order switch off, write values, switch on. If a step
// fails, it tries to restore the former set-up and then brings the cache in line with what the
// sensor really holds.
uint32_t CSensorConnection::SetAlarmConfig(const SensorAlarmConfig_s& config)
{
    return Locked(true, [&]() -> uint32_t {
        // A high limit must reset at or below its set point, a low one at or above: high 40 with
        // reset 38 and low 5 with reset 6 pass, high 40 with reset 41 does not. Equal values are
        // allowed. Nothing has been sent yet when this fails.
        if (config.highAlarmReset > config.highAlarmSet || config.highWarnReset > config.highWarnSet ||
            config.lowAlarmReset < config.lowAlarmSet || config.lowWarnReset < config.lowWarnSet) {
            Trace(1) << u" - invalid alarm setpoint" << kTraceEnd;
            return kDevInvalidAlarmSetpoint;
        }
        const uint16_t address = DeviceAddress();
        const uint32_t timeout = GetWriteRegisterTO();
        const uint16_t retries = Retries();
        const auto writeFloat = [&](uint16_t offset, float value) {
            return m_channel->WriteFloat(address, static_cast<uint16_t>(Base() + offset), value, timeout,
                                         retries);
        };
        const auto writeEnableBits = [&](uint16_t bits) {
            return m_channel->WriteUShortAt(address, static_cast<uint16_t>(Base() + kAlarmEnableOffset), bits,
                                            timeout, retries);
        };
        // The set points and resets of a set-up; the first failure ends them.
        const auto writeValues = [&](const SensorAlarmConfig_s& values, const char16_t*& failed) -> uint32_t {
            // Neutral resets first, so that no set point meets a reset of the old set-up on the way.
            const struct
            {
                uint16_t offset;
                float value;
                const char16_t* failure;
            } writes[] = {
                {kHighAlarmResetOffset, kLowestSensorFloat, u"- failed to write neutral hi alarm reset - "},
                {kHighWarnResetOffset, kLowestSensorFloat, u"- failed to write neutral hi warn reset - "},
                {kLowWarnResetOffset, kHighestSensorFloat, u"- failed to write neutral lo warn reset - "},
                {kLowAlarmResetOffset, kHighestSensorFloat, u"- failed to write neutral lo alarm reset - "},
                {kHighAlarmSetOffset, values.highAlarmSet, u"- failed to write hi alarm setpoint - "},
                {kHighAlarmResetOffset, values.highAlarmReset, u"- failed to write hi alarm reset - "},
                {kHighWarnSetOffset, values.highWarnSet, u"- failed to write hi warn setpoint - "},
                {kHighWarnResetOffset, values.highWarnReset, u"- failed to write hi warn reset - "},
                {kLowAlarmSetOffset, values.lowAlarmSet, u"- failed to write Lo alarm setpoint - "},
                {kLowAlarmResetOffset, values.lowAlarmReset, u"- failed to write Lo alarm reset - "},
                {kLowWarnSetOffset, values.lowWarnSet, u"- failed to write lo warn setpoint - "},
                {kLowWarnResetOffset, values.lowWarnReset, u"- failed to write lo warn reset - "},
            };
            // The table is worked through strictly from top to bottom, so changing the order of
            // its rows changes the order on the wire. On failure the row's text goes back to the
            // caller for the trace.
            for (const auto& write : writes) {
                if (const uint32_t result = writeFloat(write.offset, write.value); result != 0) {
                    failed = write.failure;
                    return result;
                }
            }
            return 0;
        };
        // No alarm is on while its set point and reset are on their way: one that the sequence stops
        // half-way never acts on a neutral reset or on half of a set-up, which nobody entered.
        const bool beforeKnown = m_headerValid;
        // A copy, because StoreAlarms overwrites the cached set-up later. It can be trusted only
        // if beforeKnown is true.
        const SensorAlarmConfig_s before = m_header.alarms;
        uint32_t result = 0;
        const char16_t* failure = nullptr;
        // The write is saved only when the header is known to show all alarms off. Without a
        // header the state is unknown, so they are switched off in any case.
        if (!beforeKnown || before.enableBits != 0) {
            result = writeEnableBits(0);
            failure = u"- failed to switch the alarms off - ";
        }
        // Remembers whether any limit may have been changed; result alone cannot tell this later,
        // since it also covers the writes that follow.
        const bool valuesStarted = result == 0;
        if (result == 0) {
            result = writeValues(config, failure);
        }
        if (result == 0) {
            // The enable bits come last, once every limit is in place. A set-up with bits 0 writes
            // them as well.
            result = writeEnableBits(config.enableBits);
            failure = u"- failed to write alarms enable bits - ";
        }
        if (result == 0) {
            StoreAlarms(config, u" - Alarms Configured:\n");
            return 0;
        }
        Trace(1) << u" " << failure << kTraceHex << result << kTraceEnd;
        // If switching off already failed, no limit was touched and none needs restoring. Without
        // a header there are no former values to write back.
        if (valuesStarted && beforeKnown) {
            // The set-up held before is taken back at once; its alarms are on again only once all its
            // values are.
            const char16_t* unused = nullptr;
            if (writeValues(before, unused) == 0) {
                writeEnableBits(before.enableBits);
            }
        }

        // Part of the set-up went through: take what the sensor holds now, or read the header again on
        // next use when it cannot be asked.
        CByteBuffer data;
        // Seventeen registers from offset 20 to 36: one for the enable bits and two for each of
        // the eight floats. The read takes place whether or not the restoring worked, so the cache
        // does not rest on an assumption.
        const uint32_t readBack =
            m_channel->ReadRegisters(address, static_cast<uint16_t>(Base() + kAlarmEnableOffset), 17, data,
                                     GetReadRegisterTO(), retries);
        SensorAlarmConfig_s left;
        CByteReader reader(data);
        reader.SetHighWordFirst(true);
        if (readBack == 0 && DecodeAlarmFields(reader, left) == 0) {
            StoreAlarms(left, u" - Alarms left partly configured:\n");
        } else {
            // With both flags cleared, the next getter fetches the header and the readings anew.
            m_headerValid = false;
            m_parametersValid = false;
            Trace(1) << u" - alarm set-up of the sensor unknown, header to be read again" << kTraceEnd;
        }
        // The code of the write that failed is returned even if the former set-up was restored, so
        // the caller knows that the new one is not in force.
        return result;
    });
}

// Changes the unit of one parameter and refreshes the cache from the instrument, since value and
// other fields may differ in the new unit.
uint32_t CSensorConnection::SetUnits(uint16_t parameter, uint16_t unitId)
{
    return Locked(true, [&]() -> uint32_t {
        uint32_t result = EnsureParameters(parameter);
        if (result != 0) {
            return result;
        }
        // The unit is already set according to the cache, so no write and no new read take place.
        if (m_header.readings[parameter - 1u].unitId == unitId) {
            return 0;
        }
        result = m_channel->WriteUShortAt(DeviceAddress(),
                                          static_cast<uint16_t>(BlockRegister(parameter) + kUnitOffset),
                                          unitId, GetWriteRegisterTO(), Retries());
        if (result != 0) {
            Trace(1) << u" - failed to set units id on param#:" << parameter << u" - " << kTraceHex << result
                     << kTraceEnd;
            return result;
        }
        // This drops all cached readings, not just this parameter's. The block read below restores
        // the one entry; m_parametersValid stays false, so the next getter that needs the list
        // reads all blocks. An error from here on does not mean that the unit was refused: it has
        // already been written.
        if ((result = ReadSensorHeaderLocked()) != 0) {
            Trace(1) << u" - failed to update sensor cache after changing units on param#:" << parameter
                     << u" - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        if ((result = ReadParameterBlockLocked(parameter)) != 0) {
            Trace(1) << u" - failed to update parameter cache after changing units on param#:" << parameter
                     << u" - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(1) << u" - units id on param#:" << parameter << u" set to: " << unitId << kTraceEnd;
        return 0;
    });
}

uint32_t CSensorConnection::SetSentinelValue(uint16_t parameter, float sentinel)
{
    return Locked(true, [&]() -> uint32_t {
        // Also proves the parameter's range, both for the register address and for the list access
        // after the write.
        uint32_t result = EnsureParameters(parameter);
        if (result != 0) {
            return result;
        }
        result = m_channel->WriteFloat(DeviceAddress(),
                                       static_cast<uint16_t>(BlockRegister(parameter) + kSentinelOffset),
                                       sentinel, GetWriteRegisterTO(), Retries());
        if (result != 0) {
            Trace(1) << u" - failed to set sentinel val on param#:" << parameter << u" - " << kTraceHex
                     << result << kTraceEnd;
            return result;
        }
        // Here the cached entry is corrected directly with the written value, without reading the
        // block again as SetUnits does.
        m_header.readings[parameter - 1u].sentinelValue = sentinel;
        Trace(1) << u" - sentinel val on param#:" << parameter << u" set to: " << sentinel << kTraceEnd;
        return 0;
    });
}

// Raw access -------------------------------------------------------------------------------------------

uint32_t CSensorConnection::ReadUShortAtOffset(uint16_t offset, uint16_t& value)
{
    // Goes straight to the register at Base() plus offset and needs no cached header. The value is
    // not stored in the cache either.
    return Locked(true, [&]() -> uint32_t {
        const uint32_t result = m_channel->ReadUShort(DeviceAddress(), static_cast<uint16_t>(Base() + offset),
                                                      value, GetReadRegisterTO(), Retries());
        if (result != 0) {
            Trace(1) << u" Failed to read USHORT value at sensor offset: " << offset << u", port: " << m_port
                     << u" - " << kTraceHex << result << kTraceEnd;
        }
        return result;
    });
}

uint32_t CSensorConnection::WriteUShortAtOffset(uint16_t offset, uint16_t value)
{
    return Locked(true, [&]() -> uint32_t {
        // Writes to the register without a check of offset or value, and leaves the cached header
        // and readings as they are. Where a setter exists for a field, that setter also updates
        // the cache.
        const uint32_t result = m_channel->WriteUShortAt(
            DeviceAddress(), static_cast<uint16_t>(Base() + offset), value, GetWriteRegisterTO(), Retries());
        if (result != 0) {
            Trace(1) << u" Failed to write USHORT value at sensor offset: " << offset << u", port: " << m_port
                     << u" - " << kTraceHex << result << kTraceEnd;
        }
        return result;
    });
}

uint32_t CSensorConnection::ReadFloatAtOffset(uint16_t offset, float& value)
{
    return Locked(true, [&]() -> uint32_t {
        // A float covers the register at the offset and the one after it, so the offset must name
        // the first of the two.
        const uint32_t result = m_channel->ReadFloat(DeviceAddress(), static_cast<uint16_t>(Base() + offset),
                                                     value, GetReadRegisterTO(), Retries());
        if (result != 0) {
            Trace(1) << u" Failed to read FLOAT value at sensor offset: " << offset << u", port: " << m_port
                     << u" - " << kTraceHex << result << kTraceEnd;
        }
        return result;
    });
}

uint32_t CSensorConnection::WriteFloatAtOffset(uint16_t offset, float value)
{
    return Locked(true, [&]() -> uint32_t {
        // Like the 16-bit write, this bypasses the cache; a failure is traced with offset and
        // port, and its code goes back unchanged.
        const uint32_t result = m_channel->WriteFloat(DeviceAddress(), static_cast<uint16_t>(Base() + offset),
                                                      value, GetWriteRegisterTO(), Retries());
        if (result != 0) {
            Trace(1) << u" Failed to write FLOAT value at sensor offset: " << offset << u", port: " << m_port
                     << u" - " << kTraceHex << result << kTraceEnd;
        }
        return result;
    });
}

} // namespace TWSystem
