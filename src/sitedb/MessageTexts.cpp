/*
 * Turns message ids, catalogue ids and small state codes into text, and shows message boxes built
 * from such texts. Message ids go through LoadMessageText, so a missing text is reported in one
 * place, LookupMessageText, and the caller carries on with an empty string. The level, gravity and
 * database functions first map their code to an id through constant tables. Codes without a row
 * either give empty text without a box or use a general text.
 */
#include "sitedb/MessageTexts.h"

#include "device/Catalogue.h"
#include "foundation/IMessageSink.h"
#include "foundation/SystemStringTable.h"
#include "foundation/TextTables.h"

#include <iterator>

CWideString LookupMessageText(uint32_t id)
{
    // Ids from kFirstSystemTextId upwards are not looked up here; they take the same path as a
    // missing text. System texts are read with GetSystemString instead.
    CWideString text = id < kFirstSystemTextId ? GetTableText(id) : CWideString();
    if (text.IsEmpty()) {
        // There are no module string resources to fall back on here: the table is the only source.
        MessageBoxRequest request;
        request.text = u"Unable to load string from string table.";
        request.style = kMessageBoxOk;
        GetMessageSink().Show(request);
    }
    return text;
}

CWideString LoadMessageText(uint32_t id)
{
    return LookupMessageText(id);
}

// If textId has no text, LookupMessageText shows its own box first, and the box asked for here
// still follows.
int MessageBoxFormatV(uint32_t style, uint32_t textId, std::span<const FormatArg> args)
{
    constexpr size_t kMaxBoxText = 4095;
    CWideString format = LoadMessageText(textId);
    std::u16string text = FormatText(format.View(), args);
    if (text.size() > kMaxBoxText) {
        text.resize(kMaxBoxText);
    }
    MessageBoxRequest request;
    request.text = CWideString(std::u16string_view(text));
    request.style = style;
    return GetMessageSink().Show(request);
}

CWideString UnitIdToText(uint16_t unitId)
{
    return GetUnitAbbreviation(unitId);
}

CWideString ParameterIdToText(uint16_t parameterId)
{
    return GetParameterName(parameterId);
}

CWideString SensorTypeIdToText(uint16_t /*unused*/, uint16_t sensorTypeId)
{
    return GetSensorTypeShortName(sensorTypeId);
}

CWideString LogTypeIdToText(uint16_t logType)
{
    return GetLogTypeNameOrUnknown(logType);
}

namespace {

struct LevelModeTexts
{
    int levelMode;
    uint32_t descriptionId;
    // Zero has to be tested before loading, because it marks a missing prompt and is not a text
    // id.
    uint32_t referencePromptId; // 0: none
};

constexpr LevelModeTexts kLevelModeTexts[] = {
    {3, 640, 0}, {4, 641, 622}, {5, 642, 623}, {6, 643, 0}, {7, 644, 624}, {8, 645, 623},
};

// Null for a mode without a row; both callers turn that into empty text without showing a box.
const LevelModeTexts* FindLevelMode(int levelMode)
{
    for (const LevelModeTexts& row : kLevelModeTexts) {
        if (row.levelMode == levelMode) {
            return &row;
        }
    }
    return nullptr;
}

struct SpecificGravityChoice
{
    int choice;
    float value; // matched exactly; the custom choice has none
    uint32_t textId;
};

constexpr SpecificGravityChoice kSpecificGravityChoices[] = {
    {1, 0.999f, 646}, {2, 1.012f, 647}, {3, 1.024f, 648}, {4, 0.0f, 649},
};
// Also the result of SpecificGravityToChoice for a value that matches no listed water type, so it
// must stay equal to the last row's choice.
constexpr int kCustomSpecificGravityChoice = 4;

struct DatabaseErrorText
{
    int resultCode;
    uint32_t textId;
};

// The text ids do not follow the order of the codes (1007 uses 302, 1002 uses 303), so the id
// cannot be computed from the code.
constexpr DatabaseErrorText kDatabaseErrorTexts[] = {
    {1001, 301}, {1002, 303}, {1003, 306}, {1004, 304}, {1005, 305},
    {1006, 307}, {1007, 302}, {1008, 308}, {1009, 310}, {1010, 334},
};
constexpr uint32_t kUnknownDatabaseErrorText = 311;

} // namespace

CWideString LevelModeDescriptionText(int levelMode)
{
    const LevelModeTexts* row = FindLevelMode(levelMode);
    return row ? LoadMessageText(row->descriptionId) : CWideString();
}

CWideString LevelReferencePromptText(int levelMode)
{
    const LevelModeTexts* row = FindLevelMode(levelMode);
    return row && row->referencePromptId != 0 ? LoadMessageText(row->referencePromptId) : CWideString();
}

// Only 4 and 5 are told apart; any other id gets text 10171. These are system strings, so they do
// not pass through LoadMessageText.
CWideString LevelOutputNameText(uint16_t levelParameterId)
{
    return GetSystemString(levelParameterId == 4 ? 10173 : levelParameterId == 5 ? 10172 : 10171);
}

CWideString LogStateText(uint32_t logState)
{
    constexpr uint32_t kFirstNamedState = 10;
    constexpr uint32_t kNamedStateTexts[] = {43, 48, 44, 45, 46, 47}; // ready .. deleted
    constexpr uint32_t kInvalidNumberedText = 49;                     // "Invalid %d"
    constexpr uint32_t kExceedsMemoryText = 50;
    constexpr uint32_t kInvalidText = 51;
    // State 12, for example, gives index 2 and so text 44. The upper bound follows the array size,
    // so a name added at the end extends the range by itself.
    if (logState >= kFirstNamedState && logState < kFirstNamedState + std::size(kNamedStateTexts)) {
        return LoadMessageText(kNamedStateTexts[logState - kFirstNamedState]);
    }
    if (logState >= 1 && logState <= 4) {
        return CWideString(
            FormatTextOf(LoadMessageText(kInvalidNumberedText).GetBuffer(), static_cast<int>(logState))
                .c_str());
    }
    // Reached by 5 and by the states without a text of their own: 0, 6 to 9, and 16 upwards.
    return LoadMessageText(logState == 5 ? kExceedsMemoryText : kInvalidText);
}

CWideString SpecificGravityChoiceText(int choice)
{
    for (const SpecificGravityChoice& row : kSpecificGravityChoices) {
        if (row.choice == choice) {
            return LoadMessageText(row.textId);
        }
    }
    return {};
}

// The stored constants are floats too, so a gravity set from 1.012f matches choice 2, while
// 1.0120001f is another float and gives the custom choice.
int SpecificGravityToChoice(float specificGravity)
{
    for (const SpecificGravityChoice& row : kSpecificGravityChoices) {
        if (row.choice != kCustomSpecificGravityChoice &&
            static_cast<double>(specificGravity) == static_cast<double>(row.value)) {
            return row.choice;
        }
    }
    return kCustomSpecificGravityChoice;
}

int ShowDatabaseErrorMessage(int resultCode)
{
    // Stays in force when no row matches, so an unlisted code still shows a box.
    uint32_t textId = kUnknownDatabaseErrorText;
    for (const DatabaseErrorText& row : kDatabaseErrorTexts) {
        if (row.resultCode == resultCode) {
            textId = row.textId;
        }
    }
    MessageBoxFormat(kMessageBoxIconError, textId);
    // The result is fixed and does not tell which button was pressed.
    return 1;
}
