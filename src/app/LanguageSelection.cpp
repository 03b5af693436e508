#include "app/LanguageSelection.h"

#include "foundation/CWideString.h"
#include "foundation/DecimalSign.h"
#include "foundation/MessageStringTable.h"
#include "foundation/SystemStringTable.h"
#include "texts/ProgramTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <memory>
#include <string_view>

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

// The language's own names for Qt: "de_DE" of "de_DE.UTF-8"; English for the fallback.
QLocale QtLocaleForLanguage(int languageIndex)
{
    const QString posix = QString::fromLatin1(PosixLocaleForLanguage(languageIndex));
    if (posix == QLatin1String(kFallbackLocale)) {
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
    return QLocale(posix.section(QLatin1Char('.'), 0, 0));
}

// Qt's own texts (standard buttons, file, print and colour dialogs) in the language; none for English.
void InstallQtTranslation(const QLocale& locale, bool english)
{
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (english || !QCoreApplication::instance()) {
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        installed = std::move(translator);
    }
}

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

QChar DecimalSignForLanguage(int languageIndex)
{
    const QString sign = QtLocaleForLanguage(languageIndex).decimalPoint();
    return sign.size() == 1 ? sign.front() : QLatin1Char('.');
}

void ApplyLanguage(int languageIndex)
{
    if (!std::setlocale(LC_ALL, PosixLocaleForLanguage(languageIndex))) {
        std::setlocale(LC_ALL, kFallbackLocale);
    }
    // Number formatting and parsing in every layer keep the C conventions; the language's decimal sign
    // reaches texts for people through the formatter alone.
    std::setlocale(LC_NUMERIC, "C");
    SetCrtDecimalSeparator(DecimalSignForLanguage(languageIndex).unicode());
    const QLocale locale = QtLocaleForLanguage(languageIndex);
    // Widgets made from now on, the date pickers and their calendars among them, name months and days
    // in the language.
    QLocale::setDefault(locale);
    InstallQtTranslation(locale, PosixLocaleForLanguage(languageIndex) == std::string_view(kFallbackLocale));
    SelectMessageStringTable(languageIndex);
    LoadSystemStringOverride(languageIndex);
    SelectProgramTextLanguage(languageIndex);
}
