/*
 * Stages a log container front to back, then goes back to fill in what was unknown while writing.
 * The state value only moves forward through header, configuration, notes and data, and each write
 * checks it, so sections land in file order. Each section's start position is remembered, and the
 * notes and data byte counts grow with every chunk. Close turns these into the section table and
 * final sizes before the staged file replaces the target.
 */
#include "logfile/LogFileWriter.h"

#include "foundation/CalendarTime.h"
#include "foundation/Paths.h"
#include "logfile/LogContainerFormat.h"
#include "logfile/LogFileResults.h"

#include <cstring>
#include <filesystem>
#include <vector>

using namespace logcontainer;

namespace {

// u32 byte count, then the UTF-16LE units and one zero byte.
void AppendName(std::vector<uint8_t>& out, const CWideString& name)
{
    // The count covers the zero byte as well: a three-unit name gives 2 x 3 + 1 = 7, followed by
    // six bytes of text and the zero.
    const std::u16string_view text = name.View();
    uint8_t count[4];
    PutUInt32(count, static_cast<uint32_t>(2 * text.size() + 1));
    out.insert(out.end(), count, count + 4);
    for (const char16_t unit : text) {
        out.push_back(static_cast<uint8_t>(unit));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    out.push_back(0);
}

} // namespace

LogFileWriter::~LogFileWriter()
{
    // The result is lost here, so a caller that must know whether the log was kept calls Close
    // itself first.
    Close();
}

void LogFileWriter::ZeroState()
{
    m_configurationSize = 0;
    m_notesCount = 0;
    m_dataCount = 0;
    m_sectionTablePosition = 0;
    m_configurationPosition = 0;
    m_notesPosition = 0;
    m_dataPosition = 0;
    m_state = kHeaderWritten;
}

void LogFileWriter::Reset()
{
    m_file.Discard();
    ZeroState();
}

void LogFileWriter::Discard()
{
    Reset();
}

uint32_t LogFileWriter::Create(const CWideString& path)
{
    if (path.IsNull()) {
        return kNullArgument;
    }
    if (path.IsEmpty()) {
        return kLogInvalidPath;
    }
    // Tested before ZeroState, so a refused second Create leaves the positions and counts of the
    // open log intact.
    if (m_file.IsOpen()) {
        return kLogOpenFailed;
    }
    ZeroState();
    if (!m_file.Open(std::filesystem::path(path.ToUtf8()))) {
        return kLogOpenFailed;
    }
    return WriteHeader();
}

bool LogFileWriter::WriteBytes(const void* bytes, uint64_t n)
{
    return m_file.Write(bytes, static_cast<std::size_t>(n));
}

uint32_t LogFileWriter::WriteHeader()
{
    if (!m_file.IsOpen() || m_state != kHeaderWritten) {
        return kFailure;
    }
    std::vector<uint8_t> header(kMagic, kMagic + kMagicSize);
    // The resize zero-fills the three table slots, which read as absent sections until Close
    // patches them. With the 26-byte magic they take offsets 26 to 49, the creation time 50 to 57,
    // and the names start at 58.
    header.resize(kMagicSize + 3 * 8 + 8);
    PutUInt64(header.data() + kMagicSize + 3 * 8, GetSystemTimeAsFileTime64());
    CWideString user = GetUserNameString();
    if (user.IsEmpty()) {
        user = u"Unknown";
    }
    CWideString computer = GetComputerNameString();
    if (computer.GetLength() > kMaxComputerNameLength) {
        computer.AssignLeft(computer.GetBuffer(), kMaxComputerNameLength);
    }
    AppendName(header, user);
    AppendName(header, computer);
    if (!m_file.Seek(0) || !WriteBytes(header.data(), header.size())) {
        return kFailure;
    }
    // Set only after the whole header is written; Close takes a nonzero value as proof that there
    // is a header to patch.
    m_sectionTablePosition = kSectionTablePosition;
    return kResultOk;
}

uint32_t LogFileWriter::WriteConfiguration(uint32_t n, const uint8_t* bytes)
{
    if (!m_file.IsOpen() || m_state != kHeaderWritten || n == 0 || !bytes) {
        return kFailure;
    }
    // Taken before the size is written, because the section table points at the framing and not at
    // the first block byte.
    m_configurationPosition = m_file.GetPosition();
    uint8_t size[8];
    PutUInt64(size, n);
    m_configurationSize = n;
    if (!WriteBytes(size, sizeof size) || !WriteBytes(bytes, n)) {
        return kFailure;
    }
    m_state = kConfigurationWritten;
    return kResultOk;
}

bool LogFileWriter::WriteSectionStart(uint32_t firstChunk, uint64_t& position)
{
    position = m_file.GetPosition();
    // The size written here is provisional. Chunks of 100 and 50 bytes first leave 100 in the
    // framing, and Close overwrites it with 150.
    uint8_t framing[16] = {};
    PutUInt64(framing + 8, firstChunk);
    return WriteBytes(framing, sizeof framing);
}

uint32_t LogFileWriter::AppendNotes(uint32_t n, const uint8_t* bytes)
{
    if (!m_file.IsOpen() || (m_state != kConfigurationWritten && m_state != kNotesOpen)) {
        return kFailure;
    }
    if (n == 0) {
        return kResultOk;
    }
    if (!bytes) {
        return kFailure;
    }
    // Zero can stand for "not started" because the header occupies the start of the file. Later
    // chunks skip the framing and follow directly on the previous bytes.
    if (m_notesPosition == 0) {
        m_state = kNotesOpen;
        if (!WriteSectionStart(n, m_notesPosition)) {
            return kFailure;
        }
    }
    m_state = kNotesOpen;
    if (!WriteBytes(bytes, n)) {
        return kFailure;
    }
    m_notesCount += n;
    return kResultOk;
}

uint32_t LogFileWriter::AppendData(uint32_t n, const uint8_t* bytes)
{
    // The range admits data straight after the configuration or after notes. Once the state is
    // kDataOpen, AppendNotes refuses, which keeps each block contiguous.
    if (!m_file.IsOpen() || m_state < kConfigurationWritten || m_state > kDataOpen) {
        return kFailure;
    }
    if (n == 0) {
        return kResultOk;
    }
    if (!bytes) {
        return kFailure;
    }
    if (m_dataPosition == 0) {
        m_state = kDataOpen;
        if (!WriteSectionStart(n, m_dataPosition)) {
            return kFailure;
        }
    }
    m_state = kDataOpen;
    if (!WriteBytes(bytes, n)) {
        return kFailure;
    }
    m_dataCount += n;
    return kResultOk;
}

uint32_t LogFileWriter::Close()
{
    if (!m_file.IsOpen()) {
        ZeroState();
        return kResultOk;
    }
    // Without a whole header there is nothing to frame.
    bool written = m_sectionTablePosition != 0;
    // Every patch has the same length as the bytes it replaces, so nothing behind it moves. One
    // framing buffer serves both sections, as only its upper eight bytes change.
    if (written) {
        uint8_t table[24];
        PutUInt64(table, m_configurationPosition);
        PutUInt64(table + 8, m_notesPosition);
        PutUInt64(table + 16, m_dataPosition);
        written = m_file.Seek(m_sectionTablePosition) && WriteBytes(table, sizeof table);
        uint8_t framing[16] = {};
        if (written && m_notesPosition != 0) {
            PutUInt64(framing + 8, m_notesCount);
            written = m_file.Seek(m_notesPosition) && WriteBytes(framing, sizeof framing);
        }
        if (written && m_dataPosition != 0) {
            PutUInt64(framing + 8, m_dataCount);
            written = m_file.Seek(m_dataPosition) && WriteBytes(framing, sizeof framing);
        }
    }
    // A file whose framing could not be completed must not replace the target.
    if (!written) {
        m_file.Discard();
    }
    // Commit is not reached after a failed patch, since the staged file has been discarded by
    // then.
    const bool kept = written && m_file.Commit();
    ZeroState();
    return kept ? kResultOk : kFailure;
}
