/*
 * Builds byte runs by chained calls and compares them with what the archive stores. ArchiveBytes
 * appends each value to one buffer, so a chain reads in file order; StoreBytes and LoadBytes pass
 * an object through the archive functions in memory, and EXPECT_BYTES compares both sides as hex
 * text, which makes a failure readable.
 */
#pragma once
// Building expected archive bytes in tests, and storing and loading objects through the real archive.

#include "sitedb/ArchiveFile.h"
#include "sitedb/CObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using ByteRun = std::vector<uint8_t>;

// Little-endian bytes in the order the calls give them.
class ArchiveBytes
{
public:
    ArchiveBytes& Hex(std::string_view hex)
    {
        std::string digits;
        // Spaces and commas only group the digits; a last digit without a partner is dropped.
        for (char c : hex) {
            if (c != ' ' && c != ',') {
                digits.push_back(c);
            }
        }
        for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
            m_bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
        }
        return *this;
    }
    ArchiveBytes& Byte(uint8_t v) { return Little(v, 1); }
    ArchiveBytes& Word(uint16_t v) { return Little(v, 2); }
    ArchiveBytes& DWord(uint32_t v) { return Little(v, 4); }
    // The bit pattern is stored, not the value converted to a whole number.
    ArchiveBytes& Float(float v) { return Little(std::bit_cast<uint32_t>(v), 4); }
    ArchiveBytes& Double(double v) { return Little(std::bit_cast<uint64_t>(v), 8); }
    ArchiveBytes& Ascii(std::string_view text)
    {
        std::ranges::transform(text, std::back_inserter(m_bytes),
                               [](char c) { return static_cast<uint8_t>(c); });
        return *this;
    }
    // An archive string with the Unicode marker (lengths below 255).
    ArchiveBytes& Text(std::u16string_view text)
    {
        // The length counts UTF-16 units; 255 in this byte would lead a longer form.
        Hex("FF FE FF").Byte(static_cast<uint8_t>(text.size()));
        for (char16_t c : text) {
            Word(static_cast<uint16_t>(c));
        }
        return *this;
    }
    // A class description of a new class.
    ArchiveBytes& NewClass(uint16_t schema, std::string_view name)
    {
        // 0xFFFF announces a class description; the schema, the name's length and the name without
        // a terminator follow.
        return Word(0xFFFF).Word(schema).Word(static_cast<uint16_t>(name.size())).Ascii(name);
    }
    ArchiveBytes& Append(const ByteRun& other)
    {
        m_bytes.insert(m_bytes.end(), other.begin(), other.end());
        return *this;
    }
    const ByteRun& Get() const { return m_bytes; }
    // Lets a chain stand where a ByteRun is expected; the reference is valid only while the
    // ArchiveBytes lives.
    operator const ByteRun&() const { return m_bytes; }

private:
    // The low count bytes of the value, lowest first, whatever the order of the machine.
    ArchiveBytes& Little(uint64_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            // 0x1234 with count 2 gives 34 12.
            m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        }
        return *this;
    }

    ByteRun m_bytes;
};

inline std::string HexOf(const ByteRun& bytes)
{
    std::string text;
    // Two digits, a space and the terminating null.
    char pair[4];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof(pair), "%02X ", b);
        text += pair;
    }
    return text;
}

inline ByteRun StoreBytes(CObject& root)
{
    ByteRun bytes;
    std::string error;
    EXPECT_EQ(StoreObjectToBytes(root, bytes, &error), kArchiveFileOk) << error;
    return bytes;
}

// The file name goes to the loader because it can select an older record form.
inline uint32_t LoadBytes(const ByteRun& bytes, CObject& root, const std::u16string& fileName = u"test.dat")
{
    return LoadObjectFromBytes(bytes, fileName, root);
}

#define EXPECT_BYTES(actual, expected) EXPECT_EQ(HexOf(actual), HexOf(expected))
