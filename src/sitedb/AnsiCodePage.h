#pragma once
// Single-byte (and double-byte) text of older archives, decoded with the Windows code page that the
// program's language implies.

#include "foundation/CWideString.h"

#include <cstdint>
#include <span>

// The code page of the language of a locale id: 932 Japanese, 936 Chinese simplified, 950 Chinese
// traditional, 1251 Russian, 1252 for every other language.
uint32_t AnsiCodePageOfLocale(uint32_t localeId);
// The code page of the "LocaleId" setting.
uint32_t GetAnsiCodePage();

// The text of bytes in that code page; a byte sequence the code page does not define becomes U+FFFD.
CWideString DecodeAnsiText(std::span<const uint8_t> bytes, uint32_t codePage);
