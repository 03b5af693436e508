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
    {u"Its start page belongs here:",
     {{{kGerman, u"Seine Startseite gehört hierher:"},
       {kFrench, u"Sa page d'accueil doit se trouver ici :"},
       {kRussian, u"Её начальная страница должна находиться здесь:"},
       {kJapanese, u"開始ページの配置場所:"},
       {kSpanish, u"Su página de inicio debe estar aquí:"},
       {kItalian, u"La sua pagina iniziale va qui:"},
       {kPortuguese, u"A sua página inicial deve estar aqui:"},
       {kDanish, u"Dens startside hører til her:"},
       {kChineseSimplified, u"其起始页应位于此处:"},
       {kChineseTraditional, u"其起始頁應位於此處:"}}}},
    {u"The graph settings could not be saved in %s.",
     {{{kGerman, u"Die Grafikeinstellungen konnten nicht in %s gespeichert werden."},
       {kFrench, u"Les paramètres du graphique n'ont pas pu être enregistrés dans %s."},
       {kRussian, u"Не удалось сохранить настройки графика в %s."},
       {kJapanese, u"グラフ設定を %s に保存できませんでした。"},
       {kSpanish, u"No se pudo guardar la configuración del gráfico en %s."},
       {kItalian, u"Impossibile salvare le impostazioni del grafico in %s."},
       {kPortuguese, u"Não foi possível salvar as configurações do gráfico em %s."},
       {kDanish, u"Grafindstillingerne kunne ikke gemmes i %s."},
       {kChineseSimplified, u"无法将图表设置保存到 %s。"},
       {kChineseTraditional, u"無法將圖表設定儲存到 %s。"}}}},
    {u"Downloads left unfiled when the program last ended are now filed in \"Site Data\":\n%s",
     {{{kGerman, u"Downloads, die beim letzten Beenden des Programms nicht abgelegt waren, sind jetzt in "
                 u"\"Site Data\" abgelegt:\n%s"},
       {kFrench, u"Les téléchargements non classés à la dernière fermeture du programme sont maintenant "
                 u"classés dans \"Site Data\" :\n%s"},
       {kRussian, u"Загрузки, не сохранённые при последнем завершении программы, теперь сохранены в \"Site "
                  u"Data\":\n%s"},
       {kJapanese,
        u"前回のプログラム終了時に保存されていなかったダウンロードを \"Site Data\" に保存しました:\n%s"},
       {kSpanish, u"Las descargas que quedaron sin archivar al cerrarse el programa por última vez están "
                  u"ahora archivadas en \"Site Data\":\n%s"},
       {kItalian, u"I download non archiviati all'ultima chiusura del programma sono ora archiviati in "
                  u"\"Site Data\":\n%s"},
       {kPortuguese, u"Os downloads que ficaram sem arquivar no último encerramento do programa estão agora "
                     u"arquivados em \"Site Data\":\n%s"},
       {kDanish, u"Downloads, der ikke var arkiveret, da programmet sidst sluttede, er nu arkiveret i \"Site "
                 u"Data\":\n%s"},
       {kChineseSimplified, u"程序上次结束时未归档的下载现已归档到 \"Site Data\":\n%s"},
       {kChineseTraditional, u"程式上次結束時未歸檔的下載現已歸檔到 \"Site Data\":\n%s"}}}},
    {u"Downloads left unfiled when the program last ended could not be filed; they are kept in:\n%s",
     {{{kGerman, u"Downloads, die beim letzten Beenden des Programms nicht abgelegt waren, konnten nicht "
                 u"abgelegt werden; sie bleiben erhalten in:\n%s"},
       {kFrench, u"Les téléchargements non classés à la dernière fermeture du programme n'ont pas pu être "
                 u"classés ; ils sont conservés dans :\n%s"},
       {kRussian, u"Загрузки, не сохранённые при последнем завершении программы, не удалось сохранить; они "
                  u"хранятся в:\n%s"},
       {kJapanese, u"前回のプログラム終了時に保存されていなかったダウンロードを保存できませんでした。次の場所"
                   u"に残してあります:\n%s"},
       {kSpanish, u"Las descargas que quedaron sin archivar al cerrarse el programa por última vez no se "
                  u"pudieron archivar; se conservan en:\n%s"},
       {kItalian, u"I download non archiviati all'ultima chiusura del programma non sono stati archiviati; "
                  u"sono conservati in:\n%s"},
       {kPortuguese, u"Os downloads que ficaram sem arquivar no último encerramento do programa não puderam "
                     u"ser arquivados; estão guardados em:\n%s"},
       {kDanish, u"Downloads, der ikke var arkiveret, da programmet sidst sluttede, kunne ikke arkiveres; de "
                 u"gemmes i:\n%s"},
       {kChineseSimplified, u"程序上次结束时未归档的下载无法归档,保留在:\n%s"},
       {kChineseTraditional, u"程式上次結束時未歸檔的下載無法歸檔,保留在:\n%s"}}}},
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
