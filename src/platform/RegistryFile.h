#pragma once
// One hive file in memory, read from and written back to the .reg text syntax:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Tarnix\Velmora\SystemSettings]
//   "LocaleId"=dword:00000409
//   "CustomDateFormat"="yyyy-MM-dd"          (escapes \\ and \")
//   @="the key's default value"
//   "Blob"=hex:01,02,ff                      (REG_BINARY; long lists go on with "\" and a new line)
//   "List"=hex(7):61,00,00,00,00,00          (REG_MULTI_SZ; hex(b): REG_QWORD, hex(N): any type N)
//
// A section may also name its key without the root. Comments (";"), sections of another root and
// lines that do not parse are kept verbatim and written back in place. A repeated value or section
// merges into the first one, the later value winning. Internal to the registry store.

#include "platform/RegistryStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class RegistryFile
{
public:
    // False for a file of more than kRegistryMaxFileItems lines; file is then empty.
    static bool Parse(std::string_view text, RegistryHive hive, RegistryFile& file);
    std::string Serialise(RegistryHive hive) const;

    // True when the text had lines that are neither keys, values, comments nor the editor's header
    // line (they are kept as they stand); the first of them, trimmed.
    bool HasUnreadableLines() const { return m_hasUnreadable; }
    const std::string& FirstUnreadableLine() const { return m_firstUnreadable; }

    // Paths are normalised (NormaliseKeyPath); lookups take them folded (FoldName).
    bool KeyExists(std::string_view foldedPath) const;
    const RegistryValue* FindValue(std::string_view foldedPath, std::string_view foldedName) const;
    // Appends the direct sub-key names and the value names that are not in names yet.
    void CollectSubKeyNames(std::string_view foldedPath, std::vector<std::string>& names) const;
    void CollectValueNames(std::string_view foldedPath, std::vector<std::string>& names) const;

    // Each returns true when the file changed.
    bool AddKey(std::string_view path);
    bool SetValue(std::string_view path, std::string_view name, const RegistryValue& value);
    bool DeleteValue(std::string_view foldedPath, std::string_view foldedName);

private:
    struct Entry
    {
        bool isValue = false;
        std::string name; // value name as spelled
        std::string fold;
        RegistryValue value;
        // Verbatim line(s) of a comment or of a line that did not parse, or of a value whose text is not
        // UTF-8 (written back as it stood until the value is set).
        std::string raw;
    };
    struct Section
    {
        bool raw = false;   // not a key of this hive: header and entries kept verbatim
        std::string header; // the header line of a raw section
        std::string path;   // key path as spelled
        std::string fold;
        std::vector<Entry> entries;
    };

    void NoteUnreadable(std::string_view line);
    Section* FindSection(std::string_view foldedPath);
    const Section* FindSection(std::string_view foldedPath) const;

    std::vector<std::string> m_preamble; // lines before the first section
    std::vector<Section> m_sections;
    bool m_hasUnreadable = false;
    std::string m_firstUnreadable;
};

// Upper-case form for comparisons (ASCII, Latin-1, Greek and Cyrillic letters); keeps the byte length,
// so an index into the folded text is an index into the text as given.
std::string FoldName(std::string_view utf8);
// Strips one trailing "\"; ERROR_BAD_PATHNAME for an empty name inside, ERROR_INVALID_PARAMETER for a
// name longer than kRegistryMaxKeyNameLength or holding control characters.
uint32_t NormaliseKeyPath(std::string_view path, std::string& normalised);
// ERROR_INVALID_PARAMETER for a name too long or holding control characters.
uint32_t CheckValueName(std::string_view name);

// UTF-8 <-> UTF-16LE bytes (no terminator added or expected); malformed UTF-8 becomes U+FFFD.
std::vector<uint8_t> Utf8ToUtf16Le(std::string_view text);
// False for an odd byte count or an unpaired surrogate.
bool Utf16LeToUtf8(std::span<const uint8_t> bytes, std::string& text);

} // namespace platform
