#pragma once
// The constant form of a built-in text, turned into table entries once, on first use.

#include "foundation/StringTable.h"

#include <cstdint>
#include <span>
#include <vector>

struct BuiltInText
{
    uint32_t id;
    const char16_t* text;
};

inline std::vector<StringTableEntry> MakeStringTableEntries(std::span<const BuiltInText> texts)
{
    std::vector<StringTableEntry> entries;
    entries.reserve(texts.size());
    for (const BuiltInText& t : texts) {
        entries.emplace_back(t.id, t.text);
    }
    return entries;
}
