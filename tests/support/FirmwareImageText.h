#pragma once
// Firmware image texts for tests: hex records with their checksums and the header record that names
// the device type, the version, the hardware range and the total length.

#include <cstdio>
#include <string>
#include <vector>

namespace firmware_text {

inline std::string Hex2(unsigned value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

// One record line: ":" + digits + checksum + CR LF.
inline std::string Record(const std::string& digits)
{
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        sum += static_cast<unsigned>(std::stoul(digits.substr(i, 2), nullptr, 16));
    }
    return ":" + digits + Hex2(0x100 - (sum & 0xFF)) + "\r\n";
}

inline std::string HeaderDigits(unsigned type, unsigned version, unsigned low, unsigned high, unsigned total)
{
    char text[64];
    std::snprintf(text, sizeof text, "0C0000F0%04X%04X%04X%04X%08X", type, version, low, high, total);
    return text;
}

inline constexpr size_t kHeaderLineLength = 37;

// A header for the given type and versions, then the body lines; the total length is the file's.
inline std::string Image(const std::vector<std::string>& body, unsigned type = 5, unsigned version = 0x0123,
                         unsigned low = 1, unsigned high = 3, int lengthError = 0)
{
    std::string rest;
    for (const std::string& line : body) {
        rest += line;
    }
    const unsigned total = static_cast<unsigned>(kHeaderLineLength + rest.size() + lengthError);
    return Record(HeaderDigits(type, version, low, high, total)) + rest;
}

// n data records of 16 bytes each: 45 characters a line with the line end.
inline std::vector<std::string> DataRecords(unsigned n)
{
    std::vector<std::string> lines;
    for (unsigned i = 0; i < n; ++i) {
        char digits[48];
        std::snprintf(digits, sizeof digits, "10%04X00%08X%08X%08X%08X", (i * 16) & 0xFFFF, i, ~i, i * 7,
                      i ^ 0x5A5A);
        lines.push_back(Record(digits));
    }
    return lines;
}

} // namespace firmware_text
