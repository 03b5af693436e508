#pragma once
// The one UTF-8 / UTF-16 codec of the program. Decoding is strict: an overlong form, a surrogate, a
// code point above U+10FFFF, a cut sequence or an unpaired surrogate is malformed and takes one unit.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One code point at text[i], advancing i past it; a malformed sequence gives false and advances i by one.
bool DecodeUtf8(std::string_view text, size_t& i, char32_t& cp);
// One code point at text[i] (a surrogate pair or a single unit), advancing i; an unpaired surrogate
// gives false and advances i by one.
bool DecodeUtf16(std::u16string_view text, size_t& i, char32_t& cp);

void AppendUtf8(std::string& out, char32_t cp);
void AppendUtf16(std::u16string& out, char32_t cp);

// Whole texts; every malformed unit becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace platform
