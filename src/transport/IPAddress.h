#pragma once
// Address texts of the TCP/IP transport: dotted IPv4 addresses, host names, name lookup, and the
// process-wide socket start-up the application object calls once per run.

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"

#include <cstdint>

namespace TWTools {

// Four fields separated by ".", each one to three digits with a value of at most 255.
bool IsIPv4AddressText(const CWideString& text);
// The same rules; the four values in text order. The out bytes are zeroed first.
bool ParseIPv4Address(const CWideString& text, uint8_t& a, uint8_t& b, uint8_t& c, uint8_t& d);
// "%u.%u.%u.%u".
CWideString FormatIPv4Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
// A host name after RFC 1123: labels of letters, digits and inner hyphens, 1 to 63 characters each,
// separated by dots (one final dot allowed), at most 253 characters, the last label not all digits
// (so that a malformed dotted address is no host name). "logger-9", "logger.local", "gw.example.org".
bool IsHostNameText(const CWideString& text);
// Appends the IPv4 addresses of the name (first octet in the lowest byte) in the resolver's order.
// True when the lookup succeeded with at least one address.
bool ResolveHostName(const CWideString& name, CDynArray<uint32_t>& addresses);

// Nothing needs starting on this platform; both return 0 and are kept for the application's start-up
// and shut-down order.
uint32_t StartSocketLibrary();
uint32_t StopSocketLibrary();

} // namespace TWTools
