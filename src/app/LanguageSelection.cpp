#include "app/LanguageSelection.h"

#include "foundation/CWideString.h"
#include "foundation/DecimalSign.h"
#include "foundation/MessageStringTable.h"
#include "foundation/SystemStringTable.h"
#include "foundation/UserLocale.h"
#include "texts/ProgramTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <memory>
#include <string>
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

// Whether Qt's own buttons read in the catalogue's language: the catalogue of an older Qt (Portugal's
// Portuguese on Debian 12) loads but lacks them.
bool TranslatesStandardButtons(const QTranslator& translator)
{
    return !translator.translate("QPlatformTheme", "&Yes").isEmpty();
}

// Qt's own texts (standard buttons, file, print and colour dialogs) in the language; none for English.
// Where Qt has no full catalogue of the language's own territory, the language's main one is taken
// (Brazil's Portuguese for Portugal's).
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
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QLocale& catalogueLocale : {locale, QLocale(locale.language())}) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(catalogueLocale, QStringLiteral("qt"), QStringLiteral("_"), folder) &&
            TranslatesStandardButtons(*translator)) {
            QCoreApplication::installTranslator(translator.get());
            installed = std::move(translator);
            return;
        }
    }
}

// A Qt date or time format in the pattern tokens of the user locale: Qt's AM/PM marks ("AP", "ap", "A",
// "a") and its day period ("B") are "tt", a year of fewer than four digits is written with four, quoted
// text stays as it is.
std::u16string PatternOfQtFormat(const QString& format)
{
    std::u16string out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? format.size() : end + 1;
            out += format.mid(i, stop - i).toStdU16String();
            i = stop;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c) {
            ++run;
        }
        if (c == QLatin1Char('A') || c == QLatin1Char('a') || c == QLatin1Char('B')) {
            // "AP" and "ap" are one mark.
            const bool pair =
                c != QLatin1Char('B') && i + 1 < format.size() && format[i + 1].toLower() == QLatin1Char('p');
            out += u"tt";
            i += pair ? 2 : 1;
            continue;
        }
        if (c == QLatin1Char('y') && run < 4) {
            out += u"yyyy";
        } else {
            out += format.mid(i, run).toStdU16String();
        }
        i += run;
    }
    return out;
}

// The language's time with seconds: its short time ("HH:mm", "h:mm AP") with the seconds after the
// minutes, joined as its hours and minutes are.
QString TimeFormatWithSeconds(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (format.contains(QLatin1Char('s'))) {
        return format;
    }
    const qsizetype minutes = format.indexOf(QLatin1Char('m'));
    if (minutes <= 0) {
        return locale.timeFormat(QLocale::LongFormat);
    }
    qsizetype end = minutes;
    while (end < format.size() && format[end] == QLatin1Char('m')) {
        ++end;
    }
    format.insert(end, format[minutes - 1] + QStringLiteral("ss"));
    return format;
}

// Dates and times for people in the language's order and names, as its numbers take its sign: the
// desktop's own locale may be another.
void ApplyLanguageDatesAndTimes(const QLocale& locale)
{
    UserLocaleInfo info = *GetUserLocale();
    info.shortDatePattern = PatternOfQtFormat(locale.dateFormat(QLocale::ShortFormat));
    info.timePattern = PatternOfQtFormat(TimeFormatWithSeconds(locale));
    info.amDesignator = locale.amText().toStdU16String();
    info.pmDesignator = locale.pmText().toStdU16String();
    for (int month = 1; month <= 12; ++month) {
        info.monthNames[month - 1] = locale.standaloneMonthName(month, QLocale::LongFormat).toStdU16String();
        info.abbreviatedMonthNames[month - 1] =
            locale.standaloneMonthName(month, QLocale::ShortFormat).toStdU16String();
    }
    // Sunday first; Qt counts from Monday.
    for (int day = 0; day < 7; ++day) {
        const int qtDay = day == 0 ? 7 : day;
        info.dayNames[day] = locale.dayName(qtDay, QLocale::LongFormat).toStdU16String();
        info.abbreviatedDayNames[day] = locale.dayName(qtDay, QLocale::ShortFormat).toStdU16String();
    }
    SetUserLocale(info);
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
    ApplyLanguageDatesAndTimes(locale);
    InstallQtTranslation(locale, PosixLocaleForLanguage(languageIndex) == std::string_view(kFallbackLocale));
    SelectMessageStringTable(languageIndex);
    LoadSystemStringOverride(languageIndex);
    SelectProgramTextLanguage(languageIndex);
}
