#include "app/LanguageSelection.h"

#include "foundation/MessageStringTable.h"
#include "foundation/SystemStringTable.h"

#include <clocale>

namespace {

struct LanguageRow
{
    uint32_t localeId;
    int languageIndex;
    const char* posixLocale;
};

constexpr LanguageRow kLanguages[] = {
    {1041, 1, "ja_JP.UTF-8"}, {1036, 2, "fr_FR.UTF-8"}, {2070, 3, "pt_PT.UTF-8"},  {1046, 3, "pt_BR.UTF-8"},
    {3082, 4, "es_ES.UTF-8"}, {1031, 5, "de_DE.UTF-8"}, {2052, 6, "zh_CN.UTF-8"},  {1028, 13, "zh_TW.UTF-8"},
    {1040, 7, "it_IT.UTF-8"}, {1042, 8, "ko_KR.UTF-8"}, {1030, 12, "da_DK.UTF-8"}, {1049, 14, "ru_RU.UTF-8"},
};

constexpr char kFallbackLocale[] = "C.UTF-8";

} // namespace

int LanguageIndexForLocaleId(uint32_t localeId)
{
    for (const LanguageRow& row : kLanguages) {
        if (row.localeId == localeId) {
            return row.languageIndex;
        }
    }
    return 0;
}

const char* PosixLocaleForLanguage(int languageIndex)
{
    for (const LanguageRow& row : kLanguages) {
        if (row.languageIndex == languageIndex) {
            return row.posixLocale;
        }
    }
    return kFallbackLocale;
}

void ApplyLanguage(int languageIndex)
{
    if (!std::setlocale(LC_ALL, PosixLocaleForLanguage(languageIndex))) {
        std::setlocale(LC_ALL, kFallbackLocale);
    }
    SelectMessageStringTable(languageIndex);
    LoadSystemStringOverride(languageIndex);
}
