#pragma once
// One note of a log's notes block, and the block itself.
//
// Record (big-endian): u8 length L (the whole record, 8 to 255), u32 seconds since 1970 UTC,
// u16 fraction (1/65536 s), u8 note type 0 to 9, then L - 8 body bytes. A user note (type 0) body is
// the sub-header 00 02, u8 user-note subtype (0 to 21), u8 version, then the payload (at most 242
// bytes); a free-text note may instead carry a payload of 243 to 246 bytes alone. A log command
// (type 8) payload begins with its command word. The block is records back to back, no header.

#include "foundation/CByteBuffer.h"
#include "foundation/CDeviceTime.h"
#include "foundation/CDynArray.h"

#include <cstdint>

// Result codes of the notes.
inline constexpr uint32_t kResultInvalidNoteFormat = 0x810200A1; // "Log file - invalid note formatting."
inline constexpr uint32_t kResultInvalidNoteType = 0x8102009E;   // "Invalid note type."
inline constexpr uint32_t kResultInvalidUserNoteSubtype = 0x810200AE;

namespace TWSystem {

inline constexpr uint32_t kNoteFieldUnset = 255;
inline constexpr uint32_t kNoteHeaderSize = 8;
inline constexpr uint32_t kUserNoteSubHeaderSize = 4;
inline constexpr uint32_t kMaxNoteRecordSize = 255;
// Largest payload of a user note with sub-header, and of a free-text note without one.
inline constexpr uint32_t kMaxUserNotePayload = 242;
inline constexpr uint32_t kMaxBareTextNotePayload = 246;
inline constexpr uint16_t kUserNoteMarker = 2;

enum NoteType : uint32_t
{
    kNoteUser = 0,
    kNoteUserSetTime = 1,
    kNoteFaultRecoverySetTime = 2,
    kNoteDeviceReset = 3,
    kNoteDeviceOffline = 4,
    kNoteDeviceOnline = 5,
    kNoteSensorDisabled = 6,
    kNoteSensorEnabled = 7,
    kNoteLogCommand = 8,
    kNoteLogAutoStarted = 9,
};

// Log commands of type-8 notes: command words 0xF010 to 0xF014 give the subtypes 17 to 21.
inline constexpr uint16_t kFirstLogCommandWord = 0xF010;
inline constexpr uint32_t kFirstLogCommandSubtype = 17;
inline constexpr uint32_t kLastLogCommandSubtype = 21;

class CTWLogNotesRecord
{
public:
    CTWLogNotesRecord() = default;
    ~CTWLogNotesRecord() = default;
    CTWLogNotesRecord(const CTWLogNotesRecord&) = default;
    CTWLogNotesRecord& operator=(const CTWLogNotesRecord&) = default;
    CTWLogNotesRecord(CTWLogNotesRecord&&) = default;
    CTWLogNotesRecord& operator=(CTWLogNotesRecord&&) = default;

    // Type and subtypes unset, version 0, time 0, no payload, no raw bytes.
    void Clear();

    // Reads one record from the start of the bytes (only its L bytes count). 0; kResultInvalidNoteFormat
    // for a short input, a length below 8 or beyond the input, a note type of 10 or more, or a user-note
    // subtype of 22 or more; kBufferOverrun when a type-0 or type-8 body ends before its first fields.
    // On failure the fields read so far stay and payload and raw bytes are empty.
    uint32_t Parse(const CByteBuffer& bytes);
    uint32_t Parse(const uint8_t* bytes, uint32_t length);

    // Replaces the output with the record's bytes. A record parsed and not changed since gives back
    // exactly the bytes it was read from. kResultInvalidNoteFormat, with an empty output, for a record
    // that does not fit 255 bytes or that no reader could take back (note type 10 or more, user-note
    // subtype 22 or more).
    uint32_t Build(CByteBuffer& output) const;

    uint32_t GetNoteType() const { return m_noteType; }
    uint32_t GetUserNoteSubtype() const { return m_userNoteSubtype; }
    uint32_t GetLogCommandSubtype() const { return m_logCommandSubtype; }
    uint16_t GetVersion() const { return m_version; }
    const CDeviceTime& GetTimeStamp() const { return m_timeStamp; }
    const CByteBuffer& GetPayload() const { return m_payload; }
    // The record as last parsed; empty once a field was changed.
    const CByteBuffer& GetRawBytes() const { return m_raw; }

    // Each setter drops the raw bytes, so the next Build encodes the fields.
    void SetNoteType(uint32_t noteType);
    void SetUserNoteSubtype(uint32_t subtype);
    void SetLogCommandSubtype(uint32_t subtype);
    void SetVersion(uint16_t version);
    void SetTimeStamp(const CDeviceTime& time);
    bool SetPayload(const CByteBuffer& payload);

private:
    uint32_t m_noteType = kNoteFieldUnset;
    uint32_t m_userNoteSubtype = kNoteFieldUnset;
    uint32_t m_logCommandSubtype = kNoteFieldUnset;
    uint16_t m_version = 0;
    CDeviceTime m_timeStamp;
    CByteBuffer m_payload;
    CByteBuffer m_raw;
};

// Walks a notes block record by record: a length byte of 0, or a record that would pass the end of the
// block, ends the walk; a record that fails to parse is skipped. The notes are appended to the list.
// Returns the number of records skipped.
uint32_t SplitNotesBlock(const CByteBuffer& block, CDynArray<CTWLogNotesRecord>& notes);

// Builds the notes block of the list in its order. The first note that cannot be built fails the
// whole block with its code and an empty output, so that no partial record enters a file.
uint32_t JoinNotesBlock(const CDynArray<CTWLogNotesRecord>& notes, CByteBuffer& block);

} // namespace TWSystem
