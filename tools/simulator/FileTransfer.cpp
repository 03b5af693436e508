/*
 * Runs one file transfer at a time as a small state machine. A transfer is announced either by
 * command words on registers or by a set-up record; both ways meet in StartRead and StartWrite,
 * which fill the shared buffer m_data and set the state that ReadBlock and WriteBlock insist on.
 * Read content is fetched whole at the start, and written content is gathered in the buffer and
 * handed to IFileContent only when command 0 arrives.
 */
#include "FileTransfer.h"

#include "ModbusException.h"

#include <algorithm>

namespace velsim {

FileTransfer::FileTransfer(RegisterBank& bank, IFileContent& content) : m_bank(bank), m_content(content) {}

void FileTransfer::DefineRegisters(RegisterBank& bank)
{
    bank.Define(kCommandRegister, 10, true);
}

bool FileTransfer::IsRead(uint16_t cmd)
{
    return cmd == 0xF000 || cmd == 0xF002 || cmd == 0xF004 || cmd == 0xF005 || cmd == 0xF007 ||
           cmd == 0xF008 || cmd == 0xF009;
}

bool FileTransfer::IsWrite(uint16_t cmd)
{
    return cmd == 0xF001 || cmd == 0xF003 || cmd == 0xF006;
}

void FileTransfer::Reset()
{
    m_state = State::Idle;
    m_extended = false;
    m_data.clear();
    m_written.clear();
}

void FileTransfer::StartRead(uint16_t cmd, uint16_t file, DeviceTime start, DeviceTime stop, bool extended)
{
    m_data = m_content.Read(cmd, file, start, stop);
    m_written.clear();
    m_command = cmd;
    m_file = file;
    m_extended = extended;
    m_state = State::Reading;
}

void FileTransfer::StartWrite(uint16_t cmd, uint16_t file, uint32_t size)
{
    // The limit is tested before the buffer is allocated, because the size comes straight from the
    // request.
    if (size > kMaxWriteSize) {
        throw ModbusException{kBadFileSize};
    }
    m_content.CheckWrite(cmd, file, size);
    m_data.assign(size, 0);
    m_written.assign(size, false);
    m_command = cmd;
    m_file = file;
    m_extended = false;
    m_state = State::Writing;
}

// Hands over a finished write; in other states it does nothing. Data, command and file are taken
// out and the state reset first, so the transfer is over even when the completeness check or
// Commit throws.
void FileTransfer::CommitPending()
{
    if (m_state != State::Writing) {
        return;
    }
    Bytes data = std::move(m_data);
    // One flag per byte: if 90 of 100 announced bytes arrived, ten flags are still false and
    // nothing is committed.
    bool complete = std::all_of(m_written.begin(), m_written.end(), [](bool b) { return b; });
    uint16_t cmd = m_command;
    uint16_t file = m_file;
    Reset();
    if (!complete) {
        throw ModbusException{kBadFileSize};
    }
    m_content.Commit(cmd, file, data);
}

void FileTransfer::OnCommandRegister(uint16_t word)
{
    m_commands.push_back(word);
    m_bank.Set(kCommandRegister, word);
    if (word == 0) {
        CommitPending();
        Reset();
        return;
    }
    if (word == 1) {
        if (m_state != State::Idle) {
            throw ModbusException{kBadFileCommandSequence};
        }
        m_state = State::Sequence;
        return;
    }
    // Apart from 0, a command needs a preceding 1, which moved the state from Idle to Sequence.
    if (m_state == State::Idle) {
        throw ModbusException{kBadFileCommandSequence};
    }
    uint16_t file = m_bank.Get(kFileNumberRegister);
    if (word == 2) { // ready for the next block of the same download
        m_data.clear();
        m_written.clear();
        m_state = State::Sequence;
    } else if (IsRead(word)) {
        StartRead(word, file, m_bank.GetTime(kStartRegister), m_bank.GetTime(kStopRegister), false);
        // The client reads the size of the download from here; for a write it is the client that
        // fills this register before the command.
        m_bank.SetU32(kSizeRegister, static_cast<uint32_t>(m_data.size()));
    } else if (IsWrite(word)) {
        StartWrite(word, file, m_bank.GetU32(kSizeRegister));
    } else if (IsLogCommand(word)) {
        m_content.LogCommand(word, file);
        m_state = State::Sequence;
    } else {
        throw ModbusException{kBadFileCommand};
    }
}

SetupRecord FileTransfer::OnSetup(const SetupRecord& request)
{
    m_commands.push_back(request.command);
    SetupRecord answer = request;
    if (request.command == 0) {
        CommitPending();
        Reset();
        return answer;
    }
    if (request.command == 0xF009) { // single records come with function 103 on this path
        throw ModbusException{kBadFileCommand};
    }
    // No opening command is needed on this path: a new announcement drops whatever transfer was
    // running, uncommitted bytes included.
    if (IsRead(request.command)) {
        Reset();
        StartRead(request.command, request.fileNumber, request.start, request.stop, true);
        answer.size = static_cast<uint32_t>(m_data.size());
    } else if (IsWrite(request.command)) {
        Reset();
        StartWrite(request.command, request.fileNumber, request.size);
    } else if (IsLogCommand(request.command)) {
        m_content.LogCommand(request.command, request.fileNumber);
    } else {
        throw ModbusException{kBadFileCommand};
    }
    return answer;
}

Bytes FileTransfer::ReadBlock(uint32_t offset, uint16_t count, bool& atEnd)
{
    if (m_state != State::Reading) {
        throw ModbusException{kBadFileCommandSequence};
    }
    // An offset equal to the size is allowed and yields an empty block with atEnd set. With 500
    // bytes, offset 400 and count 200 give the last 100 bytes.
    if (offset > m_data.size()) {
        throw ModbusException{kBadFileBlock};
    }
    size_t n = std::min<size_t>(count, m_data.size() - offset);
    ++m_blocksRead;
    atEnd = offset + n == m_data.size();
    return Bytes(m_data.begin() + offset, m_data.begin() + static_cast<long>(offset + n));
}

void FileTransfer::WriteBlock(uint32_t offset, const Bytes& data)
{
    if (m_state != State::Writing) {
        throw ModbusException{kBadFileCommandSequence};
    }
    // The sum is made in 64 bits so that an offset near the top of the 32-bit range cannot wrap
    // and pass.
    if (uint64_t(offset) + data.size() > m_data.size()) {
        throw ModbusException{kBadFileSize};
    }
    // Checked before the copy, so a refused block leaves its bytes unmarked and can be sent again.
    m_content.CheckBlock(m_command, m_file, offset, data);
    std::copy(data.begin(), data.end(), m_data.begin() + offset);
    std::fill(m_written.begin() + offset, m_written.begin() + static_cast<long>(offset + data.size()), true);
    ++m_blocksWritten;
}

} // namespace velsim
