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
    {u"The instrument answers at the factory settings it already had: whether it restored its factory "
     u"defaults is unknown. Run Factory Reset again.",
     {{{kGerman,
        u"Das Gerät antwortet mit den Werkseinstellungen, die es schon hatte: Ob es seine Werkseinstellungen "
        u"wiederhergestellt hat, ist unbekannt. Führen Sie den Werksreset erneut aus."},
       {kFrench, u"L'instrument répond avec les réglages d'usine qu'il avait déjà : on ne sait pas s'il a "
                 u"rétabli ses réglages d'usine. Relancez la réinitialisation d'usine."},
       {kRussian, u"Прибор отвечает с заводскими настройками, которые у него уже были: неизвестно, "
                  u"восстановил ли он заводские настройки. Выполните сброс к заводским настройкам ещё раз."},
       {kJapanese, u"機器は以前からの工場出荷時設定で応答しています。工場出荷時の設定に戻ったかどうかは不明で"
                   u"す。工場出荷時リセットをもう一度行ってください。"},
       {kSpanish, u"El instrumento responde con la configuración de fábrica que ya tenía: se desconoce si "
                  u"restableció sus valores de fábrica. Vuelva a ejecutar el restablecimiento de fábrica."},
       {kItalian, u"Lo strumento risponde con le impostazioni di fabbrica che aveva già: non si sa se abbia "
                  u"ripristinato le impostazioni di fabbrica. Ripetere il ripristino di fabbrica."},
       {kPortuguese, u"O instrumento responde com as configurações de fábrica que já tinha: não se sabe se "
                     u"restaurou as configurações de fábrica. Execute novamente a reposição de fábrica."}}}},
    {u"The instrument still answers at its former settings: it has not restored its factory defaults.",
     {{{kGerman, u"Das Gerät antwortet weiter mit seinen bisherigen Einstellungen: Es hat seine "
                 u"Werkseinstellungen nicht wiederhergestellt."},
       {kFrench,
        u"L'instrument répond toujours avec ses anciens réglages : il n'a pas rétabli ses réglages d'usine."},
       {kRussian,
        u"Прибор по-прежнему отвечает с прежними настройками: заводские настройки не восстановлены."},
       {kJapanese, u"機器は以前の設定のまま応答しています。工場出荷時の設定には戻っていません。"},
       {kSpanish, u"El instrumento sigue respondiendo con su configuración anterior: no ha restablecido sus "
                  u"valores de fábrica."},
       {kItalian, u"Lo strumento risponde ancora con le impostazioni precedenti: non ha ripristinato le "
                  u"impostazioni di fabbrica."},
       {kPortuguese, u"O instrumento continua a responder com as configurações anteriores: não restaurou as "
                     u"configurações de fábrica."}}}},
    {u"The instrument does not answer: whether it restored its factory defaults is unknown. Connect again at "
     u"address 1, 19200 baud, 8 data bits, even parity, 1 stop bit to find out.",
     {{{kGerman, u"Das Gerät antwortet nicht: Ob es seine Werkseinstellungen wiederhergestellt hat, ist "
                 u"unbekannt. Verbinden Sie sich erneut mit Adresse 1, 19200 Baud, 8 Datenbits, gerader "
                 u"Parität und 1 Stoppbit, um es festzustellen."},
       {kFrench,
        u"L'instrument ne répond pas : on ne sait pas s'il a rétabli ses réglages d'usine. Reconnectez-vous "
        u"à l'adresse 1, 19200 bauds, 8 bits de données, parité paire, 1 bit d'arrêt pour le savoir."},
       {kRussian, u"Прибор не отвечает: неизвестно, восстановил ли он заводские настройки. Чтобы узнать, "
                  u"подключитесь снова: адрес 1, 19200 бод, 8 бит данных, чётность, 1 стоповый бит."},
       {kJapanese, u"機器が応答しません。工場出荷時の設定に戻ったかどうかは不明です。アドレス1、19200ボー、デ"
                   u"ータビット8、偶数パリティ、ストップビット1でもう一度接続して確認してください。"},
       {kSpanish, u"El instrumento no responde: se desconoce si restableció sus valores de fábrica. Vuelva a "
                  u"conectarse en la dirección 1, 19200 baudios, 8 bits de datos, paridad par, 1 bit de "
                  u"parada para averiguarlo."},
       {kItalian, u"Lo strumento non risponde: non si sa se abbia ripristinato le impostazioni di fabbrica. "
                  u"Riconnettersi all'indirizzo 1, 19200 baud, 8 bit di dati, parità pari, 1 bit di stop per "
                  u"verificarlo."},
       {kPortuguese,
        u"O instrumento não responde: não se sabe se restaurou as configurações de fábrica. Volte a ligar no "
        u"endereço 1, 19200 baud, 8 bits de dados, paridade par, 1 bit de paragem para o saber."}}}},
    {u"The instrument is left in its boot code. Connect again: the recovery offered at the connect loads the "
     u"firmware and finishes the update.",
     {{{kGerman, u"Das Gerät bleibt in seinem Boot-Code. Verbinden Sie sich erneut: Die beim Verbinden "
                 u"angebotene Wiederherstellung lädt die Firmware und schließt das Update ab."},
       {kFrench, u"L'instrument reste dans son code d'amorçage. Reconnectez-vous : la récupération proposée "
                 u"à la connexion charge le micrologiciel et termine la mise à jour."},
       {kRussian, u"Прибор остался в загрузочном коде. Подключитесь снова: восстановление, предложенное при "
                  u"подключении, загрузит микропрограмму и завершит обновление."},
       {kJapanese, u"機器はブートコードのままです。もう一度接続してください。接続時に表示される復旧でファーム"
                   u"ウェアを読み込み、更新を完了します。"},
       {kSpanish, u"El instrumento queda en su código de arranque. Vuelva a conectarse: la recuperación que "
                  u"se ofrece al conectar carga el firmware y termina la actualización."},
       {kItalian, u"Lo strumento resta nel codice di avvio. Riconnettersi: il ripristino offerto alla "
                  u"connessione carica il firmware e completa l'aggiornamento."},
       {kPortuguese, u"O instrumento fica no seu código de arranque. Volte a ligar: a recuperação oferecida "
                     u"na ligação carrega o firmware e conclui a atualização."}}}},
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
