/*
 * Turns raw instrument words into readable text: the serial settings word goes through the decoder
 * to table indexes and then to names, and the firmware version becomes a two-decimal string.
 */
#include "device/DeviceRecords.h"

#include "device/DeviceTextIds.h"
#include "device/Catalogue.h"
#include "foundation/DecimalSign.h"
#include "foundation/TextTables.h"

namespace {

constexpr uint32_t kTextError = 10046;

} // namespace

uint32_t TWSensorPortInfo_s::Clear()
{
    *this = TWSensorPortInfo_s();
    return 0;
}

void DecodeCommSettingsWord(uint16_t word, uint32_t& framing, uint32_t& baudIndex, uint32_t& dataBitsIndex,
                            uint32_t& parityIndex, uint32_t& stopBitsIndex)
{
    framing = word & 0x1u;
    // Two bits give 0 to 3, moved to table indexes 5 to 8. The word 0x0012 decodes to framing 0,
    // baud index 6, data bits index 1, parity 0 and stop bits 0; bit 3 is not read.
    baudIndex = ((word >> 1) & 0x3u) + 5;
    dataBitsIndex = (word >> 4) & 0x1u;
    parityIndex = (word >> 5) & 0x3u;
    stopBitsIndex = (word >> 7) & 0x1u;
}

CWideString FormatCommSettingsText(uint16_t word)
{
    uint32_t framing = 0, baud = 0, dataBits = 0, parity = 0, stopBits = 0;
    DecodeCommSettingsWord(word, framing, baud, dataBits, parity, stopBits);
    const char16_t* parityName = GetParityName(parity);
    // Held in a local so that its buffer outlives the formatting below, which takes raw pointers.
    const CWideString error = GetTableText(kTextError);
    return CWideString(u"%s,%s,%s,%s,(%s)", GetBaudRateName(baud), GetDataBitsName(dataBits),
                       parityName ? parityName : error.GetBuffer(), GetStopBitsName(stopBits),
                       GetFramingName(framing));
}

CWideString FormatVersionText(uint16_t version)
{
    if (version == 0xFFFF) {
        return GetTableText(kTextUnknown);
    }
    // A version, not a number: "2.10" in every language, as the instrument and Device Setup show it.
    const float value = static_cast<float>(version) / 100.0f;
    return CWideString(std::u16string_view(FormatDataTextOf(u"%.2f", value)));
}
