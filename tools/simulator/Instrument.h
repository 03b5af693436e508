#pragma once
// One simulated instrument: its registers, sensors, logs and device files, the device commands,
// file transfer and boot code. It works on register numbers and file records; the Modbus
// functions are decoded by ModbusSlave. Not thread-safe: one caller at a time.

#include "Description.h"
#include "FileTransfer.h"
#include "LogStore.h"
#include "RegisterBank.h"
#include "SensorBank.h"

#include <memory>
#include <string>
#include <vector>

namespace velsim {

class Instrument : private IFileContent
{
public:
    // Device command words of register 49018.
    static constexpr uint16_t kCommandStart = 0x0001;     // arms a command below register map 3
    static constexpr uint16_t kSwitchToBootCode = 0xD00E; // application -> boot code
    static constexpr uint16_t kDeviceCommandRegister = 49018;

    // Device file numbers.
    static constexpr uint16_t kFirmwareFile = 65000;
    static constexpr uint16_t kDirectoryFile = 65001;
    static constexpr uint16_t kFileTypesFile = 65002;
    static constexpr uint16_t kSdi12File = 65003;

    explicit Instrument(const IClock& clock);
    ~Instrument() override;

    // Builds the instrument; false with a reason for a description it cannot run.
    bool Install(const InstrumentDescription& desc, std::string& error);

    uint16_t Address() const { return m_address; }
    bool InBootCode() const { return m_boot; }
    void EnterBootCode();
    // The register map version and packet size of the code that runs now.
    uint16_t RegisterMapVersion() const;
    uint16_t PacketSize() const;
    const DeviceDescription& Device() const { return m_desc.device; }

    // The 23 data bytes of the Report Slave ID answer.
    Bytes SlaveIdData() const;

    // Register access by register number (3xxxx input registers read the 4xxxx cells).
    // Raise ModbusException for missing, read-only or unavailable registers.
    std::vector<uint16_t> ReadRegisters(uint16_t reg, uint16_t count);
    void WriteRegisters(uint16_t reg, const std::vector<uint16_t>& values);

    // Vendor functions.
    SetupRecord FileSetup(const SetupRecord& request);
    Bytes ReadFileBlock(uint32_t offset, uint16_t count, bool& longForm, bool& atEnd);
    void WriteFileBlock(uint32_t offset, const Bytes& data);
    Bytes DirectoryRecord(uint16_t fileNumber); // 224 bytes, version 2

    // Changes that take effect after the answer went out (new address, boot switch, restart).
    void ApplyPending();

    void CountGood();
    void CountBad();
    void CountException();

    RegisterBank& Bank() { return m_bank; }
    LogStore& Logs() { return *m_logs; }
    SensorBank& Sensors() { return *m_sensors; }
    FileTransfer& Transfer() { return *m_transfer; }
    const Bytes& FirmwareImage() const { return m_firmware; }
    uint32_t FirmwareUpdates() const { return m_firmwareUpdates; }
    const std::vector<uint16_t>& DeviceCommandsSeen() const { return m_deviceCommands; }
    // The instrument's clock now.
    DeviceTime DeviceNow() const;
    // The SDI-12 set-up it holds: its address and the (sensor port, parameter) pairs it puts out.
    char16_t Sdi12Address() const { return m_sdi12Address; }
    const std::vector<std::pair<uint16_t, uint16_t>>& Sdi12Pairs() const { return m_sdi12Pairs; }

private:
    // IFileContent
    Bytes Read(uint16_t command, uint16_t fileNumber, DeviceTime start, DeviceTime stop) override;
    void CheckWrite(uint16_t command, uint16_t fileNumber, uint32_t size) override;
    void CheckBlock(uint16_t command, uint16_t fileNumber, uint32_t offset, const Bytes& block) override;
    void Commit(uint16_t command, uint16_t fileNumber, const Bytes& data) override;
    void LogCommand(uint16_t command, uint16_t fileNumber) override;

    void InstallCommonRegisters();
    void InstallFamilyRegisters();
    // The calibration values that a port's 0xE003 puts back, as the description left them.
    void KeepCalibrationValues();
    void Refresh();
    void CheckBootAccess(uint16_t reg, uint16_t count, bool write) const;
    void AfterWrite(uint16_t reg, uint16_t count);
    void RunDeviceCommand(uint16_t word);
    uint16_t DirectoryVersion() const;
    Bytes Sdi12File() const;
    void StoreSdi12File(const Bytes& data);

    const IClock& m_clock;
    InstrumentDescription m_desc;
    RegisterBank m_bank;
    std::unique_ptr<SensorBank> m_sensors;
    std::unique_ptr<LogStore> m_logs;
    std::unique_ptr<FileTransfer> m_transfer;
    uint16_t m_address = 1;
    bool m_boot = false;
    int64_t m_clockOffsetMs = 0;
    bool m_commandArmed = false;
    char16_t m_sdi12Address = u'0';
    std::vector<std::pair<uint16_t, uint16_t>> m_sdi12Pairs;
    Bytes m_firmware;
    uint32_t m_firmwareUpdates = 0;
    std::vector<uint16_t> m_deviceCommands;

    uint16_t m_pendingAddress = 0;
    bool m_pendingBoot = false;
    bool m_pendingApplication = false;
};

} // namespace velsim
