/*
 * Copies, searches, completes and serializes the settings of one graph. The graph owns its
 * channels, so copying goes through CopyObjectArray, and the lookups return plain pointers that
 * die with their array element. Loading ends in AppendMissingChannels, which asks
 * FindChannelByParameter what the file lacked, so code that runs later finds a channel for each
 * catalogue parameter.
 */
#include "sitedb/CGraphProperties.h"

#include "device/Catalogue.h"
#include "sitedb/ClassRegistry.h"

namespace {

// Catalogue parameter indexes whose ids a graph holds a channel for (ids 1 to 30, 5000, 5001).
constexpr uint32_t kFirstCatalogueIndex = 1;
constexpr uint32_t kLastCatalogueIndex = 32;

} // namespace

CGraphProperties::CGraphProperties(const CGraphProperties& other) : CObject(other)
{
    *this = other;
}

// The fields are listed by hand and the copy constructor relies on this list too, so a new field
// has to be added here or copies will lose it.
CGraphProperties& CGraphProperties::operator=(const CGraphProperties& other)
{
    if (this == &other) {
        return *this;
    }
    version = other.version;
    title = other.title;
    showTitle = other.showTitle;
    // The array holds unique pointers, which plain assignment cannot copy.
    channels = CopyObjectArray(other.channels);
    timeAxisScale = other.timeAxisScale;
    timeAxisGridLines = other.timeAxisGridLines;
    displayedRecords = other.displayedRecords;
    legend = other.legend;
    dataPoints = other.dataPoints;
    dataPanel = other.dataPanel;
    textColour = other.textColour;
    gridLineColour = other.gridLineColour;
    plotAreaFill = other.plotAreaFill;
    plotAreaColour = other.plotAreaColour;
    backgroundFill = other.backgroundFill;
    backgroundColour = other.backgroundColour;
    gradientStartColour = other.gradientStartColour;
    gradientEndColour = other.gradientEndColour;
    gradientDirection = other.gradientDirection;
    return *this;
}

const CRuntimeClass& CGraphProperties::GetRuntimeClass() const
{
    return RuntimeClassNamed("CGraphProperties");
}

CGraphChannelProperties* CGraphProperties::GetChannelAt(int index)
{
    return index >= 0 && index < GetChannelCount() ? channels[index].get() : nullptr;
}

CGraphChannelProperties* CGraphProperties::FindChannelByParameter(uint16_t parameterId)
{
    for (auto& channel : channels) {
        // An array slot may be null, so the pointer is tested before the id.
        if (channel && channel->parameterId == parameterId) {
            return channel.get();
        }
    }
    return nullptr;
}

void CGraphProperties::AppendMissingChannels(uint32_t visible)
{
    for (uint32_t index = kFirstCatalogueIndex; index <= kLastCatalogueIndex; ++index) {
        const uint16_t parameterId = ParameterIndexToId(index);
        // A channel that exists keeps its settings and its place, and a second call adds nothing.
        // If 30 of the 32 are present, the other two go to the end of the array.
        if (FindChannelByParameter(parameterId)) {
            continue;
        }
        auto channel = std::make_unique<CGraphChannelProperties>();
        channel->parameterId = parameterId;
        channel->visible = visible;
        // Unit and colour come from the catalogue; the range stays at the class defaults, 0 to 100
        // with autoScale on.
        channel->unitId = GetParameterDefaultUnit(parameterId);
        channel->colour = GetParameterDefaultColor(parameterId);
        channels.push_back(std::move(channel));
    }
}

void CGraphProperties::Serialize(CArchive& archive)
{
    const CRuntimeClass* channelClass = &RuntimeClassNamed("CGraphChannelProperties");
    // These tables fix the stream order of the 32-bit fields before and after displayedRecords,
    // which is a 16-bit word and so stands apart. Storing and loading walk the same tables, so the
    // two cannot drift apart, but reordering an entry changes the file format.
    uint32_t* const before[] = {&timeAxisScale, &timeAxisGridLines};
    uint32_t* const after[] = {
        &legend,           &dataPoints,          &dataPanel,         &textColour,
        &gridLineColour,   &plotAreaFill,        &plotAreaColour,    &backgroundFill,
        &backgroundColour, &gradientStartColour, &gradientEndColour, &gradientDirection};
    if (archive.IsStoring()) {
        archive.WriteWord(kVersion);
        archive.WriteString(title);
        archive.WriteDWord(showTitle);
        SerializeObjectArray(archive, channels, {channelClass}, kMaxGraphChannels);
        for (uint32_t* value : before) {
            archive.WriteDWord(*value);
        }
        archive.WriteWord(displayedRecords);
        for (uint32_t* value : after) {
            archive.WriteDWord(*value);
        }
        return;
    }
    version = archive.ReadWord();
    title = archive.ReadString();
    showTitle = archive.ReadDWord();
    SerializeObjectArray(archive, channels, {channelClass}, kMaxGraphChannels);
    for (uint32_t* value : before) {
        *value = archive.ReadDWord();
    }
    displayedRecords = archive.ReadWord();
    for (uint32_t* value : after) {
        *value = archive.ReadDWord();
    }
    // This has to follow the reading of the channels, because it judges what is missing by the
    // array as it stands.
    AppendMissingChannels(0);
}
