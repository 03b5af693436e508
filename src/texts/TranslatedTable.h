#pragma once
// A translated table in the order of its English table. A language lists the rows it leaves in English by
// id range and only writes the rows it translates; the English rows are taken from the English array, so
// they are never retyped. A row neither translated nor listed falls back to English (the tests of each
// language check the English rows exactly, so such a gap does not go unnoticed).

#include "texts/BuiltInText.h"

#include <cstdint>
#include <span>
#include <vector>

struct TextIdRange
{
    uint32_t first;
    uint32_t last;
};

struct TranslatedTableSource
{
    std::span<const BuiltInText> translated;
    std::span<const TextIdRange> englishRows;
    // Rows whose text is a TAB followed by the English text.
    std::span<const TextIdRange> tabbedEnglishRows = {};
};

std::vector<StringTableEntry> AssembleTranslatedTable(std::span<const StringTableEntry> english,
                                                      const TranslatedTableSource& source);
