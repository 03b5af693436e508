#pragma once
// One graph: title, display switches, colours and one channel per plotted parameter. Loading
// completes the channels with an invisible one for every catalogue parameter the file lacks.

#include "foundation/CWideString.h"
#include "sitedb/CArchive.h"
#include "sitedb/CGraphChannelProperties.h"
#include "sitedb/CObject.h"

#include <cstdint>

// Channels one graph may hold in a file (the catalogue has 32 parameters).
inline constexpr uint32_t kMaxGraphChannels = 4096;

class CGraphProperties : public CObject
{
public:
    static constexpr uint16_t kVersion = 1;

    CGraphProperties() = default;
    CGraphProperties(const CGraphProperties& other);
    CGraphProperties& operator=(const CGraphProperties& other);

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    int GetChannelCount() const { return static_cast<int>(channels.size()); }
    // Null outside 0 to count-1.
    CGraphChannelProperties* GetChannelAt(int index);
    // The first channel of that parameter; null when none.
    CGraphChannelProperties* FindChannelByParameter(uint16_t parameterId);
    void RemoveAllChannels() { channels.clear(); }
    // Appends a channel for every catalogue parameter that has none, in catalogue order.
    void AppendMissingChannels(uint32_t visible);

    uint16_t version = kVersion;
    CWideString title = u"";
    uint32_t showTitle = 1;
    ObjectArray<CGraphChannelProperties> channels;
    // Time axis: 0 logarithmic, 1 elapsed time, 2 date and time, 3 time of day.
    uint32_t timeAxisScale = 3;
    uint32_t timeAxisGridLines = 0;
    uint16_t displayedRecords = 1000;
    uint32_t legend = 1;
    uint32_t dataPoints = 0;
    uint32_t dataPanel = 0;
    uint32_t textColour = 0;
    uint32_t gridLineColour = 0;
    uint32_t plotAreaFill = 0; // 0 solid, 1 none
    uint32_t plotAreaColour = 0xFFFFFF;
    uint32_t backgroundFill = 1; // 0 solid, 1 gradient
    uint32_t backgroundColour = 0xE7B598;
    uint32_t gradientStartColour = 0xFFFFFF;
    uint32_t gradientEndColour = 0xFAEBDC;
    uint32_t gradientDirection = 0; // 0 top/bottom, 1 bottom/top, 2 left/right, 3 right/left
};
