#pragma once
// The process-wide system text table: labels, units, catalogue names and report words, ids 10000 to
// 10626. Start-up selects the language once (LoadSystemStringOverride); every other part only reads texts
// with GetSystemString. A lookup before any selection loads English first.

#include "foundation/StringTable.h"

#include <cstdint>
#include <filesystem>

inline constexpr char16_t kSystemStringTableFileName[] = u"SystemStringTable.txt";

// Where the built-in arrays come from (the texts library installs itself). Without a source no
// language has a table.
void SetBuiltInSystemStringTables(BuiltInStringTableSource source);

// Loads the built-in table of the language (kFail for a language without one, keeping what the table
// held), then applies "SystemStringTable.txt" of the Translate folder when it exists and names no other
// language; a failing override is reported with a message box. Returns the result of the last step.
uint32_t LoadSystemStringOverride(int languageIndex);

// The text of an id; an empty text (never null) for an id the table lacks. Valid until the next selection.
const char16_t* GetSystemString(uint32_t id);

// Writes the loaded table to the path, or to "SystemStringTable.txt" of the Translate folder when the
// path is empty, marked with the selected language; an existing file is overwritten only after the user
// agrees. True when written.
bool DumpSystemStringTable(const std::filesystem::path& path = {});

// The table itself, for diagnostics and tests.
const StringTable& GetSystemStringTable();

// The built-in English texts of the installed source; empty without a source.
std::span<const StringTableEntry> GetBuiltInEnglishSystemStrings();
// True while the table holds the English texts.
bool IsEnglishSystemTableSelected();
