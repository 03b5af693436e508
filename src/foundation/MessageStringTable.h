#pragma once
// The process-wide message text table: messages, prompts, menu texts and labels, ids 0 to 1373. Start-up
// selects the language once (SelectMessageStringTable); a lookup before that selects English first.

#include "foundation/StringTable.h"

#include <cstdint>

inline constexpr char16_t kMessageStringTableFileName[] = u"VelmoraStringTable.txt";
inline constexpr uint32_t kMessageStringTableUnexpected = 0x8000FFFFu;

// Where the built-in arrays come from (the texts library installs itself).
void SetBuiltInMessageStringTables(BuiltInStringTableSource source);

// Copies the built-in array of the language index into the table (a language without an array of its
// own gets English from the source), then applies "VelmoraStringTable.txt" of the Translate folder when
// it exists and names no other language; a failing override is reported with a message box and leaves the
// built-in texts. Returns the result of the last table operation, kMessageStringTableUnexpected when
// something unexpected failed.
uint32_t SelectMessageStringTable(int languageIndex);

// A copy of the text of an id; empty for an id the table lacks.
CWideString GetMessageString(uint32_t id);
// The same text without a copy; never null, valid until the next selection.
const char16_t* GetMessageStringBuffer(uint32_t id);

// Writes the table to "VelmoraStringTable.txt" of the Translate folder, marked with the selected language;
// an existing file is overwritten only after the user agrees. True when written.
bool DumpMessageStringTable();

// The table itself, for diagnostics and tests.
const StringTable& GetMessageStringTable();

// The built-in English texts of the installed source; empty without a source.
std::span<const StringTableEntry> GetBuiltInEnglishMessageStrings();
// True while the table holds the English texts (index 0, or a language without texts of its own).
bool IsEnglishMessageTableSelected();
