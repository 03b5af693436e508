#pragma once
// Message texts by id for the stored-data classes and the utilities above them, and the boxes whose text
// is a message id.

#include "foundation/CWideString.h"
#include "foundation/TextFormat.h"

#include <cstdint>
#include <span>

// The text of a message id in the selected language as windows show it (GetTableText). An id that neither
// the selected nor the English table holds shows one plain box ("Unable to load string from string
// table.") and gives an empty text, so the caller goes on.
CWideString LookupMessageText(uint32_t id);
// The name every caller uses: LookupMessageText.
CWideString LoadMessageText(uint32_t id);

// Formats the text of textId with the arguments (the typed formatter: an override text that asks for
// other arguments shows a marker, never undefined behaviour), cut at 4095 characters, and shows it in a
// box of the given style. Returns the pressed button.
int MessageBoxFormatV(uint32_t style, uint32_t textId, std::span<const FormatArg> args);

template <typename... Args>
int MessageBoxFormat(uint32_t style, uint32_t textId, const Args&... args)
{
    const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
    return MessageBoxFormatV(style, textId, std::span<const FormatArg>(list, sizeof...(Args)));
}

// Catalogue names of an id; "Unknown" for an id outside the catalogue's tables.
CWideString UnitIdToText(uint16_t unitId);
// The parameter's name as windows show it (GetParameterName).
CWideString ParameterIdToText(uint16_t parameterId);
// The first argument is not used; it is kept for the callers that pass a sensor connection.
CWideString SensorTypeIdToText(uint16_t unused, uint16_t sensorTypeId);
CWideString LogTypeIdToText(uint16_t logType);

// Texts of the level set-up pages for the level modes 3 to 8; empty for other modes.
CWideString LevelModeDescriptionText(int levelMode);
CWideString LevelReferencePromptText(int levelMode);
// The name of a level parameter's output: "Depth of Probe" (3), "Depth To Water" (4), "Surface Elevation" (5).
CWideString LevelOutputNameText(uint16_t levelParameterId);
// The name of a log state as the log list shows it: "Ready" (10) .. "Deleted" (15), "Invalid n" (1 to 4),
// the memory overrun (5), else "Invalid".
CWideString LogStateText(uint32_t logState);
// Specific-gravity choices: 1 fresh water (0.999), 2 brackish (1.012), 3 sea water (1.024), 4 custom.
CWideString SpecificGravityChoiceText(int choice);
// The choice of a value: exact single-precision matches only, anything else (NaN too) is 4.
int SpecificGravityToChoice(float specificGravity);

// Shows the error box of a site-database result code (1001..1010, else "An error has occured."); 1.
int ShowDatabaseErrorMessage(int resultCode);
