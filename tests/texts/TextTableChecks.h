#pragma once
// Helpers the checks of every language's table share: id lists written as range strings ("10002-10003,
// 10005"), printf conversions of a text, and the rows of a table by id.

#include "foundation/StringTable.h"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The ids of a list such as "1-3, 7, 10-12"; blanks and commas separate the items.
inline std::set<uint32_t> ParseIdRanges(std::string_view list)
{
    std::set<uint32_t> ids;
    size_t pos = 0;
    auto readNumber = [&](uint32_t& value) {
        while (pos < list.size() && (list[pos] == ' ' || list[pos] == ',' || list[pos] == '\n')) {
            ++pos;
        }
        if (pos >= list.size() || list[pos] < '0' || list[pos] > '9') {
            return false;
        }
        value = 0;
        while (pos < list.size() && list[pos] >= '0' && list[pos] <= '9') {
            value = value * 10 + static_cast<uint32_t>(list[pos++] - '0');
        }
        return true;
    };
    uint32_t first = 0;
    while (readNumber(first)) {
        uint32_t last = first;
        if (pos < list.size() && list[pos] == '-') {
            ++pos;
            readNumber(last);
        }
        for (uint32_t id = first; id <= last; ++id) {
            ids.insert(id);
        }
    }
    return ids;
}

// The printf conversions of a text in order, each as written ("%-5.2f", "%s"); "%%" is not one.
inline std::vector<std::u16string> PrintfConversions(std::u16string_view text)
{
    std::vector<std::u16string> conversions;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == u'%') {
            ++i;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() && std::u16string_view(u"-+ #0123456789.*hlLqjzt").find(text[end]) !=
                                        std::u16string_view::npos) {
            ++end;
        }
        if (end < text.size()) {
            ++end; // the type letter
        }
        conversions.emplace_back(text.substr(i, end - i));
        i = end - 1;
    }
    return conversions;
}

inline std::map<uint32_t, std::u16string> RowsById(std::span<const StringTableEntry> entries)
{
    std::map<uint32_t, std::u16string> rows;
    for (const StringTableEntry& e : entries) {
        rows.emplace(e.id, std::u16string(e.text.View()));
    }
    return rows;
}
