#pragma once
// Writes a ".vml" log container front to back: header, configuration, any number of notes chunks,
// any number of data chunks; the section table and the section sizes are patched in by Close. The
// container does not look inside the blocks.
//
// Layout (little-endian): 26-byte magic "Tarnix Log File Version 2\0"; u64 positions of the
// configuration, notes and data sections (0 = absent); u64 FILETIME of creation (UTC); u32 n and n
// bytes of user name (UTF-16LE and one zero byte, n = 2 x units + 1); u32 m and m bytes of computer
// name likewise; then the sections. Configuration section: u64 size S, S bytes. Notes and data
// sections: 8 zero bytes, u64 size S, S bytes. Sizes are 32-bit values in the low half of the u64.
//
// The file is staged beside the target and renamed over it by a successful Close, so a crash or a
// failed write never leaves a half-written log in place of the old one. One thread at a time.

#include "foundation/CWideString.h"
#include "platform/StagedFile.h"

#include <cstdint>

class LogFileWriter
{
public:
    LogFileWriter() = default;
    ~LogFileWriter(); // closes (and keeps) a file still open
    LogFileWriter(const LogFileWriter&) = delete;
    LogFileWriter& operator=(const LogFileWriter&) = delete;

    // Drops an open file without keeping it and zeroes the state.
    void Reset();

    // Starts the file and writes the header. kNullArgument for a null path, 0x81020001 for an empty
    // one, 0x81020004 when the file cannot be created (or one is open already), else the header's
    // result. After a failed header write the file stays open; the caller closes or discards it.
    uint32_t Create(const CWideString& path);
    // Writes the header from offset 0. kFailure when no file is open, a section was written already or
    // a write fails.
    uint32_t WriteHeader();

    // Needs an open file, nothing but the header written and n > 0; else kFailure.
    uint32_t WriteConfiguration(uint32_t n, const uint8_t* bytes);
    // After the configuration and before any data; n = 0 succeeds without opening the section.
    uint32_t AppendNotes(uint32_t n, const uint8_t* bytes);
    // After the configuration (notes may be skipped); n = 0 succeeds without opening the section.
    uint32_t AppendData(uint32_t n, const uint8_t* bytes);

    // Patches the section table and sizes, flushes the file and puts it in place of the target.
    // 0 also when nothing was open; kFailure when the header was never written whole or a patch, the
    // flush or the rename fails (the target is then as it was before Create). The state is zeroed
    // either way.
    uint32_t Close();
    // Closes without keeping anything: the target stays as it was before Create.
    void Discard();

    bool IsOpen() const { return m_file.IsOpen(); }

private:
    enum State : uint32_t
    {
        kHeaderWritten = 0,
        kConfigurationWritten = 1,
        kNotesOpen = 2,
        kDataOpen = 3,
    };

    bool WriteBytes(const void* bytes, uint64_t n);
    bool WriteSectionStart(uint32_t firstChunk, uint64_t& position);
    void ZeroState();

    platform::StagedFile m_file;
    uint32_t m_configurationSize = 0;
    uint32_t m_notesCount = 0;
    uint32_t m_dataCount = 0;
    uint64_t m_sectionTablePosition = 0;
    uint64_t m_configurationPosition = 0;
    uint64_t m_notesPosition = 0;
    uint64_t m_dataPosition = 0;
    uint32_t m_state = kHeaderWritten;
};
