/*
 * Maps a locale id to a Windows code page and decodes bytes of that page to UTF-16 through iconv.
 * One table serves both lookups, from locale to page number and from page number to converter
 * name, so a new page needs an entry there only. A page number without an entry is decoded as
 * Western text.
 */
#include "sitedb/AnsiCodePage.h"

#include "foundation/SystemSettings.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <string>

namespace {

struct LocaleCodePage
{
    uint32_t localeId; // 0: any locale of the primary language
    uint32_t primaryLanguage;
    uint32_t codePage;
    const char* iconvName;
};

// Chinese is told apart by the whole locale id; the others by the primary language alone.
constexpr std::array kCodePages = {
    LocaleCodePage{0x0804, 0x04, 936, "CP936"}, LocaleCodePage{0x1004, 0x04, 936, "CP936"},
    LocaleCodePage{0x0404, 0x04, 950, "CP950"}, LocaleCodePage{0x0C04, 0x04, 950, "CP950"},
    LocaleCodePage{0x1404, 0x04, 950, "CP950"}, LocaleCodePage{0, 0x11, 932, "CP932"},
    LocaleCodePage{0, 0x19, 1251, "CP1251"},
};
constexpr uint32_t kWesternCodePage = 1252;

// Several entries share a page number but carry the same name, so the first match is enough.
const char* IconvName(uint32_t codePage)
{
    for (const LocaleCodePage& entry : kCodePages) {
        if (entry.codePage == codePage) {
            return entry.iconvName;
        }
    }
    return "CP1252";
}

} // namespace

uint32_t AnsiCodePageOfLocale(uint32_t localeId)
{
    // The low ten bits hold the primary language: 0x0419 gives 0x19 and so 1251.
    const uint32_t primary = localeId & 0x3FF;
    for (const LocaleCodePage& entry : kCodePages) {
        if (entry.localeId == localeId || (entry.localeId == 0 && entry.primaryLanguage == primary)) {
            return entry.codePage;
        }
    }
    if (primary == 0x04) {
        return 936; // other Chinese locales read as simplified
    }
    return kWesternCodePage;
}

uint32_t GetAnsiCodePage()
{
    return AnsiCodePageOfLocale(GetLocaleId());
}

CWideString DecodeAnsiText(std::span<const uint8_t> bytes, uint32_t codePage)
{
    if (bytes.empty()) {
        return CWideString(u"");
    }
    // Naming the byte order keeps iconv from putting a byte order mark in front. It is the order
    // of char16_t on a little-endian machine.
    iconv_t converter = iconv_open("UTF-16LE", IconvName(codePage));
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        // With no converter the length is still kept: one replacement character for each byte.
        return CWideString(std::u16string(bytes.size(), u'\uFFFD'));
    }
    std::u16string result;
    std::array<char16_t, 256> chunk;
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* out = reinterpret_cast<char*>(chunk.data());
        size_t outLeft = sizeof(chunk);
        // E2BIG means only that the chunk is full. in and inLeft have moved past what was
        // converted, so the next pass goes on from there.
        const size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        result.append(chunk.data(), (sizeof(chunk) - outLeft) / sizeof(char16_t));
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            // An undefined or cut-off sequence: one replacement character, then go on after its byte.
            result.push_back(u'\uFFFD');
            // iconv leaves in at the start of the bad sequence, so without this step the loop
            // would meet it for ever.
            ++in;
            --inLeft;
        }
    }
    iconv_close(converter);
    return CWideString(result);
}
