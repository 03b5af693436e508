#pragma once
// The language of every text: the stored locale id picks a language index, which sets the C run-time
// locale and selects the message and system text tables.
#include <QChar>

#include <cstdint>

// 1041 Japanese 1, 1036 French 2, 2070/1046 Portuguese 3, 3082 Spanish 4, 1031 German 5, 2052 Chinese
// (simplified) 6, 1028 Chinese (traditional) 13, 1040 Italian 7, 1042 Korean 8, 1030 Danish 12,
// 1049 Russian 14; anything else English 0.
int LanguageIndexForLocaleId(uint32_t localeId);

// The POSIX locale of a language index ("de_DE.UTF-8"); "C.UTF-8" for English and unknown indexes.
const char* PosixLocaleForLanguage(int languageIndex);

// The decimal sign of a language's numbers ("," for German, "." for English).
QChar DecimalSignForLanguage(int languageIndex);

// Sets the run-time locale (C.UTF-8 when the language's locale is not installed) except LC_NUMERIC,
// which stays "C"; sets the decimal sign of texts for people and the order and names of their dates and
// times (whatever the desktop's locale), makes the language's QLocale the default
// of the widgets made afterwards, installs Qt's own translation of the language and selects both text
// tables. Runs before anything reads the decimal sign and before the first window.
void ApplyLanguage(int languageIndex);
