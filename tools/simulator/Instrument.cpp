/*
 * Models the instrument behind the protocol: registers, clock, sensors, logs, files and the boot
 * code. Install builds everything from a description and must succeed before requests are served,
 * since it creates the sensor, log and transfer objects. Register requests are checked, stored in
 * m_bank and then acted on by AfterWrite, while file requests go to FileTransfer, which calls back
 * into this class for content. Changes that would disturb the answer in progress, such as a new
 * address or a switch between boot code and application, are kept pending until ApplyPending.
 */
#include "Instrument.h"

#include "ModbusException.h"
#include "ModelTable.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace velsim {

namespace {

// The version of a firmware image (x 100), from its header record ":0C0000F0" type version ...; none for
// an image without one.
std::optional<uint16_t> ImageVersion(const Bytes& image)
{
    const std::string header = "0C0000F0";
    // One colon, eight header characters, four for the type and four for the version: an image
    // under 17 bytes has no room for them.
    if (image.size() < 1 + header.size() + 8 || image[0] != ':' ||
        !std::equal(header.begin(), header.end(), image.begin() + 1)) {
        return std::nullopt;
    }
    // Skips the four type digits. The text "00D2" in this place gives 210, that is version 2.10.
    const std::string digits(image.begin() + 1 + header.size() + 4, image.begin() + 1 + header.size() + 8);
    try {
        return static_cast<uint16_t>(std::stoul(digits, nullptr, 16));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

namespace {

constexpr uint16_t kClockRegister = 49097;
constexpr uint16_t kStatusRegister = 49100;
constexpr uint16_t kAddressRegister = 49200;
constexpr uint16_t kSerialSettingsRegister = 49201;
constexpr uint16_t kLevelModeRegister = 40056; // the level output a level logger logs: 3, 4 or 5
constexpr uint16_t kGoodCounter = 49206;
constexpr uint16_t kBadCounter = 49208;
constexpr uint16_t kExceptionCounter = 49209;
constexpr uint32_t kPowerManagementOff = 0x100;
constexpr uint32_t kOffline = 0x200;

// Tests two register ranges for a common register. The uint16_t operands are promoted to int, so
// the sums cannot wrap. A write of two registers at 49096 touches the clock at 49097..49099,
// because 49096 < 49100 and 49097 < 49098.
bool Overlaps(uint16_t reg, uint16_t count, uint16_t first, uint16_t n)
{
    return reg < first + n && first < reg + count;
}

bool HasCacheTimeoutRegister(uint16_t type)
{
    return (type >= 1 && type <= 12) || (type >= 15 && type <= 26) || type == 30 || type == 31 ||
           (type >= 0x8000 && type <= 0x8002);
}

} // namespace

Instrument::Instrument(const IClock& clock) : m_clock(clock) {}

Instrument::~Instrument() = default;

// Gives the host clock shifted by the offset that a clock write or the description set. The
// fraction counts 1/65536 s, so 32768 becomes 500 ms. The result is held at zero because the
// offset can be negative and the time is unsigned.
DeviceTime Instrument::DeviceNow() const
{
    DeviceTime now = m_clock.Now();
    int64_t ms = int64_t(now.seconds) * 1000 + int64_t(now.fraction) * 1000 / 65536 + m_clockOffsetMs;
    return AddMilliseconds(DeviceTime{}, static_cast<uint64_t>(std::max<int64_t>(ms, 0)));
}

// The boot code may report a register map of its own; 0 in the description means that it shares
// the application's. Access rules and command sequencing ask this method, so they can change with
// the switch to boot code.
uint16_t Instrument::RegisterMapVersion() const
{
    const DeviceDescription& d = m_desc.device;
    return m_boot && d.bootRegisterMap ? d.bootRegisterMap : d.registerMap;
}

uint16_t Instrument::PacketSize() const
{
    const DeviceDescription& d = m_desc.device;
    return m_boot && d.bootPacketSize ? d.bootPacketSize : d.packetSize;
}

// An explicit version in the description wins. Otherwise it follows the application's register
// map, even while the boot code runs.
uint16_t Instrument::DirectoryVersion() const
{
    if (m_desc.device.directoryVersion) {
        return m_desc.device.directoryVersion;
    }
    return m_desc.device.registerMap >= 3 ? 2 : 1;
}

// Rebuilds the whole instrument from the description and returns false with a text in `error` when
// a value or a part is refused. The order matters: registers exist before the sensors that work on
// them, and sensors before the logs that record them.
bool Instrument::Install(const InstrumentDescription& desc, std::string& error)
{
    m_desc = desc;
    const DeviceDescription& d = m_desc.device;
    if (d.address < 1 || d.address > 247) {
        error = "address must be 1..247";
        return false;
    }
    if (d.packetSize < 20) {
        error = "packet size must be at least 20";
        return false;
    }
    // Assigned in place: m_bank stays the same object, which the parts created below are given to
    // work on.
    m_bank = RegisterBank();
    m_address = d.address;
    m_boot = d.bootMode;
    m_clockOffsetMs = d.clockOffsetSeconds * 1000;
    m_sdi12Address = d.sdi12Address;
    m_sdi12Pairs = d.sdi12Pairs;
    InstallCommonRegisters();
    InstallFamilyRegisters();
    m_sensors = std::make_unique<SensorBank>(m_bank, m_clock,
                                             FamilyOf(d.typeId) == Family::Gravlock
                                                 ? SensorBank::kWideSensorStride
                                                 : SensorBank::kSensorStride);
    if (!m_sensors->Install(m_desc.sensors, error)) {
        return false;
    }
    // Comes after the built-in registers and the sensors, so a value from the description replaces
    // what they put there. Each such register also becomes writable.
    for (const auto& [reg, value] : d.registers) {
        m_bank.Define(reg, 1, true);
        m_bank.Set(reg, value);
    }
    // A level mode given by the description is the one the instrument measures in, as if written.
    if (HasSetupArea(d.typeId) && d.registers.count(kLevelModeRegister) != 0) {
        m_sensors->SetLevelParameterId(1, m_bank.Get(kLevelModeRegister));
    }
    KeepCalibrationValues();
    m_logs = std::make_unique<LogStore>(m_clock, *m_sensors);
    m_logs->SetLimits(d.maxLogs, d.logMemory);
    m_logs->SetUploadState(d.uploadState);
    SiteHeader site;
    site.deviceType = d.typeId;
    site.deviceSerial = d.serial;
    site.deviceName = d.name;
    site.siteName = d.site;
    site.latitude = d.latitude;
    site.longitude = d.longitude;
    site.altitude = d.elevation;
    m_logs->SetSiteHeader(site);
    for (const LogDescription& log : m_desc.logs) {
        std::vector<MetaTag> tags{{u"MetaVersion", 5, 2, 0, {}},
                                  {u"DeviceName", 9, 0, 0, d.name},
                                  {u"DeviceSerialNum", 5, d.serial, 0, {}},
                                  {u"DeviceTypeId", 3, d.typeId, 0, {}},
                                  {u"FirmwareRev", 3, d.firmware, 0, {}},
                                  {u"HardwareRev", 3, d.hardware, 0, {}},
                                  {u"LogChannelCount", 3, static_cast<uint32_t>(log.channels.size()), 0, {}}};
        // Adds five tags per channel, numbered from 0: the first channel gets "CH0
        // SensorConnection" and so on. Channel supplies the sensor type, parameter id and unit;
        // the measured value is not used here.
        for (size_t c = 0; c < log.channels.size(); ++c) {
            ChannelHeader h;
            float value = 0;
            m_sensors->Channel(log.channels[c].first, log.channels[c].second, h, value);
            std::u16string prefix = u"CH" + Utf8ToUtf16(std::to_string(c)) + u" ";
            tags.push_back({prefix + u"SensorConnection", 3, log.channels[c].first, 0, {}});
            tags.push_back({prefix + u"SensorId", 3, h.sensorType, 0, {}});
            tags.push_back({prefix + u"ParameterNumber", 3, log.channels[c].second, 0, {}});
            tags.push_back({prefix + u"ParameterId", 3, h.parameterId, 0, {}});
            tags.push_back({prefix + u"UnitsId", 3, h.unitId, 0, {}});
        }
        if (!m_logs->Add(log, tags, error)) {
            return false;
        }
    }
    // The instrument is itself the content behind the transfer, so Read, CheckWrite, CheckBlock,
    // Commit and LogCommand below are called from FileTransfer.
    m_transfer = std::make_unique<FileTransfer>(m_bank, static_cast<IFileContent&>(*this));
    return true;
}

// Lays out the registers that do not depend on the instrument family and fills them from the
// description. Blocks are defined before values are set. Some addresses exist only from a certain
// register map version on.
void Instrument::InstallCommonRegisters()
{
    const DeviceDescription& d = m_desc.device;
    RegisterBank& b = m_bank;
    b.Define(49000, 18, false); // identity, sizes, totals
    // Covers the last three words of the block before, 49015..49017, once more, this time as
    // writable.
    b.Define(49015, 3, true);   // battery install date
    b.Define(kDeviceCommandRegister, 1, true);
    // Runs 49019..49096: two texts of 32 registers each, three 64-bit coordinates of four and one
    // 32-bit value, ending right before the clock.
    b.Define(49019, 78, true); // names, coordinates, software register
    b.Define(kClockRegister, 3, true);
    // Read-only words 49100..49107. The last four, used memory and the active log with its status,
    // are brought up to date by Refresh.
    b.Define(kStatusRegister, 8, false);
    b.Set(49001, d.typeId);
    b.SetU32(49002, d.serial);
    b.SetTime(49004, d.manufactured);
    b.Set(49010, d.maxLogs);
    b.SetU32(49011, d.logMemory);
    b.SetU32(49013, d.batteryTotal);
    b.SetTime(49015, d.batteryInstalled);
    b.SetText(49019, d.name, 32);
    b.SetText(49051, d.site, 32);
    b.SetF64(49083, d.latitude);
    b.SetF64(49087, d.longitude);
    b.SetF64(49091, d.elevation);
    b.SetU32(49095, d.software);
    b.SetU32(kStatusRegister, d.status);
    b.SetU32(49102, d.batteryUsed);
    if (d.registerMap >= 3) {
        b.Define(49108, 8, false);
        b.SetBytes(49108, Bytes(d.guid.begin(), d.guid.end()));
    }
    FileTransfer::DefineRegisters(b);
    b.Define(kAddressRegister, 4, true);
    // Words 49204..49209. The counters of good, bad and exception messages start at 49206, the
    // good one taking two registers.
    b.Define(49204, 6, false);
    b.Set(kAddressRegister, d.address);
    b.Set(kSerialSettingsRegister, d.serialSettings);
    b.Set(49202, d.eom);
    b.Set(49203, d.eos);
    if (d.registerMap >= 3 && HasCacheTimeoutRegister(d.typeId)) {
        b.Define(49463, 1, true);
        b.Set(49463, d.cacheTimeoutMs);
    }
    b.Define(49500, 1, false);
    b.Set(49500, d.ioConfig);
    b.Define(49507, 1, true);
    // The same kind of block in two places: two words and two floats (six registers) from map
    // version 2 on, one word and two floats (five registers) before.
    if (d.registerMap >= 2) {
        b.Define(49501, 6, true);
        b.Set(49501, 1);
        b.Set(49502, 1);
        b.SetF32(49503, 100.0f);
        b.SetF32(49505, 0.0f);
    } else {
        b.Define(40115, 5, true);
        b.Set(40115, 1);
        b.SetF32(40116, 100.0f);
        b.SetF32(40118, 0.0f);
    }
}

// Adds what depends on the device type, in two ways: fixed addresses per family, and addresses
// looked up through FamilyRegistersOf for the type and probe map. The type, not the register map
// version, decides here.
void Instrument::InstallFamilyRegisters()
{
    const DeviceDescription& d = m_desc.device;
    RegisterBank& b = m_bank;
    Family family = FamilyOf(d.typeId);
    if (HasSetupArea(d.typeId)) {
        // Level, gravity and offset set-up of the family: plain storage the program writes.
        b.Define(40001, 199, true);
        b.Set(kLevelModeRegister, 3);
        b.SetF32(family == Family::Ovrin ? 40122 : 40100, 1.0f);
        if (family == Family::Ovrin) {
            b.SetF32(40154, 1.0f);
            // The conductivity sensor compensates its specific conductance as shipped: linearly to
            // 25 degrees C with 0.0191 per degree, the curve's first coefficient 1.
            b.SetF32(40132, 25.0f);
            b.SetF32(40134, 0.0191f);
            b.SetF32(40136, 1.0f);
        }
    }
    if (family == Family::Zephal) {
        b.Define(47002, 1, true); // current-loop sample interval (s)
    }
    if (family == Family::Gravlock) {
        b.Define(47003, 1, true); // dynamic specific gravity; the program writes 0 to switch it off
        // The automatic salinity correction and barometric compensation switches, both off.
        b.Define(47001, 2, true);
    }
    if (family == Family::BlueTooth) {
        // Battery voltage (mV), pass key, and the nine words of the scan schedule.
        b.Define(47001, 1, false);
        b.Set(47001, d.internalBattery);
        b.Define(47002, 10, true);
    }
    if (family == Family::Gravlock) {
        // The switch of the dynamic specific gravity, which the sonde works out itself.
        b.Define(47003, 1, true);
    }
    FamilyRegisters r = FamilyRegistersOf(d.typeId, d.probeMap);
    // A register number of 0 in the lookup means that the type lacks the field, so nothing is
    // defined for it.
    auto fixed = [&](uint16_t reg, uint16_t count) {
        if (reg) {
            b.Define(reg, count, false);
        }
    };
    fixed(r.templateVersion, 1);
    b.Set(r.templateVersion, d.probeMap);
    fixed(r.externalVoltage, 1);
    b.Set(r.externalVoltage, d.externalVoltage);
    fixed(r.internalBattery, 1);
    b.Set(r.internalBattery, d.internalBattery);
    fixed(r.totalMeasurements, 2);
    if (r.totalMeasurements) {
        b.SetU32(r.totalMeasurements, d.totalMeasurements);
    }
    fixed(r.totalBattery, 2);
    if (r.totalBattery) {
        b.SetU32(r.totalBattery, d.batteryTotal);
    }
    if (r.cacheTimeout) {
        b.Define(r.cacheTimeout, 1, true);
        b.Set(r.cacheTimeout, d.cacheTimeoutMs);
    }
    if (r.scratchPad) {
        b.Define(r.scratchPad, 10, true);
    }
}

// Tells the sensor bank which calibration registers to keep and whether the family knows the
// continuous calibration command. Install calls it once the description's own register values are
// in the bank.
void Instrument::KeepCalibrationValues()
{
    const Family family = FamilyOf(m_desc.device.typeId);
    m_sensors->SetContinuousCalibrationCommand(family == Family::Pellix || family == Family::Ovrin ||
                                               family == Family::Kestiv);
    switch (family) {
    case Family::Zephal: // the calibration readings, slope and offset
        // For sensor 1, the sixteen registers 40126..40141.
        m_sensors->KeepCalibrationValues(1, 40126, 16);
        break;
    default:
        break;
    }
    m_sensors->KeepBlockCalibrationValues();
}

// Builds a fixed record of 23 bytes: three single bytes, six words, the four-byte serial number
// and two more words. A client learns from it which code is running and which register map and
// packet size hold.
Bytes Instrument::SlaveIdData() const
{
    const DeviceDescription& d = m_desc.device;
    Bytes out;
    ByteWriter w(out);
    w.U8(0x57);
    // 0xFF while the application runs, 0x00 in boot code; the map version and packet size further
    // down switch along with it.
    w.U8(m_boot ? 0x00 : 0xFF);
    w.U8(1);
    w.U16(0x5457);
    w.U16(d.typeId);
    w.U16(d.firmware);
    w.U16(d.bootVersion);
    w.U16(d.hardware);
    w.U16(RegisterMapVersion());
    w.U32(d.serial);
    w.U16(PacketSize());
    w.U16(static_cast<uint16_t>(d.maxBaudId - 5));
    return out;
}

// Brings the registers that change by themselves up to date before a read. Tick runs first so that
// the memory and status figures taken from the logs belong to the present moment.
void Instrument::Refresh()
{
    m_logs->Tick();
    m_bank.SetTime(kClockRegister, DeviceNow());
    m_bank.SetU32(49104, m_logs->UsedMemory());
    m_bank.Set(49106, m_logs->ActiveLog());
    m_bank.Set(49107, m_logs->ActiveStatus());
}

// Applies the access rules that hold before the bank's own checks. With register map 3 or later
// the ten file registers are refused in either mode, since transfers are then set up by records.
void Instrument::CheckBootAccess(uint16_t reg, uint16_t count, bool write) const
{
    bool fileRegisters = Overlaps(reg, count, FileTransfer::kCommandRegister, 10);
    if (fileRegisters && RegisterMapVersion() >= 3) {
        // The command sequence on registers belongs to the older register protocol only.
        throw ModbusException{kIllegalAddress};
    }
    if (!m_boot) {
        return;
    }
    // The request must lie wholly inside 49150..49159: ten registers from 49150 pass in boot code,
    // eleven do not.
    bool inFileBlock =
        reg >= FileTransfer::kCommandRegister && reg + count <= FileTransfer::kCommandRegister + 10;
    // The only other access in boot code is a write of the device command register by itself.
    bool command = write && reg == kDeviceCommandRegister && count == 1;
    if (!inFileBlock && !command) {
        throw ModbusException{kIllegalAddress};
    }
}

std::vector<uint16_t> Instrument::ReadRegisters(uint16_t reg, uint16_t count)
{
    // Input registers are a second view of the holding registers 10000 higher: 30001 reads 40001.
    // The boot code does not offer this view.
    if (reg >= 30001 && reg <= 39999) {
        if (m_boot) {
            throw ModbusException{kIllegalAddress};
        }
        reg = static_cast<uint16_t>(reg + 10000);
    }
    CheckBootAccess(reg, count, false);
    // A refused range throws here, before Refresh and the sensors do any work for it.
    m_bank.CheckRead(reg, count);
    Refresh();
    // Gives the sensors the chance to act on the requested range before its values are copied out.
    m_sensors->BeforeRead(reg, count);
    std::vector<uint16_t> values;
    for (uint16_t i = 0; i < count; ++i) {
        values.push_back(m_bank.Get(static_cast<uint16_t>(reg + i)));
    }
    return values;
}

// Works in three steps: check the whole request, store all words, then act on them. A refusal
// during the checks leaves the registers as they were, while an exception from AfterWrite comes
// after the words are stored.
void Instrument::WriteRegisters(uint16_t reg, const std::vector<uint16_t>& values)
{
    uint16_t count = static_cast<uint16_t>(values.size());
    CheckBootAccess(reg, count, true);
    m_bank.CheckWrite(reg, count);
    if (Overlaps(reg, count, kAddressRegister, 1)) {
        // The index is the distance from the start of the write: with a start at 49198 the address
        // is values[2]. The overlap test makes sure that it exists.
        uint16_t address = values[kAddressRegister - reg];
        if (address < 1 || address > 247) {
            throw ModbusException{kIllegalFieldValue};
        }
    }
    for (uint16_t i = 0; i < count; ++i) {
        m_bank.Set(static_cast<uint16_t>(reg + i), values[i]);
    }
    AfterWrite(reg, count);
}

// Carries out the effects of a write. It reads the values back from the bank, so a request that
// changes only part of a multi-word field is combined with the words already there.
void Instrument::AfterWrite(uint16_t reg, uint16_t count)
{
    if (Overlaps(reg, count, kClockRegister, 3)) {
        DeviceTime set = m_bank.GetTime(kClockRegister);
        DeviceTime now = m_clock.Now();
        auto ms = [](DeviceTime t) { return int64_t(t.seconds) * 1000 + int64_t(t.fraction) * 1000 / 65536; };
        // Only the distance to the host clock is kept: setting 1010.5 s while the host says 1000 s
        // stores 10500, and DeviceNow adds it from then on.
        m_clockOffsetMs = ms(set) - ms(now);
        Bytes body;
        ByteWriter w(body);
        w.U32(set.seconds);
        w.U16(set.fraction);
        m_logs->AddDeviceNote(1, body);
    }
    if (Overlaps(reg, count, kAddressRegister, 1)) {
        // The address in use stays as it is until ApplyPending; the range was checked in
        // WriteRegisters.
        m_pendingAddress = m_bank.Get(kAddressRegister);
    }
    for (uint16_t i = 0; i < count; ++i) {
        m_sensors->HandleWrite(static_cast<uint16_t>(reg + i));
    }
    if (HasSetupArea(m_desc.device.typeId) && Overlaps(reg, count, kLevelModeRegister, 1)) {
        m_sensors->SetLevelParameterId(1, m_bank.Get(kLevelModeRegister));
    }
    if (Overlaps(reg, count, kDeviceCommandRegister, 1)) {
        RunDeviceCommand(m_bank.Get(kDeviceCommandRegister));
    }
    // Stands last, with all words stored, so one write can carry the command together with the
    // file number, size and times that OnCommandRegister reads from the bank.
    if (Overlaps(reg, count, FileTransfer::kCommandRegister, 1)) {
        m_transfer->OnCommandRegister(m_bank.Get(FileTransfer::kCommandRegister));
    }
}

// Executes one command word. Below map version 3 a command must be armed by kCommandStart; the
// arming lasts for further commands until a 0 or a change between boot code and application clears
// it.
void Instrument::RunDeviceCommand(uint16_t word)
{
    m_deviceCommands.push_back(word);
    // Cleared before the checks, so the register reads 0 afterwards whether or not the command was
    // accepted.
    m_bank.Set(kDeviceCommandRegister, 0);
    bool sequenced = RegisterMapVersion() < 3;
    if (word == 0 || word == kCommandStart) {
        m_commandArmed = word == kCommandStart;
        return;
    }
    if (sequenced && !m_commandArmed) {
        throw ModbusException{kBadDeviceCommandSequence};
    }
    // In boot code only the switch command gets through, and there it changes nothing.
    if (m_boot && word != kSwitchToBootCode) {
        throw ModbusException{kIllegalFieldValue};
    }
    // The cases edit this copy, which is stored at the end; a refused command throws before that
    // and leaves the status alone.
    uint32_t status = m_bank.GetU32(kStatusRegister);
    switch (word) {
    case 0xD006:
        m_bank.SetU32(kGoodCounter, 0);
        m_bank.Set(kBadCounter, 0);
        m_bank.Set(kExceptionCounter, 0);
        break;
    case 0xD007:
        status |= kPowerManagementOff;
        break;
    case 0xD008:
        status &= ~kPowerManagementOff;
        break;
    case 0xD009:
        status |= kOffline;
        m_logs->AddDeviceNote(4, {});
        break;
    case 0xD00A:
        status &= ~kOffline;
        m_sensors->EndContinuousCalibration();
        m_logs->AddDeviceNote(5, {});
        break;
    case 0xD00B:
        // Keeps the two flags that are set by commands and clears all other status bits.
        status &= kPowerManagementOff | kOffline;
        break;
    case 0xD00C: // factory defaults: address 1, 19200 baud 8E1 RTU
        m_bank.Set(kSerialSettingsRegister, 0x0012);
        m_bank.Set(kAddressRegister, 1);
        // The registers show the defaults at once, but the instrument listens at the old address
        // until the current request is done.
        m_pendingAddress = 1;
        break;
    case kSwitchToBootCode:
        if (!m_boot) {
            m_pendingBoot = true;
        }
        break;
    default:
        throw ModbusException{kIllegalFieldValue};
    }
    m_bank.SetU32(kStatusRegister, status);
}

// Switches at once, without going through the pending flag. A started command sequence or transfer
// belongs to the application and is dropped, including bytes not yet committed.
void Instrument::EnterBootCode()
{
    m_boot = true;
    m_commandArmed = false;
    m_transfer->Reset();
}

// Carries out what a request could only announce; FrameInstrument calls it after building the
// answer. Each pending mark is cleared as it is handled, so a second call does nothing.
void Instrument::ApplyPending()
{
    // 0 can mean "none pending" because valid addresses start at 1.
    if (m_pendingAddress) {
        m_address = m_pendingAddress;
        m_bank.Set(kAddressRegister, m_address);
        m_pendingAddress = 0;
    }
    if (m_pendingBoot) {
        m_pendingBoot = false;
        EnterBootCode();
    }
    if (m_pendingApplication) {
        // The new application starts once the boot code has the whole image.
        m_pendingApplication = false;
        m_boot = false;
        m_commandArmed = false;
        m_transfer->Reset();
    }
}

void Instrument::CountGood()
{
    m_bank.SetU32(kGoodCounter, m_bank.GetU32(kGoodCounter) + 1);
}

void Instrument::CountBad()
{
    // A 16-bit counter: after 65535 it goes back to 0.
    m_bank.Set(kBadCounter, static_cast<uint16_t>(m_bank.Get(kBadCounter) + 1));
}

void Instrument::CountException()
{
    m_bank.Set(kExceptionCounter, static_cast<uint16_t>(m_bank.Get(kExceptionCounter) + 1));
}

SetupRecord Instrument::FileSetup(const SetupRecord& request)
{
    // Older register maps announce transfers through the file registers, so the function itself is
    // unknown to them.
    if (RegisterMapVersion() < 3) {
        throw ModbusException{kIllegalFunction};
    }
    return m_transfer->OnSetup(request);
}

Bytes Instrument::ReadFileBlock(uint32_t offset, uint16_t count, bool& longForm, bool& atEnd)
{
    Bytes data = m_transfer->ReadBlock(offset, count, atEnd);
    // Tells the caller which answer form to use, depending on how the running read was announced.
    longForm = m_transfer->ExtendedRead();
    return data;
}

void Instrument::WriteFileBlock(uint32_t offset, const Bytes& data)
{
    m_transfer->WriteBlock(offset, data);
}

// Returns the record of one log without opening a transfer, so a transfer in progress is not
// touched. The record layout is always version 2 here, whatever DirectoryVersion says.
Bytes Instrument::DirectoryRecord(uint16_t fileNumber)
{
    if (m_boot || RegisterMapVersion() < 3) {
        throw ModbusException{kIllegalFunction};
    }
    m_logs->Tick();
    SimLog* log = m_logs->Find(fileNumber);
    if (!log) {
        throw ModbusException{kBadFileNumber};
    }
    return EncodeDirectoryRecord(m_logs->Entry(*log), 2);
}

// Produces the complete content for a read command; FileTransfer then cuts it into blocks. The
// command selects the kind of content and, for 0xF000, the file number selects which general file.
Bytes Instrument::Read(uint16_t command, uint16_t fileNumber, DeviceTime start, DeviceTime stop)
{
    if (m_boot) {
        throw ModbusException{kBadFileNumber};
    }
    std::optional<TimeRange> range;
    // Only these two commands look at the interval. 0xF004 and 0xF007 use the same functions with
    // an empty range, meaning no time limit. Equal start and stop are accepted.
    if (command == 0xF005 || command == 0xF008) {
        if (stop < start) {
            throw ModbusException{kBadFileInterval};
        }
        range = TimeRange{start, stop};
    }
    switch (command) {
    case 0xF000:
        if (fileNumber == kDirectoryFile) {
            m_logs->Tick();
            return BuildDirectoryFile(m_logs->Directory(), DirectoryVersion());
        }
        if (fileNumber == kFileTypesFile) {
            Bytes out;
            ByteWriter w(out);
            // Two leading words, the second one the number of types, then two words per type:
            // three types make 16 bytes.
            w.U16(1);
            w.U16(static_cast<uint16_t>(m_desc.device.logTypes.size()));
            for (const SupportedLogType& t : m_desc.device.logTypes) {
                w.U16(t.type);
                w.U16(t.version);
            }
            return out;
        }
        if (fileNumber == kSdi12File) {
            return Sdi12File();
        }
        throw ModbusException{fileNumber == kFirmwareFile ? kBadFileNumber : kBadFileCommand};
    case 0xF002:
        return m_logs->ConfigurationBlock(fileNumber);
    case 0xF004:
    case 0xF005:
        return m_logs->NotesBlock(fileNumber, range);
    case 0xF007:
    case 0xF008:
        return m_logs->DataBlock(fileNumber, range);
    case 0xF009: {
        m_logs->Tick();
        SimLog* log = m_logs->Find(fileNumber);
        if (!log) {
            throw ModbusException{kBadFileNumber};
        }
        // A directory file with a single entry. It can be reached through the command register
        // only, because OnSetup refuses this command.
        return BuildDirectoryFile({m_logs->Entry(*log)}, DirectoryVersion());
    }
    default:
        throw ModbusException{kBadFileCommand};
    }
}

// Decides before a transfer starts whether the target and the announced size are acceptable, so
// that no blocks are sent in vain. CheckBlock and Commit look at the content later.
void Instrument::CheckWrite(uint16_t command, uint16_t fileNumber, uint32_t size)
{
    // True when exactly one of the two holds: firmware offered to the application, or something
    // else offered to the boot code.
    if (m_boot != (command == 0xF001 && fileNumber == kFirmwareFile)) {
        // Firmware goes to the boot code only; the boot code takes nothing else.
        throw ModbusException{kBadFileNumber};
    }
    switch (command) {
    case 0xF001:
        if (fileNumber == kSdi12File) {
            // Six bytes are the three leading words that StoreSdi12File reads before the pairs.
            if (size < 6) {
                throw ModbusException{kBadFileSize};
            }
        } else if (fileNumber != kFirmwareFile) {
            throw ModbusException{kBadFileNumber};
        } else if (size == 0) {
            throw ModbusException{kBadFileSize};
        }
        return;
    case 0xF003:
        if (fileNumber == 0 || fileNumber >= kFirmwareFile) {
            throw ModbusException{kBadFileNumber};
        }
        if (size == 0) {
            throw ModbusException{kBadFileSize};
        }
        return;
    case 0xF006:
        if (!m_logs->Find(fileNumber)) {
            throw ModbusException{kBadFileNumber};
        }
        if (size == 0 || size > 246) {
            throw ModbusException{kBadFileSize};
        }
        return;
    default:
        throw ModbusException{kBadFileCommand};
    }
}

void Instrument::CheckBlock(uint16_t command, uint16_t fileNumber, uint32_t, const Bytes& block)
{
    // The boot code programs whole hex records: every block ends at a line end.
    if (command == 0xF001 && fileNumber == kFirmwareFile && block.size() > 1 && block.back() != '\n') {
        throw ModbusException{kBadFileBlock};
    }
}

// Receives the full content after the last block. FileTransfer has already gone back to idle, so
// if an exception is raised here the client has to send the file again.
void Instrument::Commit(uint16_t command, uint16_t fileNumber, const Bytes& data)
{
    switch (command) {
    case 0xF001:
        if (fileNumber == kFirmwareFile) {
            m_firmware = data;
            ++m_firmwareUpdates;
            // The boot code goes on until ApplyPending, so the answer to the closing command still
            // comes from it.
            m_pendingApplication = true;
            // The new application reports the version its image's header record names.
            if (const std::optional<uint16_t> version = ImageVersion(data)) {
                m_desc.device.firmware = *version;
            }
        } else {
            StoreSdi12File(data);
        }
        return;
    case 0xF003:
        m_logs->WriteConfiguration(fileNumber, data);
        return;
    case 0xF006:
        m_logs->WriteUserNote(fileNumber, data);
        return;
    default:
        throw ModbusException{kBadFileCommand};
    }
}

void Instrument::LogCommand(uint16_t command, uint16_t fileNumber)
{
    if (m_boot) {
        throw ModbusException{kBadFileNumber};
    }
    m_logs->Command(command, fileNumber);
}

// Writes the current settings in the layout that StoreSdi12File accepts: three words and then two
// per pair, so two pairs make 14 bytes.
Bytes Instrument::Sdi12File() const
{
    Bytes out;
    ByteWriter w(out);
    w.U16(1);
    w.U16(static_cast<uint16_t>(m_sdi12Address));
    w.U16(static_cast<uint16_t>(m_sdi12Pairs.size()));
    for (const auto& [sensor, parameter] : m_sdi12Pairs) {
        w.U16(sensor);
        w.U16(parameter);
    }
    return out;
}

// Checks the whole file before changing a member; a refused file therefore leaves the old address
// and pairs in use.
void Instrument::StoreSdi12File(const Bytes& data)
{
    ByteReader r(data);
    uint16_t version = r.U16();
    uint16_t address = r.U16();
    uint16_t count = r.U16();
    bool addressOk = (address >= '0' && address <= '9') || (address >= 'a' && address <= 'z') ||
                     (address >= 'A' && address <= 'Z');
    // The length must match the count exactly: three pairs need 18 bytes. After this test the
    // reads in the loop cannot run past the end.
    if (r.Failed() || version != 1 || !addressOk || data.size() != 6u + 4u * count) {
        throw ModbusException{kBadFileBlock};
    }
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t sensor = r.U16();
        uint16_t parameter = r.U16();
        if (sensor < 1 || sensor > 32 || parameter < 1 || parameter > 32) {
            throw ModbusException{kBadFileBlock};
        }
        pairs.emplace_back(sensor, parameter);
    }
    m_sdi12Address = static_cast<char16_t>(address);
    m_sdi12Pairs = pairs;
}

} // namespace velsim
