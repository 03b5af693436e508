/*
 * Serves a log's configuration, notes and data from one of two forms. A binary container stays
 * open on disk and its sections are read when asked for; a tagged text log is loaded whole into
 * three memory blocks. Open tries the container header first and falls back to text, and the read
 * methods then branch on m_taggedText. Positions are file offsets for a container but block
 * offsets for text, and each section's next is the cursor of the sequential reads. m_lock guards
 * this state, while m_openFile, taken before m_lock, keeps the file open during reads made outside
 * m_lock.
 */
#include "logfile/LogFileReader.h"

#include "foundation/ErrorLog.h"
#include "logfile/LogContainerFormat.h"
#include "logfile/LogFileResults.h"
#include "logfile/TaggedTextLog.h"
#include "platform/Win32Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

using namespace logcontainer;

namespace {

constexpr char16_t kUnavailable[] = u"Unavailable";
// What a read that met the end of the file reports: the Windows code ERROR_HANDLE_EOF.
constexpr uint32_t kErrorHandleEof = 38;
// std::fseek takes a long, so a larger position must be refused before the cast in ReadAt.
constexpr uint64_t kMaxFilePosition = static_cast<uint64_t>(std::numeric_limits<long>::max());

// UTF-16LE units up to the first zero unit; an odd last byte is not a unit.
CWideString DecodeName(const std::vector<uint8_t>& bytes)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The low byte comes first: 0x41 0x00 gives 0x0041, "A".
        const char16_t unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0) {
            break;
        }
        text.push_back(unit);
    }
    return CWideString(std::u16string_view(text));
}

} // namespace

LogFileReader::~LogFileReader()
{
    Close();
}

// Call it straight after the failure, with errno cleared before the operation: a zero errno is
// taken to mean that the data ended, and a stale value would be reported as the cause.
void LogFileReader::KeepOsError()
{
    m_lastOsError = errno != 0 ? platform::Win32ErrorFromErrno(errno) : kErrorHandleEof;
}

bool LogFileReader::ReadAt(uint64_t position, void* bytes, uint64_t n)
{
    // Cleared so that a request refused by the range check reports end of file. Testing n against
    // the file size first keeps the subtraction from wrapping: in a 100-byte file, 20 bytes at 90
    // are refused because 90 > 80.
    errno = 0;
    // Nothing past the end of the file is asked of the system, so no length from the file can make
    // the reader reserve more than the file holds.
    if (!m_file || position > kMaxFilePosition || n > m_fileSize || position > m_fileSize - n) {
        KeepOsError();
        return false;
    }
    if (n == 0) {
        return true;
    }
    if (std::fseek(m_file, static_cast<long>(position), SEEK_SET) != 0 ||
        std::fread(bytes, 1, static_cast<size_t>(n), m_file) != n) {
        KeepOsError();
        return false;
    }
    return true;
}

bool LogFileReader::ReadBlock(uint64_t position, uint32_t n, CByteBuffer& out)
{
    // Checked before the buffer grows, so a bad length costs no memory.
    if (position > m_fileSize || n > m_fileSize - position) {
        m_lastOsError = kErrorHandleEof;
        return false;
    }
    // Straight into the output: the file's bytes are copied once, into their final place.
    uint8_t* bytes = out.Extend(n);
    if (n > 0 && !bytes) {
        return false;
    }
    if (!ReadAt(position, bytes, n)) {
        // Takes back the n bytes just added, so a failed read leaves no unfilled bytes in the
        // output.
        out.TruncateBy(n);
        return false;
    }
    return true;
}

uint32_t LogFileReader::Open(const CWideString& path)
{
    if (path.IsNull()) {
        return kNullArgument;
    }
    if (path.IsEmpty()) {
        return kLogInvalidPath;
    }
    std::lock_guard lock(m_lock);
    // An open container is left untouched and the call fails. A loaded text log has no m_file, so
    // it passes here and CloseLocked drops it before the new file is opened.
    if (m_file) {
        return kFailure;
    }
    CloseLocked();
    errno = 0;
    m_file = std::fopen(path.ToUtf8().c_str(), "rb");
    if (!m_file) {
        KeepOsError();
        AppendErrorLog(CWideString(u"**********  Error: Failed to open log file: %s - error#: %d", path,
                                   static_cast<int>(m_lastOsError)));
        return kLogOpenFailed;
    }
    // If the seek fails, the size stays 0 from CloseLocked and the header read is refused.
    if (std::fseek(m_file, 0, SEEK_END) == 0) {
        const long size = std::ftell(m_file);
        m_fileSize = size > 0 ? static_cast<uint64_t>(size) : 0;
    }
    m_userName = kUnavailable;
    m_computerName = kUnavailable;
    m_creationTime = kNoCreationTime;
    const uint32_t header = ReadHeaderLocked();
    if (header == kResultOk) {
        return kResultOk;
    }
    // The header may have failed after some names or sections were filled in, so these are reset
    // before the file is tried as text. A text log therefore shows "Unavailable" as its creator.
    std::fclose(m_file);
    m_file = nullptr;
    m_fileSize = 0;
    m_configuration = m_notes = m_data = Section{};
    m_userName = kUnavailable;
    m_computerName = kUnavailable;
    m_creationTime = kNoCreationTime;
    // This code is returned only after the magic has matched, so trying the file as text would
    // hide the real error.
    if (header == kLogBadSize) {
        return header; // a container, cut short
    }
    const uint32_t result = ReadTaggedTextLog(path, m_configurationBlock, m_notesBlock, m_dataBlock);
    m_taggedText = result == kResultOk;
    return result;
}

uint32_t LogFileReader::ReadHeader()
{
    // Open calls the Locked form directly because it already holds m_lock.
    std::lock_guard lock(m_lock);
    return ReadHeaderLocked();
}

uint32_t LogFileReader::ReadHeaderLocked()
{
    if (!m_file) {
        return kFailure;
    }
    // The magic is followed by four 64-bit values: the positions of configuration, notes and data,
    // then the creation time.
    uint8_t fixed[kMagicSize + 4 * 8];
    if (!ReadAt(0, fixed, sizeof fixed)) {
        return kFailure;
    }
    if (std::memcmp(fixed, kMagic, kMagicSize) != 0) {
        return kFailure;
    }
    const uint64_t positions[3] = {GetUInt64(fixed + kMagicSize), GetUInt64(fixed + kMagicSize + 8),
                                   GetUInt64(fixed + kMagicSize + 16)};
    m_creationTime = GetUInt64(fixed + kMagicSize + 24);

    // A user-name count beyond the file or a sane maximum means this is no container header.
    uint8_t count[4];
    // The names have variable length, so next carries the offset of the field to be read.
    uint64_t next = sizeof fixed;
    if (!ReadAt(next, count, 4)) {
        return kFailure;
    }
    next += 4;
    const uint32_t n = GetUInt32(count);
    if (n > 0) {
        if (n > kMaxUserNameBytes) {
            return kFailure;
        }
        // The two extra zero bytes end a name that is stored without a terminator.
        std::vector<uint8_t> bytes(n + 2, 0);
        if (!ReadAt(next, bytes.data(), n)) {
            return kFailure;
        }
        m_userName = DecodeName(bytes);
        next += n;
    }
    if (!ReadAt(next, count, 4)) {
        return kFailure;
    }
    next += 4;
    // Any other computer-name count leaves "Unavailable"; nothing later reads from here on.
    const uint32_t m = GetUInt32(count);
    if (m >= 1 && m <= kMaxComputerNameBytes) {
        std::vector<uint8_t> bytes(m + 2, 0);
        if (!ReadAt(next, bytes.data(), m)) {
            return kFailure;
        }
        m_computerName = DecodeName(bytes);
    }

    Section* sections[3] = {&m_configuration, &m_notes, &m_data};
    for (int i = 0; i < 3; ++i) {
        // Zero, or a value with the top bit set, means the section is absent; its Section stays as
        // it was.
        if (static_cast<int64_t>(positions[i]) <= 0) {
            continue;
        }
        const uint64_t framing = i == 0 ? kConfigurationFraming : kChunkSectionFraming;
        // A section that runs past the end is a cut-short file: refuse it now, not row by row later.
        if (positions[i] > m_fileSize || framing > m_fileSize - positions[i]) {
            return kLogBadSize;
        }
        // The last 8 framing bytes hold the block size. With framing F, a section at 1000 has its
        // size at 1000 + F - 8 and its block at 1000 + F.
        uint8_t size[8];
        if (!ReadAt(positions[i] + framing - 8, size, 8)) {
            return kFailure;
        }
        // Sizes are 32-bit values; the high half is not examined.
        const uint32_t blockSize = static_cast<uint32_t>(GetUInt64(size));
        // The check above keeps this subtraction from wrapping. It also ensures that start + size
        // stays within the file, which the later range checks rely on.
        if (blockSize > m_fileSize - positions[i] - framing) {
            return kLogBadSize;
        }
        sections[i]->position = positions[i];
        sections[i]->size = blockSize;
        sections[i]->start = positions[i] + framing;
        sections[i]->next = sections[i]->start;
    }
    return kResultOk;
}

uint32_t LogFileReader::GetConfiguration(CByteBuffer& out)
{
    std::lock_guard lock(m_lock);
    if (m_taggedText) {
        out = m_configurationBlock;
        return kResultOk;
    }
    // Emptied first, so a failure leaves no old configuration behind. A container without a
    // configuration is a success with an empty result.
    out.Free();
    if (!m_file) {
        return kFailure;
    }
    if (m_configuration.start == 0 || m_configuration.size == 0) {
        return kResultOk;
    }
    CByteBuffer block;
    if (!ReadBlock(m_configuration.start, m_configuration.size, block)) {
        return kFailure;
    }
    out = std::move(block);
    return kResultOk;
}

// Adds n bytes to out, from memory for a text log and from the file otherwise. It moves no cursor;
// the sequential callers do that after a success.
uint32_t LogFileReader::ReadChunk(Section& section, const CByteBuffer& memory, uint64_t position, uint32_t n,
                                  CByteBuffer& out)
{
    if (m_taggedText) {
        if (position > memory.GetLength() || n > memory.GetLength() - position) {
            return kFailure;
        }
        if (n > 0 && !out.Append(memory.GetData() + position, n)) {
            return kOutOfMemory;
        }
        return kResultOk;
    }
    if (n == 0) {
        return kResultOk;
    }
    // Raised before the bounds check, so n is measured from the first byte of the block, not from
    // its framing.
    if (position < section.start) {
        position = section.start;
    }
    if (position > section.start + section.size || n > section.start + section.size - position) {
        return kFailure;
    }
    return ReadBlock(position, n, out) ? kResultOk : kFailure;
}

bool LogFileReader::Holds(const Section& section, uint64_t position, uint64_t n)
{
    // The upper bound is tested before the subtraction, which would otherwise wrap. With start 100
    // and size 50, 10 bytes at 140 are held and 11 are not.
    return position >= section.start && position <= section.start + section.size &&
           n <= section.start + section.size - position;
}

// Unlike ReadChunk, a container position before the section is refused, not raised to its start.
// bytes must have room for n.
uint32_t LogFileReader::ReadChunkInto(const Section& section, const CByteBuffer& memory, uint64_t position,
                                      uint32_t n, uint8_t* bytes)
{
    if (m_taggedText) {
        if (position > memory.GetLength() || n > memory.GetLength() - position) {
            return kFailure;
        }
        if (n > 0) {
            std::memcpy(bytes, memory.GetData() + position, n);
        }
        return kResultOk;
    }
    if (n == 0) {
        return kResultOk;
    }
    if (!Holds(section, position, n)) {
        return kFailure;
    }
    return ReadAt(position, bytes, n) ? kResultOk : kFailure;
}

uint32_t LogFileReader::ReadNotes(uint32_t n, CByteBuffer& out)
{
    std::lock_guard lock(m_lock);
    out.Free();
    if (n == 0) {
        return kResultOk;
    }
    // Asking for notes that a container lacks is a failure, whereas ReadData reports success for
    // missing data.
    if (!m_taggedText && m_notes.size == 0) {
        return kFailure;
    }
    const uint64_t position = m_taggedText ? m_notes.next : std::max(m_notes.next, m_notes.start);
    const uint32_t result = ReadChunk(m_notes, m_notesBlock, position, n, out);
    // The cursor moves only after a complete read, so a failed one can be repeated from the same
    // place.
    if (result == kResultOk) {
        m_notes.next = position + n;
    }
    return result;
}

uint32_t LogFileReader::ReadData(uint32_t n, CByteBuffer& out)
{
    std::lock_guard lock(m_lock);
    out.Free();
    // Success does not prove that n bytes came: a container without data returns an empty buffer
    // here.
    if (n == 0 || (!m_taggedText && m_data.size == 0)) {
        return kResultOk;
    }
    const uint64_t position = m_taggedText ? m_data.next : std::max(m_data.next, m_data.start);
    const uint32_t result = ReadChunk(m_data, m_dataBlock, position, n, out);
    if (result == kResultOk) {
        m_data.next = position + n;
    }
    return result;
}

uint32_t LogFileReader::ReadData(uint32_t n, uint8_t* bytes)
{
    std::lock_guard lock(m_lock);
    // In this case the caller's memory is left unwritten although the result is kResultOk.
    if (n == 0 || (!m_taggedText && m_data.size == 0)) {
        return kResultOk;
    }
    if (!bytes) {
        return kNullArgument;
    }
    const uint64_t position = m_taggedText ? m_data.next : std::max(m_data.next, m_data.start);
    const uint32_t result = ReadChunkInto(m_data, m_dataBlock, position, n, bytes);
    if (result == kResultOk) {
        m_data.next = position + n;
    }
    return result;
}

uint32_t LogFileReader::ReadDataAt(uint64_t position, uint32_t n, CByteBuffer& out)
{
    std::lock_guard lock(m_lock);
    out.Free();
    if (n == 0) {
        return kResultOk;
    }
    // Refused here because ReadChunk would raise the position and return bytes from a different
    // place than asked.
    if (!m_taggedText && (m_data.size == 0 || position < m_data.start)) {
        return kFailure;
    }
    return ReadChunk(m_data, m_dataBlock, position, n, out);
}

uint32_t LogFileReader::ReadDataAt(uint64_t position, uint32_t n, uint8_t* bytes)
{
    // Held until return, so Close cannot close the descriptor while pread uses it. Taking it after
    // m_lock would reverse the order in Close and could deadlock.
    const std::shared_lock fileLock(m_openFile);
    int fd = -1;
    {
        std::lock_guard lock(m_lock);
        if (n == 0) {
            return kResultOk;
        }
        if (!bytes) {
            return kNullArgument;
        }
        if (!m_taggedText && m_data.size == 0) {
            return kFailure;
        }
        // A text log is copied while m_lock is held, since its block has no descriptor to read
        // from.
        if (m_taggedText || !m_file) {
            return ReadChunkInto(m_data, m_dataBlock, position, n, bytes);
        }
        if (!Holds(m_data, position, n) || n > m_fileSize || position > m_fileSize - n) {
            errno = 0;
            KeepOsError();
            return kFailure;
        }
        fd = ::fileno(m_file);
    }
    // A positional read moves no file position, so several threads read their pieces at once.
    size_t done = 0;
    int error = 0;
    // pread may deliver less than asked: if 60 of 100 bytes come, the next turn asks for 40 at
    // position + 60. An interrupted call is simply repeated.
    while (done < n) {
        const ssize_t got = ::pread(fd, bytes + done, n - done, static_cast<off_t>(position + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // A return of 0 is the end of the file and sets no errno, so 0 is stored for
            // KeepOsError to turn into the end-of-file code.
            error = got < 0 ? errno : 0;
            break;
        }
        done += static_cast<size_t>(got);
    }
    if (done == n) {
        return kResultOk;
    }
    std::lock_guard lock(m_lock);
    // Restored after taking the lock, since calls in between may change errno.
    errno = error;
    KeepOsError();
    return kFailure;
}

bool LogFileReader::SeekData(uint64_t position)
{
    std::lock_guard lock(m_lock);
    const uint64_t start = m_taggedText ? 0 : m_data.start;
    const uint64_t size = m_taggedText ? m_dataBlock.GetLength() : m_data.size;
    // The end itself is accepted: with start 500 and size 200, positions 500 to 700 pass. At 700 a
    // read of one byte or more then fails.
    if (position < start || position - start > size) {
        return false;
    }
    m_data.next = position;
    return true;
}

CWideString LogFileReader::GetCreatorUserName() const
{
    std::lock_guard lock(m_lock);
    return m_userName;
}

CWideString LogFileReader::GetCreatorComputerName() const
{
    std::lock_guard lock(m_lock);
    return m_computerName;
}

uint64_t LogFileReader::GetCreationTime() const
{
    std::lock_guard lock(m_lock);
    return m_creationTime;
}

// Holds the code of the latest recorded failure; neither a later success nor Close resets it, so
// read it only after a call has failed.
uint32_t LogFileReader::GetLastOsError() const
{
    std::lock_guard lock(m_lock);
    return m_lastOsError;
}

bool LogFileReader::IsTaggedText() const
{
    std::lock_guard lock(m_lock);
    return m_taggedText;
}

uint32_t LogFileReader::GetConfigurationSize() const
{
    std::lock_guard lock(m_lock);
    return m_taggedText ? m_configurationBlock.GetLength() : m_configuration.size;
}

uint32_t LogFileReader::GetNotesSize() const
{
    std::lock_guard lock(m_lock);
    return m_taggedText ? m_notesBlock.GetLength() : m_notes.size;
}

uint32_t LogFileReader::GetDataSize() const
{
    std::lock_guard lock(m_lock);
    return m_taggedText ? m_dataBlock.GetLength() : m_data.size;
}

// The base for positions given to SeekData and ReadDataAt: the first data byte is at this value in
// both forms.
uint64_t LogFileReader::GetDataStart() const
{
    std::lock_guard lock(m_lock);
    return m_taggedText ? 0 : m_data.start;
}

uint64_t LogFileReader::GetDataReadPosition() const
{
    std::lock_guard lock(m_lock);
    return m_data.next;
}

void LogFileReader::Close()
{
    // Waits for running positional reads to finish before the file is closed.
    const std::unique_lock fileLock(m_openFile);
    std::lock_guard lock(m_lock);
    CloseLocked();
}

// The caller holds m_lock. Open comes here without m_openFile, which is enough because m_file is
// null by then and no descriptor gets closed.
void LogFileReader::CloseLocked()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_fileSize = 0;
    m_userName.Clear();
    m_computerName.Clear();
    m_creationTime = 0;
    m_configuration = m_notes = m_data = Section{};
    m_taggedText = false;
    m_configurationBlock.Free();
    m_notesBlock.Free();
    m_dataBlock.Free();
}
