// The program's own texts in Portuguese speak as the Portuguese message and system tables do: in Brazilian
// Portuguese, with the tables' words for the program's terms.
#include "texts/ProgramTexts.h"

#include "foundation/CWideString.h"
#include "texts/Texts.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace portuguese_texts_test {

constexpr int kEnglish = 0;
constexpr int kPortuguese = 3;

// Latin-1 letters run from 0xC0 to 0xFF, but the multiplication sign 0xD7 and the division sign
// 0xF7 sit among them and are left out. Digits, hyphens and percent signs are no letters, so
// HasWord and Words treat them as the edge of a word.
bool IsLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
           (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

// The text with its ASCII and Latin-1 capitals made small.
std::u16string Folded(std::u16string_view text)
{
    std::u16string folded(text);
    for (char16_t& c : folded) {
        // Adding 0x20 gives the small letter in both ranges: 0xC3 "Ã" becomes 0xE3 "ã". The upper
        // range stops at 0xDE because 0xDF is already a small letter, and 0xD7 would turn into the
        // division sign.
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
            c = static_cast<char16_t>(c + 0x20);
        }
    }
    return folded;
}

std::u16string Trimmed(std::u16string_view text)
{
    const size_t first = text.find_first_not_of(u" \n");
    const size_t last = text.find_last_not_of(u" \n");
    // A text of blanks alone finds no first character, and substr would throw on npos, so the
    // empty text is returned before the cut is made.
    return first == std::u16string_view::npos ? std::u16string()
                                              : std::u16string(text.substr(first, last - first + 1));
}

enum class Match
{
    kWord,  // the word alone, or with a plural "s"
    kStart, // the start of a word
};

// Whether a small-letter word (or phrase) stands in the text, whatever the case of the text.
bool HasWord(std::u16string_view text, std::u16string_view word, Match match)
{
    // Only the text is folded, so the caller must pass the word in small letters or it can never
    // match.
    const std::u16string folded = Folded(text);
    // A rejected hit doesn't end the search, which goes on one character later: in "profile file"
    // the first "file" follows a letter and is skipped, the second one counts.
    for (size_t at = folded.find(word); at != std::u16string::npos; at = folded.find(word, at + 1)) {
        if (at > 0 && IsLetter(folded[at - 1])) {
            continue;
        }
        size_t end = at + word.size();
        // One "s" is allowed for, and the character after it must still not be a letter: "file" is
        // found in "files" but not in "filed".
        if (match == Match::kWord && end < folded.size() && folded[end] == u's') {
            ++end;
        }
        if (match == Match::kStart || end == folded.size() || !IsLetter(folded[end])) {
            return true;
        }
    }
    return false;
}

std::vector<std::u16string> Words(std::u16string_view text)
{
    // The last element is the word being built. A run of separators opens just one new empty word,
    // and an empty one left at the end is dropped, so "A iniciar..." gives "a" and "iniciar".
    std::vector<std::u16string> words(1);
    for (char16_t c : Folded(text)) {
        if (IsLetter(c)) {
            words.back().push_back(c);
        } else if (!words.back().empty()) {
            words.emplace_back();
        }
    }
    if (words.back().empty()) {
        words.pop_back();
    }
    return words;
}

// "A iniciar o registo...", "continua a responder": the European progressive, "a" and an infinitive where a
// Brazilian text has the gerund.
bool HasEuropeanProgressive(std::u16string_view text)
{
    static const std::set<std::u16string> kBefore = {u"está",      u"estão", u"continua",
                                                     u"continuam", u"fica",  u"ficam"};
    const std::vector<std::u16string> words = Words(text);
    // Words drops signs and digits, so in "%1 a enviar" the first word would be "a" although the
    // text doesn't open with it. Looking at the first character tells the two apart.
    const bool startsWithWord = !text.empty() && IsLetter(text.front());
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        const std::u16string& next = words[i + 1];
        // An infinitive is taken to be a word of three letters or more that ends in "ar", "er" or
        // "ir".
        const bool infinitive =
            next.size() > 2 && next.back() == u'r' &&
            std::u16string_view(u"aei").find(next[next.size() - 2]) != std::u16string_view::npos;
        // Elsewhere "a" before an infinitive is ordinary Portuguese, so it counts only as the
        // opening of the text or right after one of the verbs in kBefore. In "continua a
        // responder" the match comes at i = 1, with "continua" as the word before.
        const bool progressiveLead = (i == 0 && startsWithWord) || (i > 0 && kBefore.count(words[i - 1]) > 0);
        // "A partir de" is a set phrase of Brazilian Portuguese too, although "partir" has the
        // form of an infinitive.
        if (words[i] == u"a" && infinitive && next != u"partir" && progressiveLead) {
            return true;
        }
    }
    return false;
}

struct Row
{
    std::u16string english;
    std::u16string portuguese;
};

std::vector<Row> PortugueseProgramTexts()
{
    std::vector<Row> rows;
    for (const char16_t* english : ProgramTextEnglishForms()) {
        const char16_t* portuguese = ProgramTextIn(english, kPortuguese);
        // A missing form is kept as an empty text, because a string can't be built from a null
        // pointer. Such a row then fails the term test wherever its English text holds a term.
        rows.push_back({english, portuguese ? portuguese : u""});
    }
    return rows;
}

// The rows of the Portuguese message and system tables that the table translates, by their English text.
std::multimap<std::u16string, std::u16string> PortugueseTableRowsByEnglish()
{
    // Message and system rows go into one map by id. If an id came up twice, emplace would keep
    // the first text.
    std::map<uint32_t, std::u16string> english;
    for (const auto& table : {GetBuiltInMessageStrings(kEnglish), GetBuiltInSystemStrings(kEnglish)}) {
        for (const StringTableEntry& entry : table) {
            english.emplace(entry.id, entry.text.View());
        }
    }
    std::multimap<std::u16string, std::u16string> rows;
    for (const auto& table : {GetBuiltInMessageStrings(kPortuguese), GetBuiltInSystemStrings(kPortuguese)}) {
        for (const StringTableEntry& entry : table) {
            const auto found = english.find(entry.id);
            // A row equal to its English text is untranslated and would pass English off as the
            // tables' Portuguese. The result is a multimap because one English text can stand
            // under several ids with different translations.
            if (found != english.end() && found->second != entry.text.View()) {
                rows.emplace(Trimmed(found->second), Trimmed(entry.text.View()));
            }
        }
    }
    return rows;
}

std::string Utf8(std::u16string_view text)
{
    // The copy supplies the terminating null that c_str needs and a view doesn't promise.
    return CWideString(std::u16string(text).c_str()).ToUtf8();
}

} // namespace portuguese_texts_test

namespace ptt = portuguese_texts_test;

TEST(ProgramTextsPortuguese, NoTextUsesAEuropeanPortugueseWord)
{
    // The words are in small letters, as HasWord requires. A plural in "s" is covered by the
    // singular, while "actuais" needs an entry of its own.
    const char16_t* const kEuropeanWords[] = {
        u"ficheiro",
        u"ecrã",
        u"registo",
        u"registar",
        u"registado",
        u"utilizador",
        u"contacto",
        u"actual",
        u"actuais",
        u"activo",
        u"activa",
        u"efectuar",
        u"efectuado",
        u"directório",
        u"premir",
        u"guardar",
        u"definições",
        u"telemóvel",
        u"palavra-passe",
        u"eliminar",
        u"eliminado",
        u"introduza",
        u"introduzir",
        u"paragem",
        u"arranque",
        u"eletrónico",
        u"ligação",
        u"reposição",
        u"repor",
        u"da cache",
        u"ambiente de trabalho",
    };
    for (const ptt::Row& row : ptt::PortugueseProgramTexts()) {
        for (const char16_t* word : kEuropeanWords) {
            // Whole words are compared, since "repor" as a mere start would also hit "reportar".
            EXPECT_FALSE(ptt::HasWord(row.portuguese, word, ptt::Match::kWord))
                << ptt::Utf8(word) << " in: " << ptt::Utf8(row.portuguese);
        }
        EXPECT_FALSE(ptt::HasEuropeanProgressive(row.portuguese)) << ptt::Utf8(row.portuguese);
    }
}

TEST(ProgramTextsPortuguese, EveryTermIsSpeltAsTheTablesSpellIt)
{
    struct Term
    {
        const char16_t* english; // as a word of the English text, a plural "s" may follow
        const char16_t* tables;  // the start of the tables' word for it
    };
    // The Portuguese column holds stems, so that "conex" covers both "conexão" and "conexões".
    // "Saved" stands beside "save" because the English side allows no ending but "s".
    const Term kTerms[] = {
        {u"file", u"arquivo"},
        {u"log", u"registro"},
        {u"instrument", u"instrumento"},
        {u"connection", u"conex"},
        {u"connect", u"conect"},
        {u"download", u"download"},
        {u"save", u"salv"},
        {u"saved", u"salv"},
        {u"calibration", u"calibração"},
        {u"calibrate", u"calibr"},
        {u"factory reset", u"restauração de fábrica"},
        {u"factory defaults", u"padrões de fábrica"},
        {u"clock", u"relógio"},
        {u"settings", u"configurações"},
        {u"current", u"atua"},
        {u"active", u"ativ"},
        {u"user", u"usuário"},
        {u"delete", u"exclu"},
        {u"deleted", u"exclu"},
        {u"deletes", u"exclu"},
        {u"enter", u"digite"},
        {u"database", u"banco de dados"},
        {u"stop bit", u"parada"},
        {u"scheduled", u"programad"},
        {u"schedule", u"programaç"},
        {u"successfully", u"com sucesso"},
        {u"supported", u"suportad"},
        {u"status", u"status"},
        {u"sample", u"amostra"},
        {u"range", u"faixa"},
        {u"readings", u"leitura"},
    };
    const auto tableRows = ptt::PortugueseTableRowsByEnglish();
    const std::vector<ptt::Row> programRows = ptt::PortugueseProgramTexts();
    for (const Term& term : kTerms) {
        // The term must first occur in some translated table row. Otherwise the list would hold
        // the program's texts to a word that the tables themselves don't use.
        bool tablesUseIt = false;
        for (const auto& [english, portuguese] : tableRows) {
            tablesUseIt = tablesUseIt || ptt::HasWord(portuguese, term.tables, ptt::Match::kStart);
        }
        EXPECT_TRUE(tablesUseIt) << ptt::Utf8(term.tables);
        for (const ptt::Row& row : programRows) {
            if (ptt::HasWord(row.english, term.english, ptt::Match::kWord)) {
                EXPECT_TRUE(ptt::HasWord(row.portuguese, term.tables, ptt::Match::kStart))
                    << ptt::Utf8(term.english) << " -> " << ptt::Utf8(term.tables)
                    << " in: " << ptt::Utf8(row.portuguese);
            }
        }
    }
}

TEST(ProgramTextsPortuguese, ATextTheTablesTranslateReadsAsTheTablesHaveIt)
{
    const auto tableRows = ptt::PortugueseTableRowsByEnglish();
    int shared = 0;
    for (const ptt::Row& row : ptt::PortugueseProgramTexts()) {
        // The keys of the multimap are trimmed, so the English text has to be trimmed as well to
        // be found.
        const auto [first, last] = tableRows.equal_range(ptt::Trimmed(row.english));
        if (first == last) {
            continue;
        }
        ++shared;
        std::string tableForms;
        bool asTheTables = false;
        for (auto it = first; it != last; ++it) {
            // Where the tables translate one English text in several ways, agreeing with any one
            // of them is enough, and capitals don't matter.
            asTheTables = asTheTables || ptt::Folded(it->second) == ptt::Folded(ptt::Trimmed(row.portuguese));
            tableForms += " \"" + ptt::Utf8(it->second) + "\"";
        }
        EXPECT_TRUE(asTheTables) << ptt::Utf8(row.english) << ": " << ptt::Utf8(row.portuguese)
                                 << ", the tables have" << tableForms;
    }
    // Texts unknown to the tables are passed over above, so without this count the test would also
    // succeed if nothing had been compared.
    EXPECT_GT(shared, 20);
}
