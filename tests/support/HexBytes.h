#pragma once
// Byte buffers written as text in tests: "01 03 00 00" (blanks optional) or plain characters.

#include "foundation/CByteBuffer.h"

#include <string>
#include <string_view>

CByteBuffer HexBytes(std::string_view hex);
CByteBuffer TextBytes(std::string_view text);
// "01 03 00 00 00 01 84 0A": upper-case pairs separated by blanks.
std::string ToHex(const CByteBuffer& buffer);
std::string ToText(const CByteBuffer& buffer);
