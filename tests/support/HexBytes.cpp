/*
 * Converts between test text and byte buffers in both directions. Malformed hex text throws
 * instead of yielding a shortened buffer, so a typing error in a test shows up at once. What ToHex
 * writes, HexBytes reads back to the same bytes.
 */
#include "support/HexBytes.h"

#include <stdexcept>
#include <vector>

namespace {

// Gives -1 for a character that is no hex digit; HexBytes tests for that sign.
int Digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

CByteBuffer HexBytes(std::string_view hex)
{
    std::vector<uint8_t> bytes;
    // The pending first digit of a pair, or -1 between pairs; blanks leave it alone, so "0 1" also
    // gives one byte.
    int high = -1;
    for (char c : hex) {
        if (c == ' ') {
            continue;
        }
        const int d = Digit(c);
        if (d < 0) {
            throw std::invalid_argument("not a hex digit in a test's byte text");
        }
        if (high < 0) {
            high = d;
        } else {
            // For "A3", high is 10 and d is 3: 10 << 4 | 3 = 163 = 0xA3.
            bytes.push_back(static_cast<uint8_t>(high << 4 | d));
            high = -1;
        }
    }
    if (high >= 0) {
        throw std::invalid_argument("odd number of hex digits in a test's byte text");
    }
    return CByteBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

CByteBuffer TextBytes(std::string_view text)
{
    return CByteBuffer(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

std::string ToHex(const CByteBuffer& buffer)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint32_t i = 0; i < buffer.GetLength(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += digits[buffer.GetData()[i] >> 4];
        text += digits[buffer.GetData()[i] & 0x0F];
    }
    return text;
}

std::string ToText(const CByteBuffer& buffer)
{
    return buffer.IsEmpty()
               ? std::string()
               : std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
}
