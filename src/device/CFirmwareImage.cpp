/*
 * Loads a firmware image into memory and accepts it only when its header record and all record
 * checksums hold. Load reads the file and replaces the old bytes, then ParseHeader takes the
 * fixed-width fields from the first record and hands over to CheckRecords, which walks the text
 * from line feed to line feed. The record counter runs along with the walk, so it shows after a
 * failure how far the check came. The bytes and the fields parsed so far stay in place after a
 * format error, so the result code decides whether they may be used.
 */
#include "device/CFirmwareImage.h"

#include "foundation/ResultCodes.h"
#include "platform/HexDigit.h"

#include <cstring>

namespace {

constexpr char kHeaderPrefix[] = ":0C0000F0";
// The terminating zero is not part of the file text, so the array's 10 bytes count as 9.
constexpr uint32_t kHeaderPrefixLength = sizeof(kHeaderPrefix) - 1;
constexpr uint32_t kMinimumImageSize = 36;
// ":" plus two checksum digits plus CR LF.
constexpr uint32_t kMinimumRecordLength = 5;

char UpperHexDigit(uint32_t value)
{
    return "0123456789ABCDEF"[value & 0xF];
}

} // namespace

void CFirmwareImage::Clear()
{
    m_data.Free();
    m_deviceTypeId = kUnset;
    m_version = kUnset;
    m_rangeLow = kUnset;
    m_rangeHigh = kUnset;
    m_recordCount = kUnset;
}

uint32_t CFirmwareImage::Load(const CWideString& path)
{
    if (path.IsEmpty()) {
        return kFailure;
    }
    CByteBuffer bytes;
    const uint32_t read = ReadFileToBuffer(path, bytes);
    if (read == kInvalidArgument) {
        return kFailure; // no such file
    }
    if (read == kOutOfMemory) {
        return kOutOfMemory;
    }
    // The returns above leave the former image untouched; from here on it is gone, even when the
    // read failed.
    Clear();
    if (read != kResultOk) {
        return kFailure;
    }
    m_data = std::move(bytes);
    return ParseHeader();
}

uint32_t CFirmwareImage::ParseHeader()
{
    const uint32_t size = m_data.GetLength();
    const uint8_t* data = m_data.GetData();
    // The fields end at offset 9 + 24 = 33, so this size check covers every read below. It also
    // guarantees CheckRecords a first byte.
    if (size < kMinimumImageSize || !data) {
        return kFailure;
    }
    m_recordCount = 1;

    if (std::memcmp(data, kHeaderPrefix, kHeaderPrefixLength) != 0) {
        return kFailure;
    }
    const uint8_t* fields = data + kHeaderPrefixLength;
    uint32_t totalLength = 0;
    if (!platform::ParseHexDigits(fields, 4, m_deviceTypeId) || m_deviceTypeId < 1) {
        return kFailure;
    }
    if (!platform::ParseHexDigits(fields + 4, 4, m_version) || m_version < 1) {
        return kFailure;
    }
    if (!platform::ParseHexDigits(fields + 8, 4, m_rangeLow)) {
        return kFailure;
    }
    if (!platform::ParseHexDigits(fields + 12, 4, m_rangeHigh) || m_rangeHigh < m_rangeLow) {
        return kFailure;
    }
    // The length counts the whole file: 4096 bytes need the digits "00001000". A cut or extended
    // file fails here.
    if (!platform::ParseHexDigits(fields + 16, 8, totalLength) || totalLength != size) {
        return kFailure;
    }
    return CheckRecords();
}

uint32_t CFirmwareImage::CheckRecords()
{
    const uint32_t size = m_data.GetLength();
    const uint8_t* data = m_data.GetData();
    uint32_t start = 0;
    for (;;) {
        ++m_recordCount;
        if (data[start] != ':') {
            return kFailure;
        }
        const void* found = std::memchr(data + start, '\n', size - start);
        if (!found) {
            return kFailure;
        }
        const uint32_t lineFeed = static_cast<uint32_t>(static_cast<const uint8_t*>(found) - data);
        // A line too short for its checksum and end would put the checksum before the ":".
        if (lineFeed + 1 - start < kMinimumRecordLength || data[lineFeed - 1] != '\r') {
            return kFailure;
        }
        // For ":00000001FF" with CR LF the line feed is at 12 and the checksum at 9; the nine
        // characters before it sum to 1, which gives FF.
        const uint32_t checksumAt = lineFeed - 3;
        uint8_t checksum = 0;
        if (!ParseHexByte(checksumAt - start, reinterpret_cast<const char*>(data + start), checksum)) {
            return kFailure;
        }
        if (data[checksumAt] != UpperHexDigit(checksum >> 4u) ||
            data[checksumAt + 1] != UpperHexDigit(checksum)) {
            return kFailure;
        }
        start = lineFeed + 1;
        if (start == size) {
            return kResultOk;
        }
    }
}

bool CFirmwareImage::ParseHexByte(uint32_t length, const char* text, uint8_t& checksum)
{
    if (!text) {
        return false;
    }
    if (length > 0 && text[0] == ':') {
        ++text;
        --length;
    }
    // An even length keeps text[i + 1] inside the given characters.
    if (length % 2 != 0) {
        return false;
    }
    uint32_t sum = 0;
    for (uint32_t i = 0; i < length; i += 2) {
        const int high = platform::HexDigitValue(text[i]);
        const int low = platform::HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        sum += static_cast<uint32_t>(high * 16 + low);
    }
    // Only the low eight bits count: a sum of 0xFC gives 0x04.
    checksum = static_cast<uint8_t>(0u - sum);
    return true;
}
