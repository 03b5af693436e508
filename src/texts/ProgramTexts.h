#pragma once
// The texts this program shows that have no row in the system or message tables (read-back reports,
// progress and outcome texts of its own), in the selected language. A text is found by its English form;
// one the table lacks, or lacks in the selected language, shows in English.
//
// The language is selected once at start-up (and again by the tests); lookups take no lock.

// Selects the language index of every later lookup (the index of the message and system tables).
void SelectProgramTextLanguage(int languageIndex);

// The selected language's form of an English text of the table; the English text itself otherwise.
// The result lives as long as the program (or as the argument, when that is returned).
const char16_t* ProgramText(const char16_t* english);
