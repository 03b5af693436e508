/*
 * Moves bytes between files, vectors and the program's own buffer and string types, and builds the
 * sample log shared by the log-file tests. The Append functions add numbers to the end of a byte
 * vector in a stated byte order, and LE32At and LE64At read little-endian ones back. Container
 * fields are little-endian, while the data block's numbers are big-endian, so the choice of helper
 * matters. FillLinearConfiguration and FillSmallData fill a log object whose blocks the tests then
 * build and write.
 */
#pragma once
// Helpers of the log-file tests: byte files, a sample log and its blocks.

#include "foundation/CByteBuffer.h"
#include "foundation/CWideString.h"
#include "logfile/CTWLogFileDataAndCfg.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace logtest {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadBytes(const std::filesystem::path& path)
{
    // Stream-buffer iterators take each byte as it is, whereas formatted input would skip
    // whitespace. A file that cannot be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    // Truncation matters because tests rewrite the same path with shorter contents. The stream
    // closes when the function returns, so a reader can open the file right afterwards.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline CWideString PathText(const std::filesystem::path& path)
{
    return CWideString::FromUtf8(path.string());
}

inline Bytes ToBytes(const CByteBuffer& buffer)
{
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

inline CByteBuffer ToBuffer(const Bytes& bytes)
{
    // The length is narrowed to 32 bits, so the vector must be shorter than 4 GiB.
    return CByteBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

inline void AppendBE16(Bytes& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

inline void AppendBE32(Bytes& out, uint32_t v)
{
    // Writes the high half first: 0x12345678 becomes 12 34 56 78, where AppendLE32 gives 78 56 34
    // 12.
    AppendBE16(out, static_cast<uint16_t>(v >> 16));
    AppendBE16(out, static_cast<uint16_t>(v));
}

inline void AppendLE32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

inline void AppendLE64(Bytes& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

inline uint64_t LE64At(const Bytes& bytes, size_t offset)
{
    uint64_t v = 0;
    // Starts at the highest byte and shifts it up as the lower ones follow. The access through
    // at() throws std::out_of_range if the eight bytes do not all lie inside the vector, so a file
    // that is too short fails the test instead of yielding a wrong number.
    for (int i = 7; i >= 0; --i) {
        v = v << 8 | bytes.at(offset + i);
    }
    return v;
}

inline uint32_t LE32At(const Bytes& bytes, size_t offset)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = v << 8 | bytes.at(offset + i);
    }
    return v;
}

// A fixed text of 32 UTF-16 units, high byte first.
inline void AppendFixedText(Bytes& out, const std::u16string& text)
{
    for (size_t i = 0; i < 32; ++i) {
        AppendBE16(out, i < text.size() ? text[i] : 0);
    }
}

// A linear log "Well 7": channels (1, 1) and (1, 2), interval 60000 ms, wrap on, notes size 4096.
inline void FillLinearConfiguration(TWSystem::CTWLogFileCfg& cfg)
{
    cfg.SetLogType(kLogTypeLinear, kConfigModeStandard);
    cfg.SetLogName(CWideString(u"Well 7"));
    cfg.SetNotesSize(4096);
    cfg.SetWrap(true);
    cfg.SetLinearSettings(LogIntervalSetting{60000, 0});
    cfg.AddChannel(1, 1);
    cfg.AddChannel(1, 2);
}

// Site header version 1 for the site "North", two channels, three rows; row 1 holds an empty cell.
inline void FillSmallData(TWSystem::CTWLogFileDataAndCfg& log)
{
    LogDataSiteHeader site;
    site.version = 1;
    site.deviceTypeId = 4;
    site.deviceSerialNumber = 123456;
    site.siteName = u"North";
    site.text1 = u"";
    site.value1 = 1.5;
    CDynArray<LogChannelHeader> channels;
    channels.Add(LogChannelHeader{0, 1, 1, 17, 1001});
    channels.Add(LogChannelHeader{1, 1, 2, 1, 1001});
    log.SetDataHeaders(site, channels);
    for (uint32_t k = 0; k < 3; ++k) {
        TWSystem::CTWLogFileDataRow row;
        row.SetTime(CDeviceTime(1700000000 + 60 * k, static_cast<uint16_t>(k * 0x1000)));
        row.SetCellCount(2);
        row.SetValue(0, LogDataValue{10.5f + static_cast<float>(k), 0});
        if (k != 1) {
            row.SetValue(1, LogDataValue{-2.25f * static_cast<float>(k), 2});
        }
        log.AddDataRow(row);
    }
}

} // namespace logtest
