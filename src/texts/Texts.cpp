/*
 * Connects the built-in text tables of each language to the foundation's string tables.
 * InstallBuiltInTextTables hands over the functions that turn a language index into an array,
 * along with the one that gives a row kept in English its own translated form. The two selection
 * functions differ on an unknown index: system texts come back empty, message texts come back in
 * English. The title token spellings are gathered from the message tables by going through the
 * same selection.
 */
#include "texts/Texts.h"

#include "foundation/CWideString.h"
#include "foundation/MessageStringTable.h"
#include "foundation/SystemStringTable.h"
#include "foundation/TextTables.h"
#include "texts/ProgramTexts.h"

#include <algorithm>

namespace {

// The language indexes that have tables of their own, English first.
constexpr int kLanguagesWithTables[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14};

// Both ends belong to the range: 787 and 793 are title tokens, 786 and 794 are not.
constexpr uint32_t kFirstTitleTokenId = 787;
constexpr uint32_t kLastTitleTokenId = 793;

// A row that the selected table keeps in English shows the program's own form of its text; both forms are
// null-terminated (TableRowText gives back its argument or a text of the program's table).
const char16_t* ProgramFormOfKeptEnglishRow(uint32_t id, const char16_t* englishText)
{
    return TableRowText(id, englishText).data();
}

} // namespace

void InstallBuiltInTextTables()
{
    // Only function addresses are registered here; no table is asked for until the foundation
    // calls them.
    SetBuiltInSystemStringTables(&GetBuiltInSystemStrings);
    SetBuiltInMessageStringTables(&GetBuiltInMessageStrings);
    SetKeptEnglishRowForm(&ProgramFormOfKeptEnglishRow);
}

std::span<const StringTableEntry> GetBuiltInSystemStrings(int languageIndex)
{
    switch (languageIndex) {
    case 0:
        return SystemStringTable_English();
    case 1:
        return SystemStringTable_Japanese();
    case 2:
        return SystemStringTable_French();
    case 3:
        return SystemStringTable_Portuguese();
    case 4:
        return SystemStringTable_Spanish();
    case 5:
        return SystemStringTable_German();
    case 6:
        return SystemStringTable_Chinese_CHS();
    case 7:
        return SystemStringTable_Italian();
    case 12:
        return SystemStringTable_Danish();
    case 13:
        return SystemStringTable_Chinese_CHT();
    case 14:
        return SystemStringTable_Russian();
    default:
        // An empty span lets the caller tell that the index has no system table.
        return {};
    }
}

std::span<const StringTableEntry> GetBuiltInMessageStrings(int languageIndex)
{
    switch (languageIndex) {
    case 1:
        return MessageStrings_Japanese();
    case 2:
        return MessageStrings_French();
    case 3:
        return MessageStrings_Portuguese();
    case 4:
        return MessageStrings_Spanish();
    case 5:
        return MessageStrings_German();
    case 6:
        return MessageStrings_Chinese_CHS();
    case 7:
        return MessageStrings_Italian();
    case 12:
        return MessageStrings_Danish();
    case 13:
        return MessageStrings_Chinese_CHT();
    case 14:
        return MessageStrings_Russian();
    default:
        // Index 0 has no case of its own and arrives here together with the unknown indexes, so
        // this branch is also the normal path for English.
        return MessageStrings_English();
    }
}

// Walks the message tables in the order of kLanguagesWithTables, which is what puts the English
// spelling first in the result.
std::vector<std::u16string> BuiltInTitleTokenSpellings(uint32_t tokenId)
{
    std::vector<std::u16string> spellings;
    if (tokenId < kFirstTitleTokenId || tokenId > kLastTitleTokenId) {
        return spellings;
    }
    for (const int languageIndex : kLanguagesWithTables) {
        for (const StringTableEntry& e : GetBuiltInMessageStrings(languageIndex)) {
            if (e.id != tokenId) {
                continue;
            }
            // As the table holds it and, where it begins with a tab, as windows show it: without it.
            std::u16string_view text = e.text.View();
            // At most two passes. For "\tabc" the first adds "\tABC" and cuts the tab, the second
            // adds "ABC"; a text without a tab leaves after the first. Only the view is shortened,
            // so the table entry stays as it is.
            for (int form = 0; form < 2; ++form) {
                CWideString upper(text);
                upper.MakeUpper();
                std::u16string spelling(upper.View());
                // Languages that share a spelling, such as those keeping the row in English, add
                // it once. A linear search is enough, as eleven tables give at most 22 spellings.
                if (std::ranges::find(spellings, spelling) == spellings.end()) {
                    spellings.push_back(std::move(spelling));
                }
                if (!text.starts_with(u'\t')) {
                    break;
                }
                text.remove_prefix(1);
            }
            // Ends the walk through this table at the first row with the id; the outer loop goes
            // on with the next language.
            break;
        }
    }
    return spellings;
}
