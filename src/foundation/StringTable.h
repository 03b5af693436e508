#pragma once
// One language's id-to-text table, and its text-file form used to override built-in texts and to dump a
// table for translators.
//
// File form: UTF-16LE starting with the byte-order mark FF FE; one line per entry: the decimal id, a TAB,
// the text; lines end with CR LF when written, and on reading CR is dropped and LF ends a line. Inside a
// text TAB, LF, CR and the double quote are written \t, \n, \r and \". A backslash is written as it is,
// except that a run of backslashes in front of a TAB, LF, CR, double quote or one of the letters t, n, r
// is doubled, so that every text reads back unchanged while plain files keep reading as they always did.
// A dump may start with a line naming the language of its texts ("Language: German"): such a file applies
// only to that language, so that a dump made in one language never dresses another in its texts. A file
// without that line (one a translator wrote) applies to every language.
//
// Tables are filled on one thread and then only read; lookups take no lock and the texts they return
// stay valid until the table is filled or overridden again.

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

struct StringTableEntry
{
    StringTableEntry() = default;
    StringTableEntry(uint32_t entryId, const char16_t* entryText) : id(entryId), text(entryText) {}

    uint32_t id = 0;
    CWideString text;

    friend bool operator==(const StringTableEntry& a, const StringTableEntry& b)
    {
        return a.id == b.id && a.text.View() == b.text.View();
    }
};

// The name of a language index: "English" (0) ... "Czech" (15); "Unknown" for any other index.
const char16_t* GetLanguageName(int languageIndex);

class StringTable
{
public:
    static constexpr uint32_t kFail = 0x80004005u;
    // Longest line of an override file, in UTF-16 units; a longer line is skipped.
    static constexpr size_t kMaxFileLineLength = 65536;

    // Replaces the whole table by copies of the entries, in their order. 0, or kFail (table left empty)
    // when memory runs out. No entries leave the table empty and not loaded.
    uint32_t SetEntries(uint32_t count, const StringTableEntry* entries);
    uint32_t SetEntries(std::span<const StringTableEntry> entries)
    {
        return SetEntries(static_cast<uint32_t>(entries.size()), entries.data());
    }

    // Index of the first entry with the id; false when the table is not loaded or lacks the id.
    bool FindIndex(uint32_t id, uint32_t& index) const;
    // The entry's text, or an empty text; never null.
    const char16_t* GetString(uint32_t id) const;

    // Replaces the texts of the ids that the file lists; unknown ids and malformed lines are passed over.
    // kFail when the file is missing or unreadable or the table holds no entries; 0 otherwise, also for
    // a file without the byte-order mark and for one whose language line names another language than
    // the given one, which change nothing. An empty language takes the file whatever it names.
    uint32_t LoadFromFile(const std::filesystem::path& path, std::u16string_view language = {});
    // Writes every entry in table order, after the language line when a language is given, through a
    // temporary file renamed over the target. True when the whole table was written.
    bool DumpToFile(const std::filesystem::path& path, std::u16string_view language = {}) const;

    bool IsLoaded() const { return m_loaded; }
    bool HasConsecutiveIds() const { return m_consecutive; }
    uint32_t GetFirstId() const { return m_firstId; }
    uint32_t GetLastId() const { return m_lastId; }
    uint32_t GetCount() const { return m_entries.GetCount(); }
    const CDynArray<StringTableEntry>& GetEntries() const { return m_entries; }

private:
    void Clear();

    bool m_loaded = false;
    bool m_consecutive = false;
    uint32_t m_firstId = 0;
    uint32_t m_lowestId = 0;
    uint32_t m_lastId = 0;
    CDynArray<StringTableEntry> m_entries;
};

// The start of the language line of the file form; the language's name follows.
inline constexpr char16_t kStringTableLanguageLine[] = u"Language: ";

// The built-in entries of a language index; empty when the language has no table of this kind.
using BuiltInStringTableSource = std::span<const StringTableEntry> (*)(int languageIndex);

// The escapes of the file form, exposed for the tests and for tools that write such files.
std::u16string EscapeStringTableText(std::u16string_view text);
std::u16string UnescapeStringTableText(std::u16string_view text);
