// The device object itself: life, channel, register table, sensor cache, identification, device
// commands and online state.

#include "device/CDeviceComm.h"

#include "device/CDeviceCommInternal.h"
#include "device/CSensorConnection.h"
#include "device/DeviceModels.h"
#include "modbus/ModbusCommSettings.h"
#include "modbus/ModbusResultCodes.h"
#include "foundation/CByteReader.h"
#include "foundation/CTraceFile.h"
#include "foundation/ResultCodes.h"

#include <algorithm>

namespace TWSystem {

namespace {

constexpr uint16_t kMinPacketSize = 20;
constexpr uint16_t kMaxPacketSize = 1024;
constexpr uint16_t kMaxSensorPorts = 32;
// The port records follow directly on the three header registers 49300 to 49302, which hold the
// port count and the connection mask.
constexpr uint16_t kFirstPortRecordRegister = 49303;
constexpr uint16_t kPortRecordRegisters = 5;

} // namespace

// Brings a size into 20..1024 instead of refusing it: 0 becomes 20 and 5000 becomes 1024.
// SetPacketSizeLimit, by contrast, rejects a size outside that range.
uint16_t ClampPacketSize(uint16_t bytes)
{
    return std::clamp(bytes, kMinPacketSize, kMaxPacketSize);
}

// Adds milliseconds to a device time. Half a second past some second plus 1500 ms is 32768 + 98304
// = 131072 ticks, which is exactly two seconds more with fraction 0. The milliseconds are rounded
// down to whole ticks (1 ms gives 65, not 65.536), so advance once from a fixed reference rather
// than in many small steps.
CDeviceTime AdvanceDeviceTime(const CDeviceTime& time, uint32_t ms)
{
    // In 1/65536 s, so the fraction carries into the seconds exactly.
    const uint64_t ticks = (static_cast<uint64_t>(time.GetSeconds()) << 16) + time.GetFraction() +
                           (static_cast<uint64_t>(ms) << 16) / 1000;
    // Stopping at the last representable second keeps the cast to 32 bits below from wrapping
    // round to an early date.
    const uint64_t last = static_cast<uint64_t>(CDeviceTime::kLastSeconds) << 16;
    const uint64_t clamped = std::min(ticks, last);
    return CDeviceTime(static_cast<uint32_t>(clamped >> 16), static_cast<uint16_t>(clamped & 0xFFFF));
}

void CSensorCache::Clear()
{
    built = 0;
    portCount = 0;
    connectedPortsMask = 0;
    connections.RemoveAll();
    ports.RemoveAll();
}

// Life -------------------------------------------------------------------------------------------------

void CDeviceComm::ReleaseSensorConnections()
{
    // Detaches the connections before the cache lets go of them, because they are shared pointers
    // and a caller may hold one longer than the cache does. The cache object itself stays, emptied
    // and marked as not built.
    if (!m_sensorCache) {
        return;
    }
    for (const std::shared_ptr<CSensorConnection>& connection : m_sensorCache->connections) {
        if (CSensorConnection::IsValid(connection.get())) {
            connection->Detach();
        }
    }
    m_sensorCache->Clear();
}

CDeviceComm::CDeviceComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : m_retryCount(GetRetryCountSetting()), m_readTimeout(GetReadRegisterTO()),
      m_writeTimeout(GetWriteRegisterTO()), m_transferStatus(std::make_unique<CTransferStatus>(ticks)),
      m_progress(ticks), m_record(record), m_cache(std::make_unique<CDeviceCache>(ticks))
{
    // The lifeline leads back to this device. The destructor sets its pointer to null, which is
    // how a holder of the lifeline learns that the device is gone.
    m_lifeline->device = this;
    // Until Attach brings the instrument's own size, the packet size comes from the settings,
    // whatever the given record says.
    m_record.maxPacketSize = ClampPacketSize(GetMaxPacketSizeBytes());
    RecordChanged();
    m_ticks = ticks;
    if (IsDeviceTraceEnabled()) {
        if (m_trace.OpenFile(DeviceTraceFilePath(), u"CDeviceComm") == 0 && m_trace.IsFileOpen()) {
            m_trace.SetThreshold(1);
            Trace(1) << u" New device created" << kTraceEnd;
        } else {
            // A trace file that cannot be opened does not stop construction; the device goes on
            // without it.
            m_trace.DetachFile();
        }
    }
}

CDeviceComm::~CDeviceComm()
{
    // An exception leaving a destructor would end the program, so failures of the cleanup are
    // swallowed here.
    try {
        std::lock_guard guard(m_lock);
        ReleaseAnalogHold();
        if (m_channel) {
            // Still listed: leave the list while the channel can ask for our address.
            m_channel->DetachDevice(this);
            // 255 stands for "not attached". It lies outside the addresses 1 to 247 that Attach
            // accepts, so it cannot be mistaken for a real one.
            m_attachedAddress = 255;
            m_channel.reset();
        }
        ReleaseSensorConnections();
        m_sensorCache.reset();
        m_trace.DetachFile();
    } catch (...) {
    }
    {
        // Connections that callers still hold find no device from here on.
        std::lock_guard guard(m_lock);
        // This has its own block after the try so that it also runs when the cleanup above threw.
        m_lifeline->device = nullptr;
    }
    m_tag = 0;
}

bool CDeviceComm::IsDeviceComm(const CDeviceComm* device)
{
    return device && device->m_tag == kDeviceTag;
}

uint32_t CDeviceComm::CheckObject() const
{
    return m_tag == kDeviceTag ? 0 : kDevInvalidObject;
}

// Tells whether the device can be talked to. The order decides which code the caller sees: a
// missing channel hides a changed instrument, and a changed instrument hides a missing
// application.
uint32_t CDeviceComm::CheckState(bool needApplication) const
{
    if (!m_channel) {
        return kMbNoConnection;
    }
    if (m_cache->deviceChanged) {
        return kDevChanged;
    }
    if (needApplication && !m_record.IsApplicationRunning()) {
        return kDevNoApplication;
    }
    return 0;
}

CTraceStream& CDeviceComm::Trace(uint32_t level) const
{
    return Trace(level, u"Device: ");
}

// Starts a trace line and leaves it open; the caller streams the rest and ends it with kTraceEnd.
// The address shown is m_address, which Detach does not clear, so lines written after a detach
// still name the last address.
CTraceStream& CDeviceComm::Trace(uint32_t level, const char16_t* prefix) const
{
    m_trace << TraceLevel{level} << prefix << m_address;
    return m_trace;
}

std::shared_ptr<CModbusComm> CDeviceComm::GetModbusComm() const
{
    if (CheckObject() != 0) {
        return nullptr;
    }
    std::lock_guard guard(m_lock);
    // The caller gets a share of the channel, which keeps it alive even if this device detaches in
    // the meantime.
    return m_channel;
}

// Channel ----------------------------------------------------------------------------------------------

uint32_t CDeviceComm::Attach(uint16_t address, const TWSlaveIdRecord_s& record,
                             std::shared_ptr<CModbusComm> channel)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        std::lock_guard guard(m_lock);
        Trace(1) << u" Attaching communication link using device address: " << address << kTraceEnd;
        if (!channel) {
            return kNullArgument;
        }
        // Modbus reserves 0 for broadcasts and the values above 247, so neither can name a single
        // instrument.
        if (address < 1 || address > 247) {
            return kMbInvalidDeviceAddress;
        }
        // A device holds one channel at a time; even the same channel must be detached before it
        // can be attached again.
        if (m_channel) {
            return kFailure;
        }
        // Channel, address and record are set before the first read because that read uses them,
        // and the register table built at the end depends on the record.
        m_channel = std::move(channel);
        m_address = address;
        m_attachedAddress = address;
        m_record = record;
        // The instrument's own packet size, within what one message of ours may take.
        m_record.maxPacketSize = ClampPacketSize(record.maxPacketSize);
        RecordChanged();

        uint32_t result = 0;
        // With the application running, the probe's map version is read from the instrument,
        // provided the table has a register for it (0 means it has none). Otherwise the version of
        // the slave id record stands in for it.
        if (m_record.IsApplicationRunning()) {
            if (const uint16_t reg = Reg(RegisterEntry::ProbeRegisterMapVersion); reg != 0) {
                uint16_t version = 0;
                result = Channel().ReadUShort(m_address, reg, version, m_readTimeout, m_retryCount);
                if (result != 0) {
                    Trace(1) << u" - failed to get probe register map ver, EC: " << kTraceHex << result
                             << kTraceEnd;
                    return result;
                }
                m_probeMapVersion = version;
            }
        } else {
            m_probeMapVersion = m_record.registerMapVersion;
        }
        m_sensorCache.reset();
        m_cache->Reset();
        // This must follow Reset, which stops the same stopwatch.
        m_cache->slaveIdCheckAge.Start();
        // The table depends on both the record and the probe's map version, so it is built after
        // they are known. InitRegisterMap locks m_lock again on this thread, so that lock has to
        // be a recursive one.
        InitRegisterMap();
        Trace(1) << u" Communication link attached - device address: " << m_address << kTraceEnd;
        return result;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

uint32_t CDeviceComm::Detach(CModbusComm* channel)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        std::lock_guard guard(m_lock);
        Trace(1) << u" Deattaching communication link using device address: " << m_address << kTraceEnd;
        if (!channel) {
            return kNullArgument;
        }
        if (channel != m_channel.get()) {
            // Detaching from a channel that is not the current one counts as done, so a late call
            // for an old channel cannot drop the new one.
            return 0;
        }
        // DetachDevice needs the channel, so it comes before the reset, which may release the last
        // share of it.
        m_channel->DetachDevice(this);
        m_attachedAddress = 255;
        m_channel.reset();
        return 0;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

void CDeviceComm::Detach(CModbusComm& channel)
{
    if (CheckObject() != 0) {
        return;
    }
    // The channel is going: forget it without calling back into it.
    std::lock_guard guard(m_lock);
    // Another channel's end leaves the current attachment alone.
    if (&channel == m_channel.get()) {
        m_attachedAddress = 255;
        m_channel.reset();
    }
}

bool CDeviceComm::GetAttachedAddress(uint16_t& address) const
{
    // The atomic is read once, without the lock, so the value tested is also the value returned,
    // even if another thread detaches in between.
    const uint16_t attached = m_attachedAddress;
    if (CheckObject() != 0 || attached == 255) {
        return false;
    }
    address = attached;
    return true;
}

// Register table ---------------------------------------------------------------------------------------

uint16_t CDeviceComm::GetRegisterNumber(RegisterEntry entry) const
{
    // The entry indexes the table directly, so Count and anything above it must be turned away.
    // The answer 0 also stands for a register the instrument does not have, such as DeviceGuid
    // below map version 3.
    if (entry >= RegisterEntry::Count) {
        return 0;
    }
    std::lock_guard guard(m_lock);
    return Reg(entry);
}

void CDeviceComm::SetRegisterNumber(RegisterEntry entry, uint16_t registerNumber)
{
    // An entry out of range is ignored. A number set here for an entry that InitRegisterMap fills
    // is overwritten when that runs again.
    if (entry < RegisterEntry::Count) {
        std::lock_guard guard(m_lock);
        m_registers[static_cast<size_t>(entry)] = registerNumber;
    }
}

uint32_t CDeviceComm::InitRegisterMap()
{
    // Fills the table from the map version, the device type and the probe's map version. With map
    // version 2, for example, DeviceGuid gets 0 and AnalogSensorNumber 49501; with version 1 the
    // analog entries move to register 1 and to 40115, 40116 and 40118.
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        std::lock_guard guard(m_lock);
        const uint16_t map = m_record.registerMapVersion;
        const uint16_t type = m_record.deviceTypeId;
        const uint16_t probe = m_probeMapVersion;
        const auto set = [this](RegisterEntry entry, uint16_t reg) {
            m_registers[static_cast<size_t>(entry)] = reg;
        };
        using E = RegisterEntry;
        set(E::DeviceTypeId, 49001);
        set(E::SerialNumber, 49002);
        set(E::ManufactureDate, 49004);
        set(E::Reserved49007, 49007);
        set(E::Reserved49008, 49008);
        set(E::Reserved49009, 49009);
        set(E::MaxLogs, 49010);
        set(E::TotalLogMemory, 49011);
        set(E::TotalBatteryTicks, 49013);
        set(E::BatteryInstallDate, 49015);
        set(E::DeviceCommand, 49018);
        set(E::DeviceName, 49019);
        set(E::SiteName, 49051);
        set(E::DeviceGuid, map >= 3 ? 49108 : 0);
        set(E::Latitude, 49083);
        set(E::Longitude, 49087);
        set(E::Elevation, 49091);
        set(E::SoftwareRegister, 49095);
        set(E::DeviceClock, 49097);
        set(E::DeviceStatus, 49100);
        set(E::UsedBatteryTicks, 49102);
        set(E::UsedLogMemory, 49104);
        set(E::ActiveLogFileNumber, 49106);
        set(E::ActiveLogStatus, 49107);
        set(E::ModbusAddress, 49200);
        set(E::SerialSettings, 49201);
        set(E::Eom, 49202);
        set(E::Eos, 49203);
        set(E::NotUsed49204, 49204);
        set(E::NotUsed49205, 49205);
        set(E::GoodMessageCounter, 49206);
        set(E::BadMessageCounter, 49208);
        set(E::ExceptionMessageCounter, 49209);
        set(E::SensorConnectionBlock, 49300);
        set(E::SensorConnectionBlock2, 49301);
        // Two conditions must hold: a map new enough to have the register and a model that
        // supports it.
        if (map >= 3 && HasDeviceModelTrait(type, kModelCacheTimeout)) {
            set(E::MeasurementCacheTimeout, 49463);
        }
        set(E::AnalogSensorNumber, map >= 2 ? 49501 : 1);
        set(E::AnalogParameterNumber, map >= 2 ? 49502 : 40115);
        set(E::AnalogFullScale, map >= 2 ? 49503 : 40116);
        set(E::AnalogZeroScale, map >= 2 ? 49505 : 40118);
        // The scratch pad goes by the probe's map version, not the device's own. For a model with
        // both traits, 47008 wins.
        if (probe >= 2 && HasDeviceModelTrait(type, kModelScratchPad47008)) {
            set(E::ScratchPad, 47008);
        } else if (probe >= 2 && HasDeviceModelTrait(type, kModelScratchPad40120)) {
            set(E::ScratchPad, 40120);
        }
        return 0;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

// Sensor cache -----------------------------------------------------------------------------------------

uint32_t CDeviceComm::BuildSensorCache()
{
    // Rebuilds the cache in three steps: the header with count and mask, the port records, then
    // the connections. The old content is cleared first and the built mark is set only after the
    // last record is parsed, so a failure on the way leaves a cache marked as not built.
    return Guarded(true, [&]() -> uint32_t {
        Trace(1) << u" Starting build of sensor cache" << kTraceEnd;
        if (!m_sensorCache) {
            m_sensorCache = std::make_unique<CSensorCache>();
        }
        ReleaseSensorConnections();

        CByteBuffer block;
        uint32_t result = Channel().ReadRegisters(m_address, Reg(RegisterEntry::SensorConnectionBlock), 3,
                                                  block, m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read the reserved register block(3) - " << kTraceHex << result
                     << kTraceEnd;
            return result;
        }
        // Block reads take the first register as the high word, whatever the channel's word order.
        CByteReader header(block);
        header.SetHighWordFirst(true);
        uint16_t count = 0;
        uint32_t mask = 0;
        // The count is one register and the mask two. Registers 2, 0x0001, 0x0003 give a count of
        // 2 and a mask of 0x00010003.
        if ((result = header.ReadUInt16(count)) != 0 || (result = header.ReadUInt32(mask)) != 0) {
            return result;
        }
        // The count comes from the instrument, so it is checked before it sizes the next read and
        // the loop.
        if (count > kMaxSensorPorts) {
            Trace(1) << u" - max sensor count exceeds limit of 32" << kTraceEnd;
            return kDevInvalidSensorPort;
        }

        CByteBuffer records;
        // An instrument without ports skips the read; the loop below then does nothing and the
        // cache still counts as built.
        if (count > 0) {
            CDynArray<RegisterField_s> fields;
            // One field per register: two ports give ten fields, 49303 to 49312, and the largest
            // count of 32 gives 160, ending at 49462.
            for (uint16_t i = 0; i < kPortRecordRegisters * count; ++i) {
                fields.Add(RegisterField_s{static_cast<uint16_t>(kFirstPortRecordRegister + i), 1});
            }
            // Up to 160 registers exceed the 125 that one Modbus read can return, so this is a
            // block read that is given the packet size.
            result = Channel().ReadRegisterBlock(m_address, records, m_readTimeout, m_retryCount,
                                                 PacketSize(), fields);
            if (result != 0) {
                Trace(1) << u" - failed to read the reserved register block - sensor connections - "
                         << kTraceHex << result << kTraceEnd;
                return result;
            }
        }
        m_sensorCache->portCount = count;
        m_sensorCache->connectedPortsMask = mask;

        CByteReader reader(records);
        reader.SetHighWordFirst(true);
        for (uint16_t k = 0; k < count; ++k) {
            uint16_t words[kPortRecordRegisters] = {};
            for (uint16_t& word : words) {
                if ((result = reader.ReadUInt16(word)) != 0) {
                    return result;
                }
            }
            TWSensorPortInfo_s port;
            port.deviceTypeId = m_record.deviceTypeId;
            // Ports are numbered from 1, while the loop and the register arithmetic count from 0.
            port.portNumber = static_cast<uint16_t>(k + 1);
            port.portWord0 = words[0];
            port.portWord3 = words[3];
            // The last word of a record is an offset from 40000: a word of 5451 gives register
            // 45451.
            port.sensorBlockBaseRegister = static_cast<uint16_t>(40000 + words[4]);
            // These are the registers of the record's own third and second words. For the second
            // port (k = 1) the record is 49308 to 49312, so the command register is 49310 and the
            // second entry 49309.
            port.commandRegister = static_cast<uint16_t>(49305 + kPortRecordRegisters * k);
            port.secondEntryRegister = static_cast<uint16_t>(49304 + kPortRecordRegisters * k);
            port.deviceSerialNumber = m_record.serialNumber;
            m_sensorCache->ports.Add(port);
        }
        // The port list is complete at this point, before the connections are attached.
        m_sensorCache->built = 1;
        AttachSensorConnections();
        return 0;
    });
}

CSensorCache CDeviceComm::GetSensorCache() const
{
    std::lock_guard guard(m_lock);
    // Returned by value, so later rebuilds do not change the caller's port list. The connections
    // in it are shared pointers, so they are the same objects as the device's own. Without a cache
    // the answer is an empty one.
    return m_sensorCache ? *m_sensorCache : CSensorCache();
}

uint32_t CDeviceComm::SetTraceLog(const CTraceFile* traceFile)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        std::lock_guard guard(m_lock);
        // A trace file already open is kept and the new one ignored. With a null argument nothing
        // is attached, but the sensor connections still get the device's current trace, and the
        // result is 0.
        if (traceFile && !m_trace.IsFileOpen()) {
            m_trace.AttachFile(traceFile->GetId(), u"CDeviceComm");
        }
        CopyTraceToSensorConnections();
        return 0;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

// Family casts -----------------------------------------------------------------------------------------

std::shared_ptr<CBrannocComm> CDeviceComm::AsBrannocComm()
{
    // This class belongs to none of the families below and offers none of the sensor interfaces,
    // so each of these methods answers null and callers must test for it.
    return nullptr;
}
std::shared_ptr<CPellixComm> CDeviceComm::AsPellixComm()
{
    return nullptr;
}
std::shared_ptr<COvrinComm> CDeviceComm::AsOvrinComm()
{
    return nullptr;
}
std::shared_ptr<CZephalComm> CDeviceComm::AsZephalComm()
{
    return nullptr;
}
std::shared_ptr<CQuenbyComm> CDeviceComm::AsQuenbyComm()
{
    return nullptr;
}
std::shared_ptr<CKestivComm> CDeviceComm::AsKestivComm()
{
    return nullptr;
}
std::shared_ptr<CBlueToothSkellet> CDeviceComm::AsBlueToothSkellet()
{
    return nullptr;
}
std::shared_ptr<CGravlockComm> CDeviceComm::AsGravlockComm()
{
    return nullptr;
}
ISensor_Zephal* CDeviceComm::GetZephalInterface()
{
    // Unlike the family casts, the interfaces are plain pointers: they do not keep the device
    // alive.
    return nullptr;
}
ISensor_ConductivityPTL* CDeviceComm::GetConductivityPTLInterface()
{
    return nullptr;
}
ISensor_PressureTempLevel* CDeviceComm::GetPressureTempLevelInterface()
{
    return nullptr;
}
ISensor_pHORP* CDeviceComm::GetPHORPInterface()
{
    return nullptr;
}
ISensor_PressureTemp* CDeviceComm::GetPressureTempInterface()
{
    return nullptr;
}

// Identification ---------------------------------------------------------------------------------------

uint32_t CDeviceComm::GetSlaveIdRecord(TWSlaveIdRecord_s& record) const
{
    return Guarded(false, [&]() -> uint32_t {
        // This and the getters that follow answer from the record held in memory, without traffic
        // on the line. The packet size in the copy is the one in use, after clamping and limiting,
        // which may be smaller than what the instrument reported.
        record = m_record;
        Trace(3) << u" - read device slave id" << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::GetDeviceTypeId(uint16_t& typeId) const
{
    return Guarded(false, [&]() -> uint32_t {
        typeId = m_record.deviceTypeId;
        Trace(3) << u" - read device id from cache: " << typeId << u" " << GetDeviceModelName(typeId)
                 << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::GetSerialNumber(uint32_t& serialNumber) const
{
    return Guarded(false, [&]() -> uint32_t {
        serialNumber = m_record.serialNumber;
        Trace(3) << u" - read serial number from cache: " << serialNumber << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::GetFirmwareVersion(uint16_t& version) const
{
    return Guarded(false, [&]() -> uint32_t {
        version = m_record.firmwareVersion;
        Trace(3) << u" - read firmware version from cache: " << version << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::GetBootVersion(uint16_t& version) const
{
    return Guarded(false, [&]() -> uint32_t {
        version = m_record.bootVersion;
        Trace(3) << u" - read boot version from cache: " << version << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::GetHardwareVersion(uint16_t& version) const
{
    return Guarded(false, [&]() -> uint32_t {
        version = m_record.hardwareVersion;
        Trace(3) << u" - read hardware version from cache: " << version << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::GetRegisterMapVersion(uint16_t& version) const
{
    return Guarded(false, [&]() -> uint32_t {
        // This is the device's own map version; GetProbeRegisterMapVersion gives the probe's, and
        // the two may differ.
        version = m_record.registerMapVersion;
        Trace(3) << u" - read device register map version: " << version << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::GetMaxBaudRateId(uint32_t& baudId) const
{
    return Guarded(false, [&]() -> uint32_t {
        baudId = m_record.maxBaudId;
        Trace(3) << u" - read max baud rate id from cache: " << baudId << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::GetMaxPacketSize(uint16_t& bytes) const
{
    return Guarded(false, [&]() -> uint32_t {
        // The value reflects a limit set through SetPacketSizeLimit until the next Attach replaces
        // the record.
        bytes = m_record.maxPacketSize;
        Trace(3) << u" - read max packet size from cache: " << bytes << kTraceEnd;
        return 0;
    });
}

uint16_t CDeviceComm::GetDeviceAddress() const
{
    // Read without the lock, so it does not wait for an operation in progress. 255 means not
    // attached or not a valid object.
    return CheckObject() == 0 ? m_attachedAddress.load() : 255;
}

uint16_t CDeviceComm::GetRetryCount() const
{
    if (CheckObject() != 0) {
        // An invalid object gives 0, which looks the same as a setting of no retries.
        return 0;
    }
    std::lock_guard guard(m_lock);
    return m_retryCount;
}

uint32_t CDeviceComm::SetRetryCount(uint16_t retries)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        std::lock_guard guard(m_lock);
        // The count is passed along with the channel's reads, so a change takes effect from the
        // next one. No range is checked, and 0 is accepted.
        m_retryCount = retries;
        Trace(1) << u" Set retry count: " << retries << kTraceEnd;
        return 0;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

uint32_t CDeviceComm::SetPacketSizeLimit(uint16_t bytes)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        std::lock_guard guard(m_lock);
        // The limit can only be lowered, because it is compared with the size now in use: after a
        // limit of 200, a request for 500 is refused until Attach loads a new record. A refused
        // size leaves the old one in place.
        if (bytes < kMinPacketSize || bytes > kMaxPacketSize || bytes > m_record.maxPacketSize) {
            return kDevInvalidParameter;
        }
        m_record.maxPacketSize = bytes;
        Trace(3) << u" - set packet size limit: " << bytes << kTraceEnd;
        return 0;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

uint16_t CDeviceComm::GetProbeRegisterMapVersion() const
{
    std::lock_guard guard(m_lock);
    // Comes from the instrument's register or from the slave id record, whichever Attach used.
    return m_probeMapVersion;
}

// Device commands and online state ---------------------------------------------------------------------

uint32_t CDeviceComm::SendDeviceCommand(uint16_t command)
{
    return Guarded(true, [&]() -> uint32_t { return RunDeviceCommand(command); });
}

uint32_t CDeviceComm::SetOffline()
{
    return Guarded(true, [&]() -> uint32_t {
        // SendDeviceCommand goes through Guarded itself, so this is a guarded call inside another;
        // the outer one keeps the command and the change of the cached status together.
        const uint32_t result = SendDeviceCommand(kDeviceCmdGoOffline);
        if (result != 0) {
            Trace(1) << u" - failed to set device offline - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // The cached status follows the command only once it has succeeded, so that IsOffline can
        // agree before the status block is read again.
        m_cache->deviceStatus |= kStatusOffline;
        Trace(1) << u" - set offline" << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::SetOnline()
{
    return Guarded(true, [&]() -> uint32_t {
        const uint32_t result = SendDeviceCommand(kDeviceCmdGoOnline);
        if (result != 0) {
            Trace(1) << u" - failed to set device online - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // Clears the offline bit alone; the other status bits keep their values.
        m_cache->deviceStatus &= ~kStatusOffline;
        Trace(1) << u" - set online" << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::IsOffline(bool& offline)
{
    // Set before the call so that a failed status read leaves a defined value. False together with
    // an error does not mean online: check the result first.
    offline = false;
    uint32_t status = 0;
    const uint32_t result = GetDeviceStatus(status);
    if (result == 0) {
        offline = (status & kStatusOffline) != 0;
    }
    return result;
}

uint32_t CDeviceComm::IsOnline(bool& online)
{
    // After a failed read both IsOnline and IsOffline give false, so one cannot be derived from
    // the other without looking at the result.
    online = false;
    bool offline = false;
    const uint32_t result = IsOffline(offline);
    // Without an answer the device is not known to be online.
    if (result == 0) {
        online = !offline;
    }
    return result;
}

} // namespace TWSystem
