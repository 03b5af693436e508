#pragma once
// The built-in text tables of every language: the system texts (ids 10000 to 10626) and the message
// texts (ids 0 to 1373). The arrays are made on first use and never change; the foundation's tables
// copy them when a language is selected.

#include "foundation/StringTable.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr uint32_t kSystemStringCount = 627;
inline constexpr uint32_t kMessageStringCount = 1374;

// Makes the system and message tables of the foundation select from these arrays, and their rows kept in
// English show the program's own form of the text (ProgramTexts.h). Call once at start-up, before the
// first selection or lookup.
void InstallBuiltInTextTables();

// The system texts of a language index in their common order; empty for an index without a system
// table (8 to 11, 15 and above, negative ones).
std::span<const StringTableEntry> GetBuiltInSystemStrings(int languageIndex);
// The message texts of a language index in their slot order; English for an index without its own.
std::span<const StringTableEntry> GetBuiltInMessageStrings(int languageIndex);

// The graph-title token of a row 787 to 793 as every built-in message table spells it, upper-cased as the
// title expansion compares tokens: English first, each spelling once (a spelling that begins with a tab
// also without it, as windows show it), so a title made in one language expands in all. Empty for any
// other id.
std::vector<std::u16string> BuiltInTitleTokenSpellings(uint32_t tokenId);

// The arrays of each language.
std::span<const StringTableEntry> SystemStringTable_English();
std::span<const StringTableEntry> SystemStringTable_French();
std::span<const StringTableEntry> SystemStringTable_Spanish();
std::span<const StringTableEntry> SystemStringTable_German();
std::span<const StringTableEntry> SystemStringTable_Italian();
std::span<const StringTableEntry> SystemStringTable_Danish();
std::span<const StringTableEntry> SystemStringTable_Portuguese();
std::span<const StringTableEntry> SystemStringTable_Russian();
std::span<const StringTableEntry> SystemStringTable_Japanese();
std::span<const StringTableEntry> SystemStringTable_Chinese_CHS();
std::span<const StringTableEntry> SystemStringTable_Chinese_CHT();
std::span<const StringTableEntry> MessageStrings_Danish();
std::span<const StringTableEntry> MessageStrings_English();
std::span<const StringTableEntry> MessageStrings_German();
std::span<const StringTableEntry> MessageStrings_Italian();
std::span<const StringTableEntry> MessageStrings_Portuguese();
std::span<const StringTableEntry> MessageStrings_French();
std::span<const StringTableEntry> MessageStrings_Spanish();
std::span<const StringTableEntry> MessageStrings_Japanese();
std::span<const StringTableEntry> MessageStrings_Russian();
std::span<const StringTableEntry> MessageStrings_Chinese_CHS();
std::span<const StringTableEntry> MessageStrings_Chinese_CHT();
