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
    {u"No slope can be computed from equal readings. Nothing was written to the sensor.",
     {{{kGerman,
        u"Aus gleichen Messwerten lässt sich keine Steilheit berechnen. Es wurde nichts in den Sensor "
        u"geschrieben."},
       {kFrench, u"Aucune pente ne peut être calculée à partir de mesures égales. Rien n'a été écrit dans le "
                 u"capteur."},
       {kRussian, u"По одинаковым показаниям нельзя вычислить наклон. В датчик ничего не записано."},
       {kJapanese, u"同じ測定値から傾きを計算できません。センサーには何も書き込まれていません。"},
       {kSpanish,
        u"No se puede calcular una pendiente a partir de lecturas iguales. No se escribió nada en el "
        u"sensor."},
       {kItalian,
        u"Da letture uguali non si può calcolare una pendenza. Nel sensore non è stato scritto nulla."},
       {kPortuguese,
        u"Não é possível calcular uma inclinação a partir de leituras iguais. Nada foi gravado no "
        u"sensor."},
       {kDanish, u"Der kan ikke beregnes en hældning ud fra ens aflæsninger. Der blev ikke skrevet noget til "
                 u"sensoren."},
       {kChineseSimplified, u"无法根据相同的读数计算斜率。未向传感器写入任何内容。"},
       {kChineseTraditional, u"無法根據相同的讀數計算斜率。未向感測器寫入任何內容。"}}}},
    {u"The sensor did not take the new reference temperature; it keeps the one it had.",
     {{{kGerman, u"Der Sensor hat die neue Referenztemperatur nicht übernommen; er behält die bisherige."},
       {kFrench, u"Le capteur n'a pas accepté la nouvelle température de référence ; il garde l'ancienne."},
       {kRussian, u"Датчик не принял новую опорную температуру и сохраняет прежнюю."},
       {kJapanese, u"センサーは新しい基準温度を受け付けませんでした。以前の基準温度のままです。"},
       {kSpanish, u"El sensor no aceptó la nueva temperatura de referencia; conserva la anterior."},
       {kItalian,
        u"Il sensore non ha accettato la nuova temperatura di riferimento; mantiene quella precedente."},
       {kPortuguese, u"O sensor não aceitou a nova temperatura de referência; mantém a anterior."},
       {kDanish, u"Sensoren modtog ikke den nye referencetemperatur; den beholder den hidtidige."},
       {kChineseSimplified, u"传感器未接受新的参考温度，仍保留原来的参考温度。"},
       {kChineseTraditional, u"感測器未接受新的參考溫度，仍保留原來的參考溫度。"}}}},
    {u"Please enter a number.",
     {{{kGerman, u"Bitte geben Sie eine Zahl ein."},
       {kFrench, u"Veuillez saisir un nombre."},
       {kRussian, u"Введите число."},
       {kJapanese, u"数値を入力してください。"},
       {kSpanish, u"Introduzca un número."},
       {kItalian, u"Immettere un numero."},
       {kPortuguese, u"Introduza um número."},
       {kDanish, u"Indtast et tal."},
       {kChineseSimplified, u"请输入一个数字。"},
       {kChineseTraditional, u"請輸入一個數字。"}}}},
    {u"Please enter a value within %s.",
     {{{kGerman, u"Bitte geben Sie einen Wert im Bereich %s ein."},
       {kFrench, u"Veuillez saisir une valeur dans la plage %s."},
       {kRussian, u"Введите значение в диапазоне %s."},
       {kJapanese, u"%s の範囲の値を入力してください。"},
       {kSpanish, u"Introduzca un valor dentro del intervalo %s."},
       {kItalian, u"Immettere un valore nell'intervallo %s."},
       {kPortuguese, u"Introduza um valor no intervalo %s."},
       {kDanish, u"Indtast en værdi inden for %s."},
       {kChineseSimplified, u"请输入 %s 范围内的值。"},
       {kChineseTraditional, u"請輸入 %s 範圍內的值。"}}}},
    {u"No mail program took the message: the desktop has no program set for e-mail. Nothing was sent.",
     {{{kGerman, u"Kein E-Mail-Programm hat die Nachricht übernommen: Auf dem Desktop ist kein Programm für "
                 u"E-Mail eingerichtet. Es wurde nichts gesendet."},
       {kFrench, u"Aucun programme de messagerie n'a pris le message : le bureau n'a aucun programme défini "
                 u"pour le courrier électronique. Rien n'a été envoyé."},
       {kRussian,
        u"Ни одна почтовая программа не приняла сообщение: на рабочем столе не задана программа для "
        u"электронной почты. Ничего не отправлено."},
       {kJapanese, u"メッセージを受け取るメールプログラムがありません。デスクトップに電子メール用のプログラム"
                   u"が設定されていません。"
                   u"何も送信されていません。"},
       {kSpanish, u"Ningún programa de correo recibió el mensaje: el escritorio no tiene ningún programa de "
                  u"correo electrónico configurado. No se envió nada."},
       {kItalian, u"Nessun programma di posta ha ricevuto il messaggio: sul desktop non è impostato alcun "
                  u"programma di posta elettronica. Non è stato inviato nulla."},
       {kPortuguese, u"Nenhum programa de correio recebeu a mensagem: o ambiente de trabalho não tem nenhum "
                     u"programa de correio eletrónico definido. Nada foi enviado."},
       {kDanish, u"Intet mailprogram modtog beskeden: skrivebordet har intet program angivet til e-mail. Der "
                 u"blev ikke sendt noget."},
       {kChineseSimplified, u"没有邮件程序接收该消息：桌面未设置电子邮件程序。未发送任何内容。"},
       {kChineseTraditional, u"沒有郵件程式接收該訊息：桌面未設定電子郵件程式。未傳送任何內容。"}}}},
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
