#pragma once
// The instrument side of file transfer. Below register map version 3 a command sequence on the
// file registers 49150.. announces a transfer; from version 3 a function-102 set-up record does.
// Blocks then move with functions 100 (read) and 101 (write); the idle command ends a transfer
// and commits what was written.

#include "Clock.h"
#include "RegisterBank.h"

#include <cstdint>
#include <vector>

namespace velsim {

struct SetupRecord
{
    uint16_t command = 0;
    uint16_t fileNumber = 0;
    uint32_t size = 0;
    DeviceTime start;
    DeviceTime stop;
};

// Where the transferred bytes come from and go to; each call may raise a ModbusException.
class IFileContent
{
public:
    virtual ~IFileContent() = default;
    // Bytes to read for a read command (0xF000, 0xF002, 0xF004/5, 0xF007/8, 0xF009).
    virtual Bytes Read(uint16_t command, uint16_t fileNumber, DeviceTime start, DeviceTime stop) = 0;
    // Whether a write command (0xF001, 0xF003, 0xF006) may go to that file, before any byte moves.
    virtual void CheckWrite(uint16_t command, uint16_t fileNumber, uint32_t size) = 0;
    // One written block, checked as it arrives (firmware blocks end at line ends).
    virtual void CheckBlock(uint16_t command, uint16_t fileNumber, uint32_t offset, const Bytes& block) = 0;
    virtual void Commit(uint16_t command, uint16_t fileNumber, const Bytes& data) = 0;
    virtual void LogCommand(uint16_t command, uint16_t fileNumber) = 0;
};

class FileTransfer
{
public:
    static constexpr uint16_t kCommandRegister = 49150;
    static constexpr uint16_t kFileNumberRegister = 49151;
    static constexpr uint16_t kSizeRegister = 49152;
    static constexpr uint16_t kStartRegister = 49154;
    static constexpr uint16_t kStopRegister = 49157;
    static constexpr uint32_t kMaxWriteSize = 16u * 1024 * 1024;

    FileTransfer(RegisterBank& bank, IFileContent& content);

    static void DefineRegisters(RegisterBank& bank);

    // A command word written to 49150 (register protocol).
    void OnCommandRegister(uint16_t word);
    // A function-102 request; returns the answer record.
    SetupRecord OnSetup(const SetupRecord& request);
    // Function 100: up to `count` bytes from `offset` of the file being read.
    Bytes ReadBlock(uint32_t offset, uint16_t count, bool& atEnd);
    // Function 101.
    void WriteBlock(uint32_t offset, const Bytes& data);
    // Whether the running read was announced by function 102 (answers then carry the long form).
    bool ExtendedRead() const { return m_extended; }
    void Reset();

    // Counters for tests and the console.
    uint32_t BlocksRead() const { return m_blocksRead; }
    uint32_t BlocksWritten() const { return m_blocksWritten; }
    const std::vector<uint16_t>& CommandsSeen() const { return m_commands; }

private:
    enum class State
    {
        Idle,
        Sequence,
        Reading,
        Writing
    };

    static bool IsRead(uint16_t cmd);
    static bool IsWrite(uint16_t cmd);
    static bool IsLogCommand(uint16_t cmd) { return cmd >= 0xF010 && cmd <= 0xF016; }
    void StartRead(uint16_t cmd, uint16_t file, DeviceTime start, DeviceTime stop, bool extended);
    void StartWrite(uint16_t cmd, uint16_t file, uint32_t size);
    void CommitPending();

    RegisterBank& m_bank;
    IFileContent& m_content;
    State m_state = State::Idle;
    bool m_extended = false;
    uint16_t m_command = 0;
    uint16_t m_file = 0;
    Bytes m_data;
    std::vector<bool> m_written;
    uint32_t m_blocksRead = 0;
    uint32_t m_blocksWritten = 0;
    std::vector<uint16_t> m_commands;
};

} // namespace velsim
