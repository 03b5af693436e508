#pragma once
// Appends typed device fields to a buffer (byte order in ByteFormat.h). Each write appends its whole
// field or nothing: false means the buffer could not grow and is as it was before the call.

#include "foundation/CByteBuffer.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <cstdint>

class CByteWriter
{
public:
    // The target is not owned and must outlive the writer.
    explicit CByteWriter(CByteBuffer& target) : m_target(&target) {}

    // Set (the default): 32-bit and floating-point values high word first; clear: low word first.
    void SetHighWordFirst(bool highWordFirst) { m_highWordFirst = highWordFirst; }
    bool GetHighWordFirst() const { return m_highWordFirst; }

    bool WriteUInt8(uint8_t value);
    bool WriteUInt16(uint16_t value);
    bool WriteUInt32(uint32_t value);
    bool WriteFloat(float value);
    bool WriteDouble(double value);
    // Exactly 2n bytes: the text's first n units, then zero units up to n (null writes n zeros).
    bool WriteString(const char16_t* text, uint32_t n);
    bool WriteString(const CWideString& text, uint32_t n) { return WriteString(text.GetBuffer(), n); }
    bool WriteGuid(const GUID& value);
    bool WriteSystemTime(const SYSTEMTIME& value);

private:
    // The four bytes of a 32-bit value in the writer's word order.
    void PutDword(uint8_t* out, uint32_t value) const;

    CByteBuffer* m_target;
    bool m_highWordFirst = true;
};
