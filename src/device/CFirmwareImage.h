#pragma once
// A firmware image file held whole in memory. The file is text, one Intel-HEX style record per line
// (":", an even number of hexadecimal digits, two upper-case checksum digits, CR LF); the first
// record (":0C0000F0...") names the device type, the firmware version, the hardware versions the
// image fits and the file's total length. Every record's checksum is verified before the image
// may go to an instrument.

#include "foundation/CByteBuffer.h"
#include "foundation/CWideString.h"

#include <cstdint>

class CFirmwareImage
{
public:
    // Largest image that Load takes (100 MiB).
    static constexpr uint32_t kMaxImageSize = 0x6400000;
    // "Not read yet" value of the header fields and the record counter.
    static constexpr uint32_t kUnset = 0xFFFFFFFF;

    CFirmwareImage() { Clear(); }

    // 0 when the file was read and every record verified. kFailure for an empty path, a missing or
    // unreadable file (the image is then cleared) and any format error (the bytes stay loaded);
    // kOutOfMemory for a file above kMaxImageSize (the old image stays).
    uint32_t Load(const CWideString& path);
    // Reads the header record and checks every record of the loaded bytes: 0 or kFailure.
    uint32_t ParseHeader();
    // Frees the bytes and sets the header fields and the record counter to kUnset.
    void Clear();

    // The checksum byte of a record text of `length` characters: the two's complement of the 8-bit
    // sum of its hexadecimal pairs (either case). A leading ":" is skipped. False for an odd number of
    // digits or a pair that is not hexadecimal.
    static bool ParseHexByte(uint32_t length, const char* text, uint8_t& checksum);

    const uint8_t* GetData() const { return m_data.GetData(); }
    uint32_t GetSize() const { return m_data.GetLength(); }
    uint32_t GetDeviceTypeId() const { return m_deviceTypeId; }
    uint32_t GetVersion() const { return m_version; }
    uint32_t GetRangeLow() const { return m_rangeLow; }
    uint32_t GetRangeHigh() const { return m_rangeHigh; }
    // Records checked plus one; after a failure, one more than the number of the failing record
    // (the header record is number 1).
    uint32_t GetRecordCount() const { return m_recordCount; }

private:
    uint32_t CheckRecords();

    CByteBuffer m_data;
    uint32_t m_deviceTypeId = kUnset;
    uint32_t m_version = kUnset;
    uint32_t m_rangeLow = kUnset;
    uint32_t m_rangeHigh = kUnset;
    uint32_t m_recordCount = kUnset;
};
