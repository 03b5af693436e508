/*
 * Checks, parses and formats dotted IPv4 texts, checks host names and looks them up. Both address
 * functions rest on one strict field parser, so they accept exactly the same texts.
 */
#include "transport/IPAddress.h"

#include "platform/TcpSocket.h"

#include <algorithm>
#include <string>
#include <vector>

namespace TWTools {

namespace {

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool ParseFields(std::u16string_view text, uint8_t (&fields)[4])
{
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The last field runs to the end of the text, so surplus parts fail the digit test:
        // "1.2.3.4.5" leaves "4.5" as the fourth field.
        const size_t end = i < 3 ? text.find(u'.', start) : text.size();
        if (end == std::u16string_view::npos) {
            return false;
        }
        const std::u16string_view field = text.substr(start, end - start);
        // Three digits at most keep the value below 1000, so the sum cannot overflow. Leading
        // zeros are read as decimal: "010" is 10.
        if (field.empty() || field.size() > 3) {
            return false;
        }
        unsigned value = 0;
        for (char16_t c : field) {
            if (!IsDigit(c)) {
                return false;
            }
            value = value * 10 + (c - u'0');
        }
        if (value > 255) {
            return false;
        }
        fields[i] = static_cast<uint8_t>(value);
        start = end + 1;
    }
    return true;
}

} // namespace

bool IsIPv4AddressText(const CWideString& text)
{
    uint8_t fields[4];
    return ParseFields(text.View(), fields);
}

bool ParseIPv4Address(const CWideString& text, uint8_t& a, uint8_t& b, uint8_t& c, uint8_t& d)
{
    a = b = c = d = 0;
    uint8_t fields[4];
    if (!ParseFields(text.View(), fields)) {
        return false;
    }
    // Copied only once all four fields have passed, so a failure leaves the outputs zero, never
    // partly filled.
    a = fields[0];
    b = fields[1];
    c = fields[2];
    d = fields[3];
    return true;
}

CWideString FormatIPv4Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return CWideString(FormatTextOf(u"%u.%u.%u.%u", a, b, c, d));
}

bool IsHostNameText(const CWideString& text)
{
    std::u16string_view name = text.View();
    if (!name.empty() && name.back() == u'.') {
        name.remove_suffix(1);
    }
    if (name.empty() || name.size() > 253) {
        return false;
    }
    bool lastAllDigits = false;
    size_t start = 0;
    // The bound includes the size so that an empty label after a dot is still examined: "a.."
    // loses one dot, and the empty label behind "a." is refused.
    while (start <= name.size()) {
        const size_t end = std::min(name.find(u'.', start), name.size());
        const std::u16string_view label = name.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-') {
            return false;
        }
        lastAllDigits = true;
        for (char16_t c : label) {
            if (!IsLetter(c) && !IsDigit(c) && c != u'-') {
                return false;
            }
            lastAllDigits = lastAllDigits && IsDigit(c);
        }
        start = end + 1;
    }
    return !lastAllDigits;
}

bool ResolveHostName(const CWideString& name, CDynArray<uint32_t>& addresses)
{
    std::vector<uint32_t> found;
    if (name.IsEmpty() || platform::ResolveIPv4(name.ToUtf8(), found) != 0) {
        return false;
    }
    // Appended behind whatever the caller's array already holds; a failed lookup returns earlier
    // and leaves the array untouched.
    for (uint32_t address : found) {
        addresses.Add(address);
    }
    return !found.empty();
}

uint32_t StartSocketLibrary()
{
    return 0;
}

uint32_t StopSocketLibrary()
{
    return 0;
}

} // namespace TWTools
