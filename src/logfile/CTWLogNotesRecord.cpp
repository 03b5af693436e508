/*
 * Converts log notes between byte records and fields, singly or as a whole block. Parse resets the
 * record, decodes the fields and finally keeps a copy of the input; while that copy exists, Build
 * returns it untouched. Each setter frees the copy, so Build then encodes the fields and payload,
 * and it is Build, not the setters, that checks types and sizes. SplitNotesBlock and
 * JoinNotesBlock rest on these two, so unchanged notes pass from block to block byte for byte.
 */
#include "logfile/CTWLogNotesRecord.h"

#include "foundation/CByteReader.h"
#include "foundation/CByteWriter.h"
#include "foundation/ResultCodes.h"

namespace TWSystem {

namespace {

constexpr uint32_t kNoteTypeCount = 10;
constexpr uint32_t kUserNoteSubtypeCount = 22;

// Decides whether Build encodes the payload of a note other than a user note. For types 3, 4, 5
// and 9 it is left out once a setter has dropped the raw bytes, although Parse keeps such a body.
bool CarriesPayload(uint32_t noteType)
{
    switch (noteType) {
    case kNoteUserSetTime:
    case kNoteFaultRecoverySetTime:
    case kNoteSensorDisabled:
    case kNoteSensorEnabled:
    case kNoteLogCommand:
        return true;
    default:
        return false;
    }
}

} // namespace

void CTWLogNotesRecord::Clear()
{
    *this = CTWLogNotesRecord();
}

uint32_t CTWLogNotesRecord::Parse(const CByteBuffer& bytes)
{
    return Parse(bytes.GetData(), bytes.GetLength());
}

// The bytes must lie outside this record's own payload and raw buffers, because Clear replaces
// both before anything is read.
uint32_t CTWLogNotesRecord::Parse(const uint8_t* bytes, uint32_t length)
{
    Clear();
    if (!bytes || length < kNoteHeaderSize) {
        return kResultInvalidNoteFormat;
    }
    const uint32_t recordLength = bytes[0];
    if (recordLength < kNoteHeaderSize || length < recordLength) {
        return kResultInvalidNoteFormat;
    }
    // Only the record's own bytes are read, whatever follows it.
    CByteReader reader(bytes, recordLength);
    uint8_t lengthByte = 0;
    uint32_t seconds = 0;
    uint16_t fraction = 0;
    uint8_t noteType = 0;
    // These reads go unchecked because they take 1 + 4 + 2 + 1 = 8 bytes, and the record length is
    // known to be at least 8.
    reader.ReadUInt8(lengthByte);
    reader.ReadUInt32(seconds);
    reader.ReadUInt16(fraction);
    reader.ReadUInt8(noteType);
    m_timeStamp.Set(seconds, fraction);
    if (noteType >= kNoteTypeCount) {
        m_noteType = kNoteFieldUnset;
        return kResultInvalidNoteFormat;
    }
    m_noteType = noteType;

    uint32_t payloadStart = kNoteHeaderSize;
    if (noteType == kNoteLogCommand) {
        uint16_t command = 0;
        if (const uint32_t result = reader.ReadUInt16(command); result != kResultOk) {
            return result;
        }
        // Word 0xF012 gives subtype 17 + 2 = 19; a word outside the range leaves the subtype unset
        // and the parse still succeeds. payloadStart stays at 8, so the word itself remains in the
        // payload.
        if (command >= kFirstLogCommandWord &&
            command <= kFirstLogCommandWord + (kLastLogCommandSubtype - kFirstLogCommandSubtype)) {
            m_logCommandSubtype = kFirstLogCommandSubtype + (command - kFirstLogCommandWord);
        }
    } else if (noteType == kNoteUser) {
        // Subtype 0 stands for a body without the marker. The two bytes read next then still
        // belong to the payload, which starts at 8.
        m_userNoteSubtype = 0;
        uint16_t marker = 0;
        if (const uint32_t result = reader.ReadUInt16(marker); result != kResultOk) {
            return result;
        }
        if (marker == kUserNoteMarker) {
            uint8_t subtype = 0;
            if (const uint32_t result = reader.ReadUInt8(subtype); result != kResultOk) {
                return result;
            }
            if (subtype >= kUserNoteSubtypeCount) {
                m_userNoteSubtype = kNoteFieldUnset;
                return kResultInvalidNoteFormat;
            }
            m_userNoteSubtype = subtype;
            uint8_t version = 0;
            if (const uint32_t result = reader.ReadUInt8(version); result != kResultOk) {
                return result;
            }
            m_version = version;
            payloadStart = kNoteHeaderSize + kUserNoteSubHeaderSize;
        }
    }

    // A false return from Assign counts only when there were bytes to copy; a 12-byte record with
    // a sub-header leaves 12 - 12 = 0.
    if (!m_payload.Assign(bytes + payloadStart, recordLength - payloadStart) && recordLength > payloadStart) {
        return kOutOfMemory;
    }
    // Stored last, after every check, because a non-empty m_raw makes Build skip its own checks.
    if (!m_raw.Assign(bytes, recordLength)) {
        m_payload.Free();
        return kOutOfMemory;
    }
    return kResultOk;
}

uint32_t CTWLogNotesRecord::Build(CByteBuffer& output) const
{
    output.Free();
    if (!m_raw.IsEmpty()) {
        return output.Assign(m_raw.GetData(), m_raw.GetLength()) ? kResultOk : kOutOfMemory;
    }
    if (m_noteType >= kNoteTypeCount) {
        return kResultInvalidNoteFormat;
    }

    const uint32_t payloadLength = m_payload.GetLength();
    bool writeSubHeader = false;
    bool writePayload = false;
    if (m_noteType == kNoteUser) {
        if (m_userNoteSubtype >= kUserNoteSubtypeCount) {
            return kResultInvalidNoteFormat;
        }
        // With a sub-header the largest record is 8 + 4 + 242 = 254 bytes. Only subtype 0 may go
        // without one, for 243 to 246 bytes, because Parse assumes subtype 0 when the marker is
        // absent; the version is not written then.
        if (m_userNoteSubtype == 0 && payloadLength > kMaxUserNotePayload) {
            if (payloadLength > kMaxBareTextNotePayload) {
                return kResultInvalidNoteFormat;
            }
        } else if (payloadLength > kMaxUserNotePayload) {
            return kResultInvalidNoteFormat;
        } else {
            writeSubHeader = true;
        }
        writePayload = true;
    } else if (CarriesPayload(m_noteType)) {
        if (kNoteHeaderSize + payloadLength > kMaxNoteRecordSize) {
            return kResultInvalidNoteFormat;
        }
        writePayload = true;
    }

    CByteBuffer bytes;
    if (!bytes.SetSize(kMaxNoteRecordSize)) {
        return kOutOfMemory;
    }
    CByteWriter writer(bytes);
    bool written = writer.WriteUInt8(0) && writer.WriteUInt32(m_timeStamp.GetSeconds()) &&
                   writer.WriteUInt16(m_timeStamp.GetFraction()) &&
                   writer.WriteUInt8(static_cast<uint8_t>(m_noteType));
    if (written && writeSubHeader) {
        written = writer.WriteUInt16(kUserNoteMarker) &&
                  writer.WriteUInt8(static_cast<uint8_t>(m_userNoteSubtype)) &&
                  writer.WriteUInt8(static_cast<uint8_t>(m_version));
    }
    if (written && writePayload && payloadLength > 0) {
        written = bytes.Append(m_payload.GetData(), payloadLength);
    }
    if (!written) {
        return kOutOfMemory;
    }
    bytes.GetData()[0] = static_cast<uint8_t>(bytes.GetLength());
    output = std::move(bytes);
    return kResultOk;
}

void CTWLogNotesRecord::SetNoteType(uint32_t noteType)
{
    m_noteType = noteType;
    m_raw.Free();
}

void CTWLogNotesRecord::SetUserNoteSubtype(uint32_t subtype)
{
    m_userNoteSubtype = subtype;
    m_raw.Free();
}

// Changes only the decoded subtype. The command word that Build writes is in the payload, which
// stays as it is.
void CTWLogNotesRecord::SetLogCommandSubtype(uint32_t subtype)
{
    m_logCommandSubtype = subtype;
    m_raw.Free();
}

void CTWLogNotesRecord::SetVersion(uint16_t version)
{
    m_version = version;
    m_raw.Free();
}

void CTWLogNotesRecord::SetTimeStamp(const CDeviceTime& time)
{
    m_timeStamp = time;
    m_raw.Free();
}

// The argument must not be this record's own raw bytes, which are freed first. The length is not
// checked until Build.
bool CTWLogNotesRecord::SetPayload(const CByteBuffer& payload)
{
    m_raw.Free();
    if (payload.IsEmpty()) {
        m_payload.Free();
        return true;
    }
    return m_payload.Assign(payload.GetData(), payload.GetLength());
}

uint32_t SplitNotesBlock(const CByteBuffer& block, CDynArray<CTWLogNotesRecord>& notes)
{
    const uint8_t* bytes = block.GetData();
    const uint32_t size = block.GetLength();
    uint32_t skipped = 0;
    uint32_t offset = 0;
    while (offset < size) {
        const uint32_t recordLength = bytes[offset];
        // Subtracting from size cannot wrap, as offset is below it. In a 20-byte block, a first
        // record of 12 leaves 8, so a second length of 10 ends the walk, and those 8 bytes do not
        // count as skipped.
        if (recordLength == 0 || recordLength > size - offset) {
            break;
        }
        CTWLogNotesRecord note;
        if (note.Parse(bytes + offset, recordLength) == kResultOk) {
            if (notes.Add(note) < 0) {
                ++skipped;
            }
        } else {
            ++skipped;
        }
        // A length of 1 to 7 fails in Parse but still moves the walk on by that many bytes.
        offset += recordLength;
    }
    return skipped;
}

uint32_t JoinNotesBlock(const CDynArray<CTWLogNotesRecord>& notes, CByteBuffer& block)
{
    block.Free();
    CByteBuffer joined;
    CByteBuffer record;
    for (const CTWLogNotesRecord& note : notes) {
        if (const uint32_t result = note.Build(record); result != kResultOk) {
            return result;
        }
        if (!joined.Append(record)) {
            return kOutOfMemory;
        }
    }
    block = std::move(joined);
    return kResultOk;
}

} // namespace TWSystem
