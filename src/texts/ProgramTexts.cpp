/*
 * Looks up the program's own texts by their English form and gives them in the selected language.
 * SelectProgramTextLanguage keeps one index in an atomic shared by all lookups. ProgramText reads
 * that index, finds the row through a hash index built over the constant rows on first need, and
 * scans the row for the language. Where a step finds nothing, the caller's English pointer goes
 * back, so a gap in the table shows as English and not as an empty text.
 */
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
    // The values jump from 7 to 12 because they are the indexes of the message and system tables,
    // so they must not be renumbered to close the gap.
    kDanish = 12,
    kChineseTraditional = 13,
    kRussian = 14,
    // One past the highest index that can be selected, not the number of languages named above.
    kLanguageCount = 16,
};

struct Translation
{
    Language language;
    // Null in the entries that a row with fewer than ten translations leaves unfilled; ProgramText
    // skips those.
    const char16_t* text;
};

struct ProgramTextRow
{
    // The lookup key. It must equal the text passed to ProgramText character for character, so
    // rewording it here without rewording the caller turns the translation off and shows English.
    const char16_t* english;
    // Each entry carries its language and is found by it, so the order within a row is free. Ten
    // entries cover the named languages other than English; an eleventh translation needs a larger
    // array.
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
    {u"Writing the site and the log to the instrument...",
     {{{kGerman, u"Standort und Log werden in das Gerät geschrieben..."},
       {kFrench, u"Écriture du site et du journal dans l'instrument..."},
       {kRussian, u"Запись места и журнала в прибор..."},
       {kJapanese, u"サイトとログを機器に書き込んでいます..."},
       {kSpanish, u"Escribiendo el sitio y el registro en el instrumento..."},
       {kItalian, u"Scrittura del sito e del log nello strumento..."},
       {kPortuguese, u"Gravando o local e o registro no instrumento..."},
       {kDanish, u"Skriver stedet og loggen til instrumentet..."},
       {kChineseSimplified, u"正在将站点和日志写入仪器..."},
       {kChineseTraditional, u"正在將站點和日誌寫入儀器..."}}}},
    {u"What the instrument now holds could not be read back: its set-up is unknown. Run the set-up again.",
     {{{kGerman, u"Was das Gerät jetzt enthält, konnte nicht zurückgelesen werden: seine Einstellung ist "
                 u"unbekannt. Führen Sie die Einrichtung erneut aus."},
       {kFrench, u"Le contenu actuel de l'instrument n'a pas pu être relu : sa configuration est inconnue. "
                 u"Relancez la configuration."},
       {kRussian, u"Не удалось прочитать, что сейчас в приборе: его настройка неизвестна. Выполните "
                  u"настройку ещё раз."},
       {kJapanese, u"機器の現在の内容を読み戻せませんでした。設定は不明です。もう一度設定を行ってください。"},
       {kSpanish, u"No se pudo volver a leer lo que contiene ahora el instrumento: su configuración es "
                  u"desconocida. Vuelva a realizar la configuración."},
       {kItalian, u"Non è stato possibile rileggere il contenuto attuale dello strumento: la sua "
                  u"configurazione è sconosciuta. Ripetere la configurazione."},
       {kPortuguese, u"Não foi possível reler o que o instrumento contém agora: a sua configuração é "
                     u"desconhecida. Execute a configuração novamente."},
       {kDanish, u"Det, instrumentet nu indeholder, kunne ikke læses tilbage: dets opsætning er ukendt. "
                 u"Kør opsætningen igen."},
       {kChineseSimplified, u"无法读回仪器现在保存的内容：其设置未知。请重新进行设置。"},
       {kChineseTraditional, u"無法讀回儀器現在保存的內容：其設定未知。請重新進行設定。"}}}},
    {u"The log is not on the instrument.",
     {{{kGerman, u"Das Log ist nicht im Gerät."},
       {kFrench, u"Le journal n'est pas dans l'instrument."},
       {kRussian, u"Журнала в приборе нет."},
       {kJapanese, u"ログは機器にありません。"},
       {kSpanish, u"El registro no está en el instrumento."},
       {kItalian, u"Il log non è nello strumento."},
       {kPortuguese, u"O registro não está no instrumento."},
       {kDanish, u"Loggen er ikke i instrumentet."},
       {kChineseSimplified, u"仪器中没有该日志。"},
       {kChineseTraditional, u"儀器中沒有該日誌。"}}}},
    {u"Cancel deletes the log.",
     {{{kGerman, u"Abbrechen löscht das Log."},
       {kFrench, u"Annuler supprime le journal."},
       {kRussian, u"Отмена удаляет журнал."},
       {kJapanese, u"キャンセルするとログは削除されます。"},
       {kSpanish, u"Cancelar elimina el registro."},
       {kItalian, u"Annulla elimina il log."},
       {kPortuguese, u"Cancelar exclui o registro."},
       {kDanish, u"Annuller sletter loggen."},
       {kChineseSimplified, u"取消将删除该日志。"},
       {kChineseTraditional, u"取消將刪除該日誌。"}}}},
};

// Atomic so that a lookup on one thread may run while another selects a language, without a lock.
std::atomic<int> g_language{kEnglish};

using RowIndex = std::unordered_map<std::u16string_view, const ProgramTextRow*>;

// Keys are views of the English literals and values point into kRows; both last as long as the
// program, so the index owns no text.
const RowIndex& Rows()
{
    // Initialising a function-local static is thread-safe, so two first lookups at the same time
    // still build a single index.
    static const RowIndex index = [] {
        RowIndex rows;
        for (const ProgramTextRow& row : kRows) {
            // With the same English text in two rows, emplace keeps the first and ignores the
            // second.
            rows.emplace(row.english, &row);
        }
        return rows;
    }();
    return index;
}

} // namespace

void SelectProgramTextLanguage(int languageIndex)
{
    // An index outside 0 to 15 becomes English: 14 is stored as it is, while -1 and 16 both become
    // 0. Index 9 is stored too, but no row has a translation for it, so its texts show in English.
    g_language.store(languageIndex >= 0 && languageIndex < kLanguageCount ? languageIndex : kEnglish);
}

const char16_t* ProgramText(const char16_t* english)
{
    // Read once, so the whole lookup works with one language even if another is selected
    // meanwhile.
    const int language = g_language.load();
    // The null test has to come before the search, which makes a string view of the pointer and
    // would read through it.
    if (language == kEnglish || english == nullptr) {
        return english;
    }
    // Compares the characters and not the pointers, so equal text from any source file finds the
    // row.
    const auto found = Rows().find(english);
    if (found == Rows().end()) {
        return english;
    }
    // With language 12 and "Cancel deletes the log." the scan passes seven entries and returns the
    // eighth, the Danish one.
    for (const Translation& translation : found->second->translations) {
        if (translation.language == language && translation.text != nullptr) {
            return translation.text;
        }
    }
    return english;
}
