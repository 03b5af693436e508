/*
 * Keeps an id-to-text table in memory, lets a UTF-16LE text file replace single texts, and writes
 * the table out in the same form. SetEntries copies the entries and derives the id bounds and the
 * consecutive flag, on which FindIndex bases every lookup. It has to run before LoadFromFile,
 * which fails on an empty table and changes texts but no ids, so the bounds stay right. DumpToFile
 * writes each text through EscapeStringTableText, and LoadFromFile undoes that with
 * UnescapeStringTableText; the two must be changed together.
 */
#include "foundation/StringTable.h"

#include "foundation/TextTableHost.h"
#include "platform/StagedFile.h"

#include <array>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kEmptyText[] = u"";

bool IsBlank(char16_t c)
{
    // Control characters count as blank along with the space; wider spaces such as U+00A0 do not
    // and stay part of a text.
    return c <= 32;
}

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A line of the file without its surrounding white space, except the blanks that end its text:
// translated texts end with blanks ("Name: "), and a dumped table must read back as it was.
std::u16string_view TrimLine(std::u16string_view line)
{
    while (!line.empty() && IsBlank(line.front())) {
        line.remove_prefix(1);
    }
    // Stops at the space on purpose: "7", TAB, "Name: " keeps its last blank, while "7" followed
    // by just a TAB shrinks to "7" and then has no separator.
    while (!line.empty() && line.back() < u' ') {
        line.remove_suffix(1);
    }
    return line;
}

// A letter that follows a backslash in one of the escapes.
std::optional<char16_t> EscapedChar(char16_t letter)
{
    // The backslash has no case here, because both escape functions treat runs of backslashes by
    // their length.
    switch (letter) {
    case u't':
        return u'\t';
    case u'n':
        return u'\n';
    case u'r':
        return u'\r';
    case u'"':
        return u'"';
    default:
        return std::nullopt;
    }
}

// The escape letter of a character that is never written as it stands.
std::optional<char16_t> EscapeLetter(char16_t c)
{
    switch (c) {
    case u'\t':
        return u't';
    case u'\n':
        return u'n';
    case u'\r':
        return u'r';
    case u'"':
        return u'"';
    default:
        return std::nullopt;
    }
}

// The id field: decimal digits only, within 32 bits; anything else makes the line malformed.
std::optional<uint32_t> ParseId(std::u16string_view field)
{
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum. Leading zeros count
    // towards the ten, so "00000000012" is refused.
    if (field.empty() || field.size() > 10) {
        return std::nullopt;
    }
    uint64_t value = 0;
    for (const char16_t c : field) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<uint64_t>(c - u'0');
    }
    // Ten digits can still be too large: 4294967296 is refused here instead of wrapping to id 0.
    if (value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// Puts the low byte first by shifting, so the file is little-endian whatever the byte order of the
// machine.
bool WriteUnits(platform::StagedFile& out, std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return out.Write(bytes.data(), bytes.size());
}

} // namespace

std::u16string EscapeStringTableText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        const char16_t c = text[i];
        if (c == u'\\') {
            size_t run = 0;
            while (i + run < text.size() && text[i + run] == u'\\') {
                ++run;
            }
            // Doubled only where the reader would otherwise take the last backslash as an escape.
            const bool beforeEscape =
                i + run < text.size() && (EscapedChar(text[i + run]) || EscapeLetter(text[i + run]));
            // A backslash before a real TAB becomes two here, and the TAB adds "\t" in the next
            // round: three backslashes and a "t". The reader halves three to one and takes the odd
            // one as the TAB's escape. In "C:\data" the "d" is no escape letter, so the single
            // backslash stays single.
            out.append(beforeEscape ? 2 * run : run, u'\\');
            i += run;
            continue;
        }
        if (const auto letter = EscapeLetter(c)) {
            out.push_back(u'\\');
            out.push_back(*letter);
        } else {
            out.push_back(c);
        }
        ++i;
    }
    return out;
}

std::u16string UnescapeStringTableText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] != u'\\') {
            out.push_back(text[i++]);
            continue;
        }
        size_t run = 0;
        while (i + run < text.size() && text[i + run] == u'\\') {
            ++run;
        }
        // A run that ends the text has no letter after it and is therefore taken literally.
        const auto escaped = i + run < text.size() ? EscapedChar(text[i + run]) : std::nullopt;
        if (!escaped) {
            out.append(run, u'\\'); // a plain backslash, as in files of older versions
            i += run;
            continue;
        }
        // Each pair gives one backslash, and an odd one left over escapes the letter. Two
        // backslashes and "t" give a backslash and the letter "t"; one backslash and "t" give a
        // TAB.
        out.append(run / 2, u'\\');
        out.push_back(run % 2 ? *escaped : text[i + run]);
        i += run + 1;
    }
    return out;
}

// The position in the array is the language index, so reordering the names would change their
// meaning. The returned pointers are to literals and stay valid for the whole run.
const char16_t* GetLanguageName(int languageIndex)
{
    static constexpr std::array<const char16_t*, 16> kNames = {
        u"English",     u"Japanese",    u"French",  u"Portuguese", u"Spanish",   u"German",
        u"Chinese_CHS", u"Italian",     u"Korean",  u"Swedish",    u"Norwegian", u"Finnish",
        u"Danish",      u"Chinese_CHT", u"Russian", u"Czech"};
    if (languageIndex < 0 || languageIndex >= static_cast<int>(kNames.size())) {
        return u"Unknown";
    }
    return kNames[static_cast<size_t>(languageIndex)];
}

void StringTable::Clear()
{
    m_loaded = false;
    m_consecutive = false;
    m_firstId = 0;
    m_lowestId = 0;
    m_lastId = 0;
    m_entries.RemoveAll();
}

// The entries must not lie in this table's own array, because Clear empties it before anything is
// copied.
uint32_t StringTable::SetEntries(uint32_t count, const StringTableEntry* entries)
{
    Clear();
    if (count == 0 || !entries) {
        return 0;
    }
    try {
        CDynArray<StringTableEntry> copy;
        if (!copy.SetSize(count)) {
            return kFail;
        }
        bool consecutive = true;
        const uint32_t first = entries[0].id;
        uint32_t lowest = first;
        uint32_t last = first;
        for (uint32_t i = 0; i < count; ++i) {
            copy[i] = entries[i];
            const uint32_t id = entries[i].id;
            // The subtraction is unsigned: ids 10, 11, 12 give 0, 1, 2 and match i, while an id
            // below the first wraps to a huge number and fails the test as well.
            if (id - first != i) {
                consecutive = false;
            }
            lowest = std::min(lowest, id);
            last = std::max(last, id);
        }
        // The members are set only once the whole copy exists, so a failed allocation in the loop
        // cannot leave half a table marked as loaded.
        m_entries = std::move(copy);
        m_consecutive = consecutive;
        m_firstId = first;
        m_lowestId = lowest;
        m_lastId = last;
        m_loaded = true;
        return 0;
    } catch (const std::bad_alloc&) {
        Clear();
        return kFail;
    }
}

bool StringTable::FindIndex(uint32_t id, uint32_t& index) const
{
    index = 0;
    // The bounds use the smallest id, not the first one: a table need not begin with its smallest id.
    if (!m_loaded || id < m_lowestId || id > m_lastId) {
        return false;
    }
    if (m_consecutive) {
        // With ids 100 to 104, id 102 gives index 2. The bounds check above keeps the result
        // inside the array.
        index = id - m_firstId;
        return true;
    }
    // The order of the ids is not guaranteed here, so the search is linear, and the first of
    // several equal ids wins.
    for (uint32_t i = 0; i < m_entries.GetCount(); ++i) {
        if (m_entries[i].id == id) {
            index = i;
            return true;
        }
    }
    return false;
}

const char16_t* StringTable::GetString(uint32_t id) const
{
    uint32_t index = 0;
    if (!FindIndex(id, index)) {
        return kEmptyText;
    }
    const char16_t* text = m_entries[index].text.GetBuffer();
    return text ? text : kEmptyText;
}

uint32_t StringTable::LoadFromFile(const std::filesystem::path& path, std::u16string_view language)
{
    std::error_code error;
    // The overload with an error code reports a missing file as false instead of throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, error) || !m_loaded || m_entries.IsEmpty()) {
        return kFail;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return kFail;
    }
    char mark[2] = {};
    // Without the casts to unsigned char, a signed 0xFF would extend to -1 and the bytes FF FE
    // would not combine to 0xFEFF.
    if (!in.read(mark, 2) ||
        static_cast<char16_t>(static_cast<unsigned char>(mark[0]) |
                              (static_cast<unsigned char>(mark[1]) << 8)) != kByteOrderMark) {
        return 0;
    }

    // The language line counts only as the file's first line; the file is passed over before any of
    // its texts is applied when it names another language.
    bool firstLine = true;
    bool otherLanguage = false;
    auto applyLine = [&](std::u16string_view line) {
        line = TrimLine(line);
        if (line.empty()) {
            return;
        }
        // Blank lines have already returned, so the first line with content uses up the flag,
        // whether or not it names a language.
        if (std::exchange(firstLine, false) && line.starts_with(kStringTableLanguageLine)) {
            // The size of the array includes the terminating null, hence the -1: 11 units for a
            // prefix of 10.
            const std::u16string_view named = Trim(line.substr(std::size(kStringTableLanguageLine) - 1));
            otherLanguage = !language.empty() && named != language;
            return;
        }
        const size_t tab = line.find(u'\t');
        if (tab == std::u16string_view::npos) {
            return;
        }
        const auto id = ParseId(Trim(line.substr(0, tab)));
        if (!id) {
            return;
        }
        std::u16string text;
        // This comes before the unescaping, so a TAB written as "\t" survives.
        for (const char16_t c : line.substr(tab + 1)) {
            if (c != u'\t') { // real TABs separate nothing inside a text: they are dropped
                text.push_back(c);
            }
        }
        // An empty text is no override: the built-in text stays, as for a line that ends at its TAB
        // (the TAB is trimmed with the line), which is also how a dump writes an empty text.
        CWideString replacement(std::u16string_view(UnescapeStringTableText(text)));
        uint32_t index = 0;
        // When a file lists an id twice, the later line wins.
        if (!replacement.IsEmpty() && FindIndex(*id, index)) {
            m_entries[index].text = std::move(replacement);
        }
    };

    std::u16string line;
    bool lineTooLong = false;
    std::array<char, 65536> chunk;
    // Kept outside the loop, so that a unit split between two reads is still joined. A single byte
    // left at the end of the file is ignored.
    bool haveLowByte = false;
    unsigned char lowByte = 0;
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const std::streamsize got = in.gcount();
        for (std::streamsize k = 0; k < got; ++k) {
            const auto byte = static_cast<unsigned char>(chunk[static_cast<size_t>(k)]);
            if (!haveLowByte) {
                lowByte = byte;
                haveLowByte = true;
                continue;
            }
            haveLowByte = false;
            const auto unit = static_cast<char16_t>(lowByte | (byte << 8));
            if (unit == u'\r') {
                continue;
            }
            if (unit == u'\n') {
                if (!lineTooLong) {
                    applyLine(line);
                }
                line.clear();
                lineTooLong = false;
                // Nothing has been applied yet at this point, since the language line is the first
                // line with content.
                if (otherLanguage) {
                    return 0;
                }
                continue;
            }
            // A line of exactly 65536 units still passes; one more drops it. The flag then holds
            // until the next LF, so a file without line ends cannot fill the memory.
            if (line.size() >= kMaxFileLineLength) {
                lineTooLong = true;
                line.clear();
            }
            if (!lineTooLong) {
                line.push_back(unit);
            }
        }
    }
    // Reaching the end also sets the fail bit, so only the bad bit tells a real read error. Texts
    // replaced before the error stay replaced.
    if (in.bad()) {
        return kFail;
    }
    // The last line may lack its LF and is applied here.
    if (!lineTooLong) {
        applyLine(line);
    }
    return 0;
}

bool StringTable::DumpToFile(const std::filesystem::path& path, std::u16string_view language) const
{
    // A path that ends with a separator names no file.
    if (path.empty() || !path.has_filename()) {
        return false;
    }
    platform::StagedFile out;
    if (!out.Open(path)) {
        return false;
    }
    if (!WriteUnits(out, std::u16string_view(&kByteOrderMark, 1))) {
        ShowTextTableMessage(u"Failed to write byte order marker", u"StringTable - DumpToFile", false);
        return false;
    }
    std::u16string lines;
    if (!language.empty()) {
        lines = kStringTableLanguageLine + std::u16string(language) + u"\r\n";
    }
    for (const StringTableEntry& entry : m_entries) {
        lines += FormatTextOf(u"%u\t%s\r\n", entry.id, EscapeStringTableText(entry.text.View()));
        // Written in batches of whole lines, which keeps the buffer small for a large table.
        if (lines.size() >= 32768) {
            if (!WriteUnits(out, lines)) {
                return false;
            }
            lines.clear();
        }
    }
    // Commit runs only after the last batch was written; each earlier return leaves without it.
    return WriteUnits(out, lines) && out.Commit();
}
