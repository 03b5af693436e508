/*
 * Builds a language's table by walking the English one, so the result has the same ids in the same
 * order. For each row the tabbed ranges are tried first, then the translation, then the English
 * entry.
 */
#include "texts/TranslatedTable.h"

#include <unordered_map>

namespace {

// Both ends count: {0, 239} holds 239 but not 240. Ranges may come in any order, since each is
// tried in turn.
bool InRanges(std::span<const TextIdRange> ranges, uint32_t id)
{
    for (const TextIdRange& r : ranges) {
        if (id >= r.first && id <= r.last) {
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<StringTableEntry> AssembleTranslatedTable(std::span<const StringTableEntry> english,
                                                      const TranslatedTableSource& source)
{
    std::unordered_map<uint32_t, const char16_t*> translatedById;
    for (const BuiltInText& t : source.translated) {
        // The first of two translations with the same id wins. An id that the English table lacks
        // is never looked up and so adds no row.
        translatedById.emplace(t.id, t.text);
    }
    std::vector<StringTableEntry> entries;
    entries.reserve(english.size());
    for (const StringTableEntry& e : english) {
        // Tested before the translations, so a row listed here gets the tabbed English text even
        // if it is also translated.
        if (InRanges(source.tabbedEnglishRows, e.id)) {
            std::u16string tabbed = u"\t";
            tabbed += e.text.View();
            entries.emplace_back(e.id, tabbed.c_str());
            continue;
        }
        auto found = translatedById.find(e.id);
        // A listed English row beats a translation of the same id. In the Spanish messages 240
        // lies in no kept range and takes its own text, while 241 lies in {241, 691} and stays
        // English.
        if (found != translatedById.end() && !InRanges(source.englishRows, e.id)) {
            entries.emplace_back(e.id, found->second);
        } else {
            entries.push_back(e);
        }
    }
    return entries;
}
