#pragma once
// A language for the lifetime of the object, as far as texts and numbers go: its message and system
// text tables, the program's own texts and its decimal sign; English and "." again afterwards. (The
// application's language choice also sets the C and Qt locales, which these tests do not need.)

#include "foundation/CWideString.h"
#include "foundation/DecimalSign.h"
#include "foundation/MessageStringTable.h"
#include "foundation/SystemStringTable.h"
#include "texts/ProgramTexts.h"

#include <stdexcept>
#include <string>

struct TestLanguage
{
    int index;         // 0 English, 2 French, 5 German, 14 Russian
    char16_t sign;     // its decimal sign
    const char* name;  // for test traces
};

inline constexpr TestLanguage kTestLanguages[] = {
    {0, u'.', "English"}, {2, u',', "French"}, {5, u',', "German"}, {14, u',', "Russian"}};

// The test language of a language index; an index none of them has is the test's own fault.
inline const TestLanguage& TestLanguageOf(int index)
{
    for (const TestLanguage& language : kTestLanguages) {
        if (language.index == index) {
            return language;
        }
    }
    throw std::invalid_argument("no test language of index " + std::to_string(index));
}

class ScopedLanguage
{
public:
    explicit ScopedLanguage(const TestLanguage& language)
    {
        SelectMessageStringTable(language.index);
        LoadSystemStringOverride(language.index);
        SelectProgramTextLanguage(language.index);
        SetCrtDecimalSeparator(language.sign);
    }
    ~ScopedLanguage()
    {
        SetCrtDecimalSeparator(u'.');
        SelectProgramTextLanguage(0);
        LoadSystemStringOverride(0);
        SelectMessageStringTable(0);
    }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;
};

// A text of the program's own table as the selected language shows it, in UTF-8.
inline std::string ShownProgramText(const char16_t* english)
{
    return CWideString(ProgramText(english)).ToUtf8();
}
