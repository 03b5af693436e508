/*
 * Loads, saves and compares the default graph template, and completes the per-parameter settings
 * for display, digits and colour. The colours of the first graph live in both the template file
 * and the settings: a load lays the settings' colours over the graph, and a save copies the
 * graph's colours back into the settings. When the file gives no usable template, built-in default
 * graphs take its place. The number formatting at the end rests on the digit settings. The one
 * piece of state kept here is the fingerprint of the damage last told to the user.
 */
#include "services/GraphTemplate.h"

#include "device/Catalogue.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TextConversion.h"
#include "foundation/TextFormat.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ISettings.h"
#include "services/StoreFiles.h"
#include "services/StoreResultCodes.h"
#include "sitedb/CGraphChannelProperties.h"
#include "sitedb/WorkingFolderManagement.h"
#include "texts/ProgramTexts.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

namespace {

// Serves both as the value of a new digit record and as the preset a caller gets when there are no
// settings.
constexpr uint16_t kDefaultDigits = 3;
// Catalogue indexes 1-32: ids 1-30, 5000 and 5001.
constexpr uint32_t kFirstCatalogueIndex = 1;
constexpr uint32_t kLastCatalogueIndex = 32;

struct DefaultColour
{
    uint16_t parameterId;
    uint32_t colour;
};

constexpr std::array kDefaultColours = {
    DefaultColour{1, 0xDCFF},    DefaultColour{2, 0xF08C00}, DefaultColour{3, 0xF03200},
    DefaultColour{4, 0x808000},  DefaultColour{5, 0xBBBB00}, DefaultColour{9, 0xFFFF00},
    DefaultColour{10, 0xFF00FF}, DefaultColour{11, 0x80},    DefaultColour{12, 0x70E9},
    DefaultColour{13, 0x8080},   DefaultColour{14, 0xFA},
};

// The ids come in index order, which is also the order in which missing records are appended.
std::vector<uint16_t> CatalogueParameterIds()
{
    std::vector<uint16_t> ids;
    for (uint32_t index = kFirstCatalogueIndex; index <= kLastCatalogueIndex; ++index) {
        ids.push_back(ParameterIndexToId(index));
    }
    return ids;
}

std::filesystem::path DefaultGraphTemplatePath(ISettings& settings)
{
    // "Templates/" is joined on directly, so the folder text has to end with its separator.
    CWideString folder = settings.GetWorkingDirectoryWithSlash();
    return std::filesystem::path((folder + u"Templates/" + kDefaultGraphTemplateName).ToUtf8());
}

// The fingerprint of the damaged template told last; 0 none.
uint64_t g_toldTemplateDamage = 0;

// One box for each damage of the template in a run, as for the other stores' files.
void TellDamagedTemplate(const std::filesystem::path& path, const StoreFileDamage& damage)
{
    // Only the last fingerprint is remembered: the same damage met again stays silent, but damage
    // A, then B, then A shows three boxes.
    if (damage.fingerprint == g_toldTemplateDamage) {
        return;
    }
    g_toldTemplateDamage = damage.fingerprint;
    const std::u16string file = Utf8ToUtf16(path.string());
    // The two texts match what a save will do: without a copy SaveDefaultGraphTemplate refuses to
    // write, with one it replaces the file.
    const std::u16string text =
        damage.copy.empty()
            ? FormatTextOf(ProgramText(u"The default graph template \"%s\" cannot be read whole and is left "
                                       u"as it is: the default graphs are used, and the template cannot be "
                                       u"saved until it is repaired or removed."),
                           file.c_str())
            : FormatTextOf(ProgramText(u"The default graph template \"%s\" cannot be read whole: the default "
                                       u"graphs are used and replace it at the next save. A copy of it is "
                                       u"kept as \"%s\"."),
                           file.c_str(), Utf8ToUtf16(damage.copy.string()).c_str());
    ShowMessageBox(CWideString(text), kMessageBoxIconError);
}

// Reads the template whole. A damaged one is kept as a damaged copy (once for the same bytes) and
// told; stack is then empty. kStoreOk, or the read's code.
int ReadDefaultGraphTemplate(const std::filesystem::path& path, CGraphStackProperties& stack)
{
    StoreFileDamage damage;
    const int result = ReadWholeStoreFile(path, stack, damage);
    if (result == kStoreUnableToRead) {
        // A failed read may have filled part of the stack; it is emptied so that no half-read
        // graph mixes with the default ones.
        stack = CGraphStackProperties();
        TellDamagedTemplate(path, damage);
        // Once a copy exists, the damaged file is reported as if it were absent, so a load uses
        // the default graphs and a save may write over it. kStoreUnableToRead is left for the case
        // without a copy, the one that blocks a save.
        return damage.copy.empty() ? kStoreUnableToRead : kStoreFileNotFound;
    }
    return result;
}

// Reads the records of a kind, appends a default one for every catalogue parameter still missing
// (or makes all of them when the read failed), and hands the list back to the caller to store.
template <class Record, class Read, class MakeDefault>
ParameterSettingArray<Record> CompleteParameterRecords(Read&& read, MakeDefault&& makeDefault)
{
    ParameterSettingArray<Record> records;
    if (!read(records)) {
        // A failed read may leave some records behind; dropping them makes the result a full set
        // of defaults.
        records.clear();
    }
    // Stored records keep their place and value, including those whose id is not in the catalogue.
    // With 5 and 1 stored, the list starts 5, 1 and goes on with 2, 3, 4, 9 or whichever ids are
    // still missing.
    for (uint16_t id : CatalogueParameterIds()) {
        const bool present = std::any_of(records.begin(), records.end(), [id](const auto& record) {
            return record && record->parameterId == id;
        });
        if (!present) {
            records.push_back(std::make_unique<Record>(makeDefault(id)));
        }
    }
    return records;
}

bool SameFloat(float a, float b)
{
    return a == b; // NaN never equals
}

// The limits are compared without tolerance: a maximum of 10 against 10.001 already makes the
// channels differ.
bool SameChannel(const CGraphChannelProperties& a, const CGraphChannelProperties& b)
{
    return a.version == b.version && a.parameterId == b.parameterId && a.visible == b.visible &&
           a.unitId == b.unitId && SameFloat(a.minimum, b.minimum) && SameFloat(a.maximum, b.maximum) &&
           a.autoScale == b.autoScale && a.colour == b.colour && a.valueGridLines == b.valueGridLines;
}

// Every field, the grid-line colour and the channel count included: a graph that differs in any of
// them holds a change of the user's and must not pass for the template.
bool SameGraph(const CGraphProperties& a, const CGraphProperties& b)
{
    if (a.version != b.version || a.title != b.title || a.showTitle != b.showTitle ||
        a.timeAxisScale != b.timeAxisScale || a.timeAxisGridLines != b.timeAxisGridLines ||
        a.displayedRecords != b.displayedRecords || a.legend != b.legend || a.dataPoints != b.dataPoints ||
        a.dataPanel != b.dataPanel || a.textColour != b.textColour || a.gridLineColour != b.gridLineColour ||
        a.plotAreaFill != b.plotAreaFill || a.plotAreaColour != b.plotAreaColour ||
        a.backgroundFill != b.backgroundFill || a.backgroundColour != b.backgroundColour ||
        a.gradientStartColour != b.gradientStartColour || a.gradientEndColour != b.gradientEndColour ||
        a.gradientDirection != b.gradientDirection || a.channels.size() != b.channels.size()) {
        return false;
    }
    // The sizes are known to be equal here, so one index serves both lists. Channels are matched
    // by position: the same channels in another order make a different graph, and so does an empty
    // slot, even when both graphs have it.
    for (size_t i = 0; i < a.channels.size(); ++i) {
        if (!a.channels[i] || !b.channels[i] || !SameChannel(*a.channels[i], *b.channels[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

// An id without an entry, such as 6, gives 0.
uint32_t DefaultParameterColour(uint16_t parameterId)
{
    for (const DefaultColour& entry : kDefaultColours) {
        if (entry.parameterId == parameterId) {
            return entry.colour;
        }
    }
    return 0;
}

// Returns 1 when the graphs came from the file and 0 when they were built; in both cases the stack
// is filled. Only a null stack gives 0 with nothing done.
int LoadDefaultGraphTemplate(CGraphStackProperties* stack)
{
    ISettings* settings = GetSettingsInterface();
    if (!stack) {
        return 0;
    }
    // Loading adds graphs to the list: a list loaded before would keep its old first graph.
    *stack = CGraphStackProperties();
    int loaded =
        settings && ReadDefaultGraphTemplate(DefaultGraphTemplatePath(*settings), *stack) == kStoreOk;
    if (!loaded) {
        stack->BuildDefaultGraphs();
    }
    if (settings) {
        ParameterSettingArray<CParameterColorSetting_st> colours;
        settings->GetParameterConfigs2(colours);
        // The settings win over the colour stored in the template, and over that of a built
        // default graph. Only the first graph is touched, and parameters it has no channel for are
        // skipped.
        for (const auto& record : colours) {
            if (CGraphChannelProperties* channel = stack->FindChannelInGraph(0, record->parameterId)) {
                channel->colour = record->colour;
            }
        }
    }
    return loaded;
}

int SaveDefaultGraphTemplate(CGraphStackProperties stack)
{
    ISettings* settings = GetSettingsInterface();
    if (!settings) {
        return 0;
    }
    const std::filesystem::path path = DefaultGraphTemplatePath(*settings);
    // A damaged template is kept as its copy before it is written over; without a copy it stays.
    if (CGraphStackProperties stored; ReadDefaultGraphTemplate(path, stored) == kStoreUnableToRead) {
        // The content read is thrown away; the read serves to find damage and keep a copy of it. A
        // missing file, or a damaged one with a copy, gives another code and lets the save go on.
        return 0;
    }
    // A working folder made by hand may lack "Templates".
    EnsureFolderExists(CWideString::FromUtf8(path.parent_path().string()));
    const int saved = settings->SaveObjectToFile(path, stack);
    CGraphProperties* graph = stack.GetGraphAt(0);
    // The colours follow only a template that was really written; after a failed save the settings
    // stay as they were.
    if (saved != 1 || !graph) {
        return saved;
    }
    ParameterSettingArray<CParameterColorSetting_st> colours;
    // Needed because a load puts the settings' colours over the template: without this step the
    // next load would bring the old colours back. When the list cannot be read, nothing is
    // written, so the stored one is not replaced.
    if (settings->GetParameterConfigs2(colours)) {
        for (const auto& channel : graph->channels) {
            // Only existing records change; a channel whose parameter has no record adds none. If
            // two channels show the same parameter, the later one decides.
            for (auto& record : colours) {
                if (channel && record->parameterId == channel->parameterId) {
                    record->colour = channel->colour;
                }
            }
        }
        settings->SetParameterConfigs2(colours);
    }
    return saved;
}

int IsDefaultGraphSettings(CGraphProperties* graph, int index)
{
    if (!graph) {
        return 0;
    }
    CGraphStackProperties templateStack;
    // The result is not needed, since the stack is filled either way. The comparison is therefore
    // with what a load would give now, settings' colours in the first graph included, or with the
    // built default graphs when there is no usable file.
    LoadDefaultGraphTemplate(&templateStack);
    CGraphProperties* templateGraph = templateStack.GetGraphAt(index);
    return templateGraph && SameGraph(*graph, *templateGraph) ? 1 : 0;
}

void BuildParameterDisplaySettings()
{
    ISettings* settings = GetSettingsInterface();
    if (!settings) {
        return;
    }
    // Parameters without a record start as shown (1); a stored choice is kept.
    auto records = CompleteParameterRecords<CParameterDisplaySetting_st>(
        [settings](auto& out) { return settings->GetDisplayParameters(out) != 0; },
        [](uint16_t id) {
            return CParameterDisplaySetting_st{id, 1};
        });
    // Display settings are stored as one flat text of id and flag pairs, each number followed by a
    // comma: parameters 1 shown and 2 hidden give "1,1,2,0,".
    CWideString text;
    for (const auto& record : records) {
        text +=
            CWideString(u"%d,%d,", static_cast<int>(record->parameterId), static_cast<int>(record->shown));
    }
    settings->SetDisplayParameters(text);
}

void BuildParameterDigitSettings()
{
    ISettings* settings = GetSettingsInterface();
    if (!settings) {
        return;
    }
    // Adds the missing parameters with three digits and leaves the digits already chosen alone.
    auto records = CompleteParameterRecords<CParameterDigitSetting_st>(
        [settings](auto& out) { return settings->GetParameterConfigs(out) != 0; },
        [](uint16_t id) {
            return CParameterDigitSetting_st{id, kDefaultDigits};
        });
    settings->SetParameterConfigs(records);
}

void BuildParameterColorSettings()
{
    ISettings* settings = GetSettingsInterface();
    if (!settings) {
        return;
    }
    // New records take their colour from DefaultParameterColour, so a parameter without an entry
    // there is stored with 0.
    auto records = CompleteParameterRecords<CParameterColorSetting_st>(
        [settings](auto& out) { return settings->GetParameterConfigs2(out) != 0; },
        [](uint16_t id) {
            return CParameterColorSetting_st{id, DefaultParameterColour(id)};
        });
    settings->SetParameterConfigs2(records);
}

int GetParameterDisplayDigits(uint16_t parameterId, uint16_t* digits)
{
    if (!digits) {
        return 0;
    }
    *digits = kDefaultDigits;
    // The preset above comes first so that a caller without settings still has a usable number of
    // digits beside the 0 result.
    ISettings* settings = GetSettingsInterface();
    if (!settings) {
        return 0;
    }
    ParameterSettingArray<CParameterDigitSetting_st> records;
    settings->GetParameterConfigs(records);
    return LookupParameterSetting(parameterId, digits, records);
}

int GetParameterNumberFormat(uint16_t parameterId, CWideString& format)
{
    uint16_t digits = kDefaultDigits;
    if (!GetParameterDisplayDigits(parameterId, &digits)) {
        return 0;
    }
    // The doubled percent sign survives as one: 3 digits give the format "%.3f". When the digits
    // are not found, format is left as it was.
    format = CWideString(u"%%.%df", static_cast<int>(digits));
    return 1;
}

int FormatParameterValue(uint16_t parameterId, float value, CWideString& text)
{
    CWideString format;
    if (!GetParameterNumberFormat(parameterId, format)) {
        return 0;
    }
    // The text built above serves as the format here, and %f takes a double. With 2 digits, 7.0
    // becomes "7.00".
    text = CWideString(format.GetBuffer(), static_cast<double>(value));
    return 1;
}
