#include "texts/ProgramTexts.h"

#include <array>
#include <atomic>
#include <string_view>
#include <unordered_map>

namespace {

// Language indexes of the message and system tables.
enum Language : int {
    kEnglish = 0,
    kJapanese = 1,
    kFrench = 2,
    kPortuguese = 3,
    kSpanish = 4,
    kGerman = 5,
    kChineseSimplified = 6,
    kItalian = 7,
    kDanish = 12,
    kChineseTraditional = 13,
    kRussian = 14,
    kLanguageCount = 16,
};

struct Translation
{
    Language language;
    const char16_t* text;
};

struct ProgramTextRow
{
    const char16_t* english;
    std::array<Translation, 10> translations;
};

// One row a text: its English form, then its form in each language that has one.
constexpr ProgramTextRow kRows[] = {
    {u"The instrument now holds:",
     {{{kGerman, u"Das Gerät enthält jetzt:"},
       {kFrench, u"L'instrument contient maintenant :"},
       {kRussian, u"Сейчас в приборе:"},
       {kJapanese, u"現在の機器の内容:"},
       {kSpanish, u"El instrumento contiene ahora:"},
       {kItalian, u"Lo strumento ora contiene:"},
       {kPortuguese, u"O instrumento contém agora:"},
       {kDanish, u"Instrumentet indeholder nu:"},
       {kChineseSimplified, u"仪器现在保存的内容:"},
       {kChineseTraditional, u"儀器現在保存的內容:"}}}},
    {u"What the instrument now holds could not be read back: run the level set-up again.",
     {{{kGerman, u"Was das Gerät jetzt enthält, konnte nicht zurückgelesen werden: Führen Sie die "
                 u"Pegeleinrichtung erneut aus."},
       {kFrench,
        u"Le contenu actuel de l'instrument n'a pas pu être relu : relancez la configuration du niveau."},
       {kRussian, u"Не удалось прочитать, что сейчас в приборе: выполните настройку уровня ещё раз."},
       {kJapanese, u"機器の現在の内容を読み戻せませんでした。レベル設定をもう一度行ってください。"},
       {kSpanish, u"No se pudo volver a leer lo que contiene ahora el instrumento: vuelva a ejecutar la "
                  u"configuración de nivel."},
       {kItalian, u"Non è stato possibile rileggere il contenuto attuale dello strumento: ripetere la "
                  u"configurazione del livello."},
       {kPortuguese, u"Não foi possível reler o que o instrumento contém agora: execute novamente a "
                     u"configuração de nível."}}}},
    {u"The sensor is only partly set up: run the level set-up again.",
     {{{kGerman, u"Der Sensor ist nur teilweise eingerichtet: Führen Sie die Pegeleinrichtung erneut aus."},
       {kFrench, u"Le capteur n'est que partiellement configuré : relancez la configuration du niveau."},
       {kRussian, u"Датчик настроен лишь частично: выполните настройку уровня ещё раз."},
       {kJapanese, u"センサーは一部しか設定されていません。レベル設定をもう一度行ってください。"},
       {kSpanish, u"El sensor solo está configurado en parte: vuelva a ejecutar la configuración de nivel."},
       {kItalian, u"Il sensore è configurato solo in parte: ripetere la configurazione del livello."},
       {kPortuguese,
        u"O sensor está apenas parcialmente configurado: execute novamente a configuração de nível."}}}},
    {u"On",
     {{{kGerman, u"Ein"},
       {kFrench, u"Activé"},
       {kRussian, u"Вкл."},
       {kJapanese, u"オン"},
       {kSpanish, u"Activado"},
       {kItalian, u"Attivo"},
       {kPortuguese, u"Ligado"},
       {kDanish, u"Til"}}}},
    {u"Off",
     {{{kGerman, u"Aus"},
       {kFrench, u"Désactivé"},
       {kRussian, u"Выкл."},
       {kJapanese, u"オフ"},
       {kSpanish, u"Desactivado"},
       {kItalian, u"Disattivo"},
       {kPortuguese, u"Desligado"},
       {kDanish, u"Fra"}}}},
    {u"The sensor may be only partly calibrated: calibrate it again.",
     {{{kGerman, u"Der Sensor ist möglicherweise nur teilweise kalibriert: Kalibrieren Sie ihn erneut."},
       {kFrench, u"Le capteur n'est peut-être que partiellement étalonné : étalonnez-le à nouveau."},
       {kRussian, u"Датчик, возможно, откалиброван лишь частично: откалибруйте его ещё раз."},
       {kJapanese, u"センサーは一部しか校正されていない可能性があります。もう一度校正してください。"},
       {kSpanish, u"Puede que el sensor solo esté calibrado en parte: vuelva a calibrarlo."},
       {kItalian, u"Il sensore potrebbe essere calibrato solo in parte: ricalibrarlo."},
       {kPortuguese, u"O sensor pode estar apenas parcialmente calibrado: calibre-o novamente."}}}},
    {u"The instrument's clock now reads %1.",
     {{{kGerman, u"Die Uhr des Geräts zeigt jetzt %1."},
       {kFrench, u"L'horloge de l'instrument indique maintenant %1."},
       {kRussian, u"Часы прибора сейчас показывают %1."},
       {kJapanese, u"機器の時計は現在 %1 です。"},
       {kSpanish, u"El reloj del instrumento indica ahora %1."},
       {kItalian, u"L'orologio dello strumento ora segna %1."},
       {kPortuguese, u"O relógio do instrumento indica agora %1."}}}},
    {u"The instrument's clock could not be read back: whether it took the new time is unknown.",
     {{{kGerman, u"Die Uhr des Geräts konnte nicht zurückgelesen werden: Ob sie die neue Zeit übernommen "
                 u"hat, ist unbekannt."},
       {kFrench, u"L'horloge de l'instrument n'a pas pu être relue : on ne sait pas si elle a pris la "
                 u"nouvelle heure."},
       {kRussian, u"Не удалось прочитать часы прибора: неизвестно, приняли ли они новое время."},
       {kJapanese, u"機器の時計を読み戻せませんでした。新しい時刻が設定されたかどうかは不明です。"},
       {kSpanish, u"No se pudo volver a leer el reloj del instrumento: se desconoce si tomó la nueva hora."},
       {kItalian, u"Non è stato possibile rileggere l'orologio dello strumento: non si sa se abbia preso la "
                  u"nuova ora."},
       {kPortuguese,
        u"Não foi possível reler o relógio do instrumento: não se sabe se aceitou a nova hora."}}}},
};

std::atomic<int> g_language{kEnglish};

using RowIndex = std::unordered_map<std::u16string_view, const ProgramTextRow*>;

const RowIndex& Rows()
{
    static const RowIndex index = [] {
        RowIndex rows;
        for (const ProgramTextRow& row : kRows) {
            rows.emplace(row.english, &row);
        }
        return rows;
    }();
    return index;
}

} // namespace

void SelectProgramTextLanguage(int languageIndex)
{
    g_language.store(languageIndex >= 0 && languageIndex < kLanguageCount ? languageIndex : kEnglish);
}

const char16_t* ProgramText(const char16_t* english)
{
    const int language = g_language.load();
    if (language == kEnglish || english == nullptr) {
        return english;
    }
    const auto found = Rows().find(english);
    if (found == Rows().end()) {
        return english;
    }
    for (const Translation& translation : found->second->translations) {
        if (translation.language == language && translation.text != nullptr) {
            return translation.text;
        }
    }
    return english;
}
