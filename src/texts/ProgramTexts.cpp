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
    {u"Exporting logs",
     {{{kGerman, u"Protokolle werden exportiert"},
       {kFrench, u"Exportation des journaux"},
       {kRussian, u"Экспорт журналов"},
       {kJapanese, u"ログをエクスポートしています"},
       {kSpanish, u"Exportando registros"},
       {kItalian, u"Esportazione dei log"},
       {kPortuguese, u"Exportando registros"},
       {kDanish, u"Eksporterer logfiler"},
       {kChineseSimplified, u"正在导出记录"},
       {kChineseTraditional, u"正在匯出記錄"}}}},
    {u"Exporting log %1 of %2, %3 rows written",
     {{{kGerman, u"Protokoll %1 von %2 wird exportiert, %3 Zeilen geschrieben"},
       {kFrench, u"Exportation du journal %1 sur %2, %3 lignes écrites"},
       {kRussian, u"Экспорт журнала %1 из %2, записано строк: %3"},
       {kJapanese, u"ログ %1 / %2 をエクスポート中、%3 行を書き込みました"},
       {kSpanish, u"Exportando el registro %1 de %2, %3 filas escritas"},
       {kItalian, u"Esportazione del log %1 di %2, %3 righe scritte"},
       {kPortuguese, u"Exportando o registro %1 de %2, %3 linhas gravadas"},
       {kDanish, u"Eksporterer logfil %1 af %2, %3 rækker skrevet"},
       {kChineseSimplified, u"正在导出第 %1 个记录(共 %2 个),已写入 %3 行"},
       {kChineseTraditional, u"正在匯出第 %1 個記錄(共 %2 個),已寫入 %3 行"}}}},
    {u"%1 of %2 logs were exported to:",
     {{{kGerman, u"%1 von %2 Protokollen wurden exportiert nach:"},
       {kFrench, u"%1 journaux sur %2 ont été exportés dans :"},
       {kRussian, u"Экспортировано журналов: %1 из %2, папка:"},
       {kJapanese, u"%2 件中 %1 件のログを次の場所にエクスポートしました:"},
       {kSpanish, u"Se exportaron %1 de %2 registros a:"},
       {kItalian, u"%1 log su %2 sono stati esportati in:"},
       {kPortuguese, u"%1 de %2 registros foram exportados para:"},
       {kDanish, u"%1 af %2 logfiler blev eksporteret til:"},
       {kChineseSimplified, u"已将 %2 个记录中的 %1 个导出到:"},
       {kChineseTraditional, u"已將 %2 個記錄中的 %1 個匯出到:"}}}},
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
