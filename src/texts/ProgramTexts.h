#pragma once
// The texts this program shows that have no row in the system or message tables (read-back reports,
// progress and outcome texts of its own), in the selected language. A text is found by its English form;
// one the table lacks, or lacks in the selected language, shows in English.
//
// A row of the message or system tables that the selected language's table keeps in English is shown
// through the same table: TableRowText gives the program's own form of its English text.
//
// The language is selected once at start-up (and again by the tests); lookups take no lock.

#include <cstdint>
#include <string_view>
#include <vector>

// Selects the language index of every later lookup (the index of the message and system tables).
void SelectProgramTextLanguage(int languageIndex);

// The selected language's form of an English text of the table; the English text itself otherwise.
// The result lives as long as the program (or as the argument, when that is returned).
const char16_t* ProgramText(const char16_t* english);

// A row of the message table (ids below 10000) or the system table as shown: the selected table's text,
// unless it is the English table's text of that row, for which the program's own form of that text is
// given (the English text itself where the program has none). The result lives as long as the program
// or as the argument.
std::u16string_view TableRowText(uint32_t id, std::u16string_view selectedText);

// The form of an English text of the table in a language index; null where the table has none.
const char16_t* ProgramTextIn(const char16_t* english, int languageIndex);
// The English texts of the table in its order, for the checks of the table.
std::vector<const char16_t*> ProgramTextEnglishForms();
