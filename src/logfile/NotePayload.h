#pragma once
// Encoding and decoding of user-note payloads (big-endian; 32-bit and floating-point values high word
// first; SYSTEMTIME as eight u16; a user name as a u16 count and its UTF-16 units), and the time texts
// that notes show.

#include "logfile/CTWLogNotesRecord.h"

#include "foundation/CByteBuffer.h"
#include "foundation/CByteReader.h"
#include "foundation/CByteWriter.h"
#include "foundation/CWideString.h"
#include "foundation/ResultCodes.h"
#include "foundation/SystemTypes.h"

#include <cstdint>

namespace TWSystem {

// Writes fields into a payload; after a failed write every later one is skipped and Ok() is false.
class NotePayloadWriter
{
public:
    NotePayloadWriter() : m_writer(m_bytes) {}

    void U16(uint16_t v) { m_ok = m_ok && m_writer.WriteUInt16(v); }
    void U32(uint32_t v) { m_ok = m_ok && m_writer.WriteUInt32(v); }
    void F32(float v) { m_ok = m_ok && m_writer.WriteFloat(v); }
    void F64(double v) { m_ok = m_ok && m_writer.WriteDouble(v); }
    void Time(const SYSTEMTIME& v) { m_ok = m_ok && m_writer.WriteSystemTime(v); }
    void Text(const CWideString& text, uint32_t units) { m_ok = m_ok && m_writer.WriteString(text, units); }
    // The count and the units of the name, cut so that the payload, with `bytesAfter` more to come,
    // stays within one record; the name is cut to what was written.
    void UserName(CWideString& name, uint32_t bytesAfter = 0);

    bool Ok() const { return m_ok; }
    const CByteBuffer& Bytes() const { return m_bytes; }

private:
    CByteBuffer m_bytes;
    CByteWriter m_writer;
    bool m_ok = true;
};

// Reads fields in order; the first failure is kept and every later read is skipped.
class NotePayloadReader
{
public:
    explicit NotePayloadReader(const CByteBuffer& payload) : m_reader(payload) {}

    bool U16(uint16_t& v) { return Step(m_reader.ReadUInt16(v)); }
    bool U32(uint32_t& v) { return Step(m_reader.ReadUInt32(v)); }
    bool F32(float& v) { return Step(m_reader.ReadFloat(v)); }
    bool F64(double& v) { return Step(m_reader.ReadDouble(v)); }
    bool Time(SYSTEMTIME& v) { return Step(m_reader.ReadSystemTime(v)); }
    bool Text(uint32_t units, CWideString& v) { return Step(m_reader.ReadString(units, v)); }
    // Reads the name only for a count above 0; otherwise it stays empty.
    bool UserName(CWideString& name);

    uint32_t Result() const { return m_result; }

private:
    bool Step(uint32_t code)
    {
        if (m_result == kResultOk) {
            m_result = code;
        }
        return m_result == kResultOk;
    }

    CByteReader m_reader;
    uint32_t m_result = kResultOk;
};

// The user under whom the program runs ("Unknown" when it cannot be had).
CWideString CurrentNoteUserName();

// The display date and time of a UTC time (local unless times are shown in UTC; no zone label).
CWideString FormatNoteDateTime(const SYSTEMTIME& utc);
// The export time stamp of a UTC time.
CWideString FormatNoteExportTime(const SYSTEMTIME& utc);
// A clock-setting text: the label, a blank, the time, and " (Time (UTC))" when times are shown in UTC.
CWideString FormatAdjustedTimeText(uint32_t labelTextId, const SYSTEMTIME& utc);

} // namespace TWSystem
