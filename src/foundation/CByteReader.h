#pragma once
// Takes typed device fields out of a byte run (byte order in ByteFormat.h). The reader works on its
// own copy, so the source buffer may change or go away. Every read returns kResultOk, or
// kBufferOverrun when too few unread bytes are left; then the position stays and the value is zero
// (ReadInt32 leaves its value as it was).

#include "foundation/CByteBuffer.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <cstdint>

class CDeviceTime;

class CByteReader
{
public:
    explicit CByteReader(const CByteBuffer& buffer);
    CByteReader(const uint8_t* bytes, uint32_t n);

    // Set (the default): 32-bit and floating-point values high word first; clear: low word first.
    void SetHighWordFirst(bool highWordFirst) { m_highWordFirst = highWordFirst; }
    bool GetHighWordFirst() const { return m_highWordFirst; }

    uint32_t GetPosition() const { return m_position; }
    uint32_t GetLength() const { return m_buffer.GetLength(); } // of the whole run
    uint32_t GetRemaining() const { return m_buffer.GetLength() - m_position; }

    uint32_t ReadUInt8(uint8_t& value);
    uint32_t ReadUInt16(uint16_t& value);
    uint32_t ReadInt16(int16_t& value);
    uint32_t ReadUInt32(uint32_t& value);
    uint32_t ReadInt32(int32_t& value);
    uint32_t ReadFloat(float& value);
    uint32_t ReadDouble(double& value);
    // n UTF-16 units (2n bytes); zero units are skipped. n = 0 gives null and reads nothing.
    uint32_t ReadString(uint32_t n, CWideString& value);
    // A fixed text field of n UTF-16 units (2n bytes) that ends at its first zero unit; the rest of
    // the field is read past. n = 0 gives an empty text.
    uint32_t ReadFixedText(uint32_t n, CWideString& value);
    uint32_t ReadGuid(GUID& value);
    uint32_t ReadSystemTime(SYSTEMTIME& value);
    // The six-byte device clock field; defined with CDeviceTime.
    uint32_t ReadDeviceTime(CDeviceTime& value);

private:
    // The next `size` bytes and the position moved past them, or null when fewer are left.
    const uint8_t* Take(uint64_t size);

    CByteBuffer m_buffer;
    uint32_t m_position = 0;
    bool m_highWordFirst = true;
};
