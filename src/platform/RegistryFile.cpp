#include "platform/RegistryFile.h"

#include "platform/HexDigit.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace platform {

namespace {

constexpr char kHeader[] = "Windows Registry Editor Version 5.00";

// Every mapping stays within the two-byte range of UTF-8, so folding keeps byte lengths.
char32_t FoldCodePoint(char32_t cp)
{
    if (cp >= U'a' && cp <= U'z') {
        return cp - 0x20;
    }
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) {
        return cp - 0x20;
    }
    if (cp == 0x3C2) { // final sigma
        return 0x3A3;
    }
    if (cp >= 0x3B1 && cp <= 0x3C9) {
        return cp - 0x20;
    }
    if (cp >= 0x430 && cp <= 0x44F) {
        return cp - 0x20;
    }
    if (cp >= 0x450 && cp <= 0x45F) {
        return cp - 0x50;
    }
    return cp;
}

size_t Utf16Length(std::string_view text)
{
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        units += DecodeUtf8(text, i, cp) && cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

bool HasControlCharacters(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    });
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 0x20);
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

const char* RootName(RegistryHive hive)
{
    return hive == RegistryHive::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

bool IsRootOf(std::string_view name, RegistryHive hive)
{
    const std::string fold = FoldName(name);
    return hive == RegistryHive::CurrentUser ? (fold == "HKEY_CURRENT_USER" || fold == "HKCU")
                                             : (fold == "HKEY_LOCAL_MACHINE" || fold == "HKLM");
}

constexpr std::string_view kRootNames[] = {
    "HKEY_CLASSES_ROOT",
    "HKEY_CURRENT_USER",
    "HKEY_LOCAL_MACHINE",
    "HKEY_USERS",
    "HKEY_CURRENT_CONFIG",
    "HKEY_PERFORMANCE_DATA",
    "HKEY_DYN_DATA",
    "HKEY_CURRENT_USER_LOCAL_SETTINGS",
    "HKCR",
    "HKCU",
    "HKLM",
    "HKU",
    "HKCC",
};

bool IsRootName(std::string_view name)
{
    const std::string fold = FoldName(name);
    return std::find(std::begin(kRootNames), std::end(kRootNames), fold) != std::end(kRootNames);
}

// A first name that is no root but starts like one, or misses one by a single character, is a damaged
// root: read as another root's key or as a key without its root, its values would silently be lost.
bool IsDamagedRootName(std::string_view name)
{
    const std::string fold = FoldName(name);
    if (fold.starts_with("HKEY_")) {
        return true;
    }
    return std::any_of(std::begin(kRootNames), std::end(kRootNames), [&](std::string_view root) {
        return root.size() == fold.size() &&
               std::inner_product(root.begin(), root.end(), fold.begin(), size_t{0}, std::plus<>(),
                                  std::not_equal_to<>()) == 1;
    });
}

// A dword of fewer digits than the eight every writer gives, or a byte list whose last byte has fewer
// than its two. On the last line of a file that lacks its line end it is what is left of a value cut off
// with the file, not a smaller number or a shorter list.
bool IsCutShort(std::string_view data)
{
    if (StartsWithNoCase(data, "dword:")) {
        return Trim(data.substr(6)).size() < 8;
    }
    const size_t colon = data.find(':');
    if (!StartsWithNoCase(data, "hex") || colon == std::string_view::npos) {
        return false;
    }
    const std::string_view bytes = Trim(data.substr(colon + 1));
    const size_t comma = bytes.rfind(',');
    return !bytes.empty() &&
           Trim(comma == std::string_view::npos ? bytes : bytes.substr(comma + 1)).size() < 2;
}

bool IsWellFormedUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        if (!DecodeUtf8(text, i, cp)) {
            return false;
        }
    }
    return true;
}

// 1 to maxDigits hexadecimal digits and nothing else.
bool ParseHexNumber(std::string_view text, size_t maxDigits, uint32_t& value)
{
    return !text.empty() && text.size() <= maxDigits && ParseHexDigits(text.data(), text.size(), value);
}

// A quoted text at the start of text (escapes \\ and \"); rest is what follows the closing quote.
bool ParseQuoted(std::string_view text, std::string& out, std::string_view& rest)
{
    if (text.empty() || text.front() != '"') {
        return false;
    }
    out.clear();
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            rest = text.substr(i + 1);
            return true;
        }
        if (c == '\\') {
            if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) {
                return false;
            }
            out += text[++i];
            continue;
        }
        out += c;
    }
    return false;
}

std::string Quote(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
    return out;
}

// "@=" or "\"name\"=": the name and the data text after "=".
bool ParseNamePart(std::string_view line, std::string& name, std::string_view& data)
{
    std::string_view rest;
    if (!line.empty() && line.front() == '@') {
        name.clear();
        rest = line.substr(1);
    } else if (!ParseQuoted(line, name, rest)) {
        return false;
    }
    rest = Trim(rest);
    if (rest.empty() || rest.front() != '=') {
        return false;
    }
    data = Trim(rest.substr(1));
    return true;
}

bool ParseHexBytes(std::string_view text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    text = Trim(text);
    if (text.empty()) {
        return true;
    }
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string_view token = Trim(
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        uint32_t value = 0;
        if (!ParseHexNumber(token, 2, value) || bytes.size() >= kRegistryMaxValueBytes) {
            return false;
        }
        bytes.push_back(static_cast<uint8_t>(value));
        if (comma == std::string_view::npos) {
            return true;
        }
        start = comma + 1;
    }
}

bool ParseData(std::string_view data, RegistryValue& value)
{
    if (!data.empty() && data.front() == '"') {
        std::string text;
        std::string_view rest;
        if (!ParseQuoted(data, text, rest) || !Trim(rest).empty()) {
            return false;
        }
        std::vector<uint8_t> bytes = Utf8ToUtf16Le(text);
        if (bytes.size() + 2 > kRegistryMaxValueBytes) {
            return false;
        }
        bytes.push_back(0);
        bytes.push_back(0);
        value.type = REG_SZ;
        value.data = std::move(bytes);
        return true;
    }
    if (StartsWithNoCase(data, "dword:")) {
        uint32_t number = 0;
        if (!ParseHexNumber(Trim(data.substr(6)), 8, number)) {
            return false;
        }
        value.type = REG_DWORD;
        value.data = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                      static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)};
        return true;
    }
    if (!StartsWithNoCase(data, "hex")) {
        return false;
    }
    std::string_view rest = data.substr(3);
    uint32_t type = REG_BINARY;
    if (!rest.empty() && rest.front() == '(') {
        const size_t close = rest.find(')');
        if (close == std::string_view::npos || !ParseHexNumber(rest.substr(1, close - 1), 8, type)) {
            return false;
        }
        rest = rest.substr(close + 1);
    }
    if (rest.empty() || rest.front() != ':') {
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!ParseHexBytes(rest.substr(1), bytes)) {
        return false;
    }
    value.type = type;
    value.data = std::move(bytes);
    return true;
}

// The text of a REG_SZ that can stand between quotes: one terminator at the end, valid UTF-16 and no
// control characters. Anything else is written as hex(1) so that no byte is lost.
bool TextForm(const RegistryValue& value, std::string& text)
{
    const std::vector<uint8_t>& d = value.data;
    if (d.size() < 2 || d.size() % 2 != 0 || d[d.size() - 1] != 0 || d[d.size() - 2] != 0) {
        return false;
    }
    for (size_t i = 0; i + 2 < d.size(); i += 2) {
        if (d[i] == 0 && d[i + 1] == 0) {
            return false;
        }
    }
    return Utf16LeToUtf8(std::span<const uint8_t>(d.data(), d.size() - 2), text) &&
           !HasControlCharacters(text);
}

std::string FormatValueLine(const std::string& name, const RegistryValue& value)
{
    std::string line = name.empty() ? std::string("@") : Quote(name);
    line += '=';
    std::string text;
    if (value.type == REG_SZ && TextForm(value, text)) {
        return line + Quote(text);
    }
    char buffer[32];
    if (value.type == REG_DWORD && value.data.size() == 4) {
        const uint32_t number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                                (static_cast<uint32_t>(value.data[3]) << 24);
        std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
        return line + buffer;
    }
    if (value.type == REG_BINARY) {
        line += "hex:";
    } else {
        std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
        line += buffer;
    }
    // Lines of at most 80 characters, continued with "\" as the registry editor writes them.
    std::string out;
    for (size_t i = 0; i < value.data.size(); ++i) {
        if (line.size() + 3 > 79) {
            out += line;
            out += "\\\n";
            line = "  ";
        }
        std::snprintf(buffer, sizeof buffer, i + 1 < value.data.size() ? "%02x," : "%02x", value.data[i]);
        line += buffer;
    }
    return out + line;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";

// True for a kept line that the reader continues into the next line: a hex value ending in "\".
bool ContinuesOnRead(std::string_view raw)
{
    const std::string_view trimmed = Trim(raw);
    std::string name;
    std::string_view data;
    return !trimmed.empty() && trimmed.back() == '\\' && trimmed.front() != ';' &&
           ParseNamePart(trimmed, name, data) && StartsWithNoCase(data, "hex");
}

std::string_view WithoutLeadingMarks(std::string_view text)
{
    for (;;) {
        if (text.starts_with(kUtf8Mark)) {
            text.remove_prefix(kUtf8Mark.size());
        } else if (text.starts_with(kUtf16LeMark)) {
            text.remove_prefix(kUtf16LeMark.size());
        } else {
            return text;
        }
    }
}

// The UTF-16 units of little-endian bytes; an odd last byte is left out.
std::u16string Utf16LeUnits(const uint8_t* bytes, size_t size)
{
    std::u16string units(size / 2, u'\0');
    for (size_t k = 0; k < units.size(); ++k) {
        units[k] = static_cast<char16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
    }
    return units;
}

std::string Utf16LeLossyToUtf8(std::string_view bytes)
{
    return Utf16ToUtf8(Utf16LeUnits(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

} // namespace

std::string FoldName(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const size_t start = i;
        char32_t cp = 0;
        if (DecodeUtf8(utf8, i, cp)) {
            AppendUtf8(out, FoldCodePoint(cp));
        } else {
            out += utf8[start];
        }
    }
    return out;
}

uint32_t NormaliseKeyPath(std::string_view path, std::string& normalised)
{
    if (!path.empty() && path.back() == '\\') {
        path.remove_suffix(1);
    }
    normalised.clear();
    if (path.empty()) {
        return ERROR_SUCCESS;
    }
    size_t start = 0;
    while (true) {
        const size_t sep = path.find('\\', start);
        const std::string_view name =
            path.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
        if (name.empty()) {
            return ERROR_BAD_PATHNAME;
        }
        if (Utf16Length(name) > kRegistryMaxKeyNameLength || HasControlCharacters(name)) {
            return ERROR_INVALID_PARAMETER;
        }
        if (sep == std::string_view::npos) {
            break;
        }
        start = sep + 1;
    }
    normalised.assign(path);
    return ERROR_SUCCESS;
}

uint32_t CheckValueName(std::string_view name)
{
    if (name.size() > kRegistryMaxValueNameLength * 3 || Utf16Length(name) > kRegistryMaxValueNameLength ||
        HasControlCharacters(name)) {
        return ERROR_INVALID_PARAMETER;
    }
    return ERROR_SUCCESS;
}

std::vector<uint8_t> Utf8ToUtf16Le(std::string_view text)
{
    std::vector<uint8_t> out;
    out.reserve(text.size() * 2);
    for (const char16_t unit : Utf8ToUtf16(text)) {
        out.push_back(static_cast<uint8_t>(unit & 0xFF));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return out;
}

bool Utf16LeToUtf8(std::span<const uint8_t> bytes, std::string& text)
{
    if (bytes.size() % 2 != 0) {
        return false;
    }
    text.clear();
    const std::u16string units = Utf16LeUnits(bytes.data(), bytes.size());
    for (size_t k = 0; k < units.size();) {
        char32_t cp = 0;
        if (!DecodeUtf16(units, k, cp)) {
            return false;
        }
        AppendUtf8(text, cp);
    }
    return true;
}

bool RegistryFile::Parse(std::string_view text, RegistryHive hive, RegistryFile& file)
{
    file = RegistryFile();
    std::string converted;
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
        static_cast<unsigned char>(text[1]) == 0xFE) {
        // A registry editor export (UTF-16LE); unpaired surrogates become U+FFFD.
        converted = Utf16LeLossyToUtf8(text.substr(2));
        text = converted;
    } else if (text.starts_with(kUtf8Mark)) {
        text.remove_prefix(kUtf8Mark.size());
    }
    // The first mark says how the text is written; marks after it (a file saved with its mark more
    // than once) are marks as well, never text of the first line.
    text = WithoutLeadingMarks(text);

    size_t position = 0;
    // The next line without its end (LF, CR LF or a lone CR, as old editors write); false at the end
    // of the text.
    const auto nextLine = [&](std::string_view& line) {
        if (position >= text.size()) {
            return false;
        }
        size_t end = text.find_first_of("\r\n", position);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        line = text.substr(position, end - position);
        position = end + 1;
        if (end < text.size() && text[end] == '\r' && position < text.size() && text[position] == '\n') {
            ++position;
        }
        return true;
    };

    // Lookups while reading, so that repeated sections and values merge in linear time.
    std::unordered_map<std::string, size_t> sectionIndex;
    std::vector<std::unordered_map<std::string, size_t>> valueIndex;
    size_t items = 0;
    int current = -1;
    std::string_view line;
    while (nextLine(line)) {
        // Blank lines are not kept: marks that begin the first line after them would lead the text
        // once it is written again, so they are marks here as well.
        if (items == 0) {
            line = WithoutLeadingMarks(line);
        }
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty()) {
            continue;
        }
        if (++items > kRegistryMaxFileItems) {
            return false;
        }
        if (trimmed.front() == '[') {
            Section section;
            bool foreign = false; // a key of another root, kept as it stands
            const size_t close = trimmed.rfind(']');
            std::string_view content;
            bool ok = close != std::string_view::npos && Trim(trimmed.substr(close + 1)).empty();
            if (ok) {
                content = trimmed.substr(1, close - 1);
                ok = !content.empty() && content.front() != '-';
            }
            // A name that is not UTF-8 names no key the program writes: a damaged header.
            ok = ok && IsWellFormedUtf8(content);
            if (ok) {
                const size_t sep = content.find('\\');
                const std::string_view first = content.substr(0, sep);
                if (IsRootOf(first, hive)) {
                    content = sep == std::string_view::npos ? std::string_view() : content.substr(sep + 1);
                } else if (IsRootName(first)) {
                    ok = false;
                    foreign = true;
                } else if (IsDamagedRootName(first)) {
                    ok = false;
                }
            }
            std::string path;
            if (ok && NormaliseKeyPath(content, path) != ERROR_SUCCESS) {
                ok = false;
            }
            if (ok) {
                std::string fold = FoldName(path);
                const auto same = sectionIndex.find(fold);
                if (same != sectionIndex.end()) {
                    current = static_cast<int>(same->second);
                    continue;
                }
                sectionIndex.emplace(fold, file.m_sections.size());
                section.path = std::move(path);
                section.fold = std::move(fold);
            } else {
                section.raw = true;
                section.header.assign(line);
                if (!foreign) {
                    file.NoteUnreadable(trimmed);
                }
            }
            file.m_sections.push_back(std::move(section));
            valueIndex.emplace_back();
            current = static_cast<int>(file.m_sections.size()) - 1;
            continue;
        }

        // One logical line: hex data may go on over lines that end with "\".
        std::string name;
        std::string_view data;
        const bool named = trimmed.front() != ';' && ParseNamePart(trimmed, name, data);
        std::string raw(line);
        std::string logical;
        if (named && StartsWithNoCase(data, "hex")) {
            logical.assign(trimmed);
            while (!logical.empty() && logical.back() == '\\') {
                // A blank line or a section header ends the value even after a stray "\". Blank lines
                // are not kept, so one that ends it goes with the line as its separator, unless a
                // section header follows (written after a blank line anyway): writing the file again
                // then gives the same text, instead of a line that now goes on into the next one.
                const size_t mark = position;
                std::string_view more;
                if (!nextLine(more)) {
                    position = mark;
                    break;
                }
                if (Trim(more).empty()) {
                    bool lineFollows = false;
                    while (nextLine(more)) {
                        if (!Trim(more).empty()) {
                            lineFollows = Trim(more).front() != '[';
                            break;
                        }
                    }
                    if (lineFollows) {
                        raw += '\n';
                    }
                    position = mark;
                    break;
                }
                if (Trim(more).front() == '[') {
                    position = mark;
                    break;
                }
                logical.pop_back();
                logical += Trim(more);
                raw += '\n';
                raw += more;
            }
        }

        if (current < 0) {
            if (trimmed.front() != ';' && trimmed != kHeader && trimmed != "REGEDIT4") {
                file.NoteUnreadable(trimmed);
            }
            file.m_preamble.push_back(std::move(raw));
            continue;
        }
        Section& section = file.m_sections[current];
        Entry entry;
        if (!section.raw && named) {
            if (!logical.empty()) {
                ParseNamePart(logical, name, data);
            }
            // A value cut off with the file is damage; it is left out of the file as read, so that it
            // is never written back whole, with a line end, as a value the user did not have (the
            // damaged copy kept before the rewrite holds it as it stood).
            const bool parsed = CheckValueName(name) == ERROR_SUCCESS && ParseData(data, entry.value);
            if (parsed && position > text.size() && IsCutShort(data)) {
                file.NoteUnreadable(trimmed);
                continue;
            }
            if (parsed) {
                entry.isValue = true;
                entry.fold = FoldName(name);
                entry.name = std::move(name);
                // Read with U+FFFD for what is not UTF-8, but written back byte for byte until set.
                if (!IsWellFormedUtf8(logical.empty() ? trimmed : std::string_view(logical))) {
                    entry.raw = raw;
                }
            }
        }
        if (entry.isValue) {
            auto& index = valueIndex[current];
            const auto same = index.find(entry.fold);
            if (same != index.end()) {
                Entry& first = section.entries[same->second];
                first.value = std::move(entry.value);
                first.raw = std::move(entry.raw);
                continue;
            }
            index.emplace(entry.fold, section.entries.size());
        } else {
            if (!section.raw && trimmed.front() != ';') {
                file.NoteUnreadable(trimmed);
            }
            entry.raw = std::move(raw);
        }
        section.entries.push_back(std::move(entry));
    }
    return true;
}

void RegistryFile::NoteUnreadable(std::string_view line)
{
    if (!m_hasUnreadable) {
        m_hasUnreadable = true;
        m_firstUnreadable.assign(line);
    }
}

std::string RegistryFile::Serialise(RegistryHive hive) const
{
    std::string out;
    if (m_preamble.empty()) {
        out += kHeader;
        out += '\n';
    }
    for (const std::string& line : m_preamble) {
        out += line;
        out += '\n';
    }
    for (const Section& section : m_sections) {
        out += '\n';
        if (section.raw) {
            out += section.header;
        } else {
            out += '[';
            out += RootName(hive);
            if (!section.path.empty()) {
                out += '\\';
                out += section.path;
            }
            out += ']';
        }
        out += '\n';
        for (size_t i = 0; i < section.entries.size(); ++i) {
            const Entry& entry = section.entries[i];
            out += entry.isValue && entry.raw.empty() ? FormatValueLine(entry.name, entry.value) : entry.raw;
            // A blank line keeps a kept line that ends in "\" from taking in the entry after it (one
            // from a repeated key, or a value set since) when the file is read again.
            if (!entry.raw.empty() && i + 1 < section.entries.size() && ContinuesOnRead(entry.raw)) {
                out += '\n';
            }
            out += '\n';
        }
    }
    return out;
}

RegistryFile::Section* RegistryFile::FindSection(std::string_view foldedPath)
{
    const auto it = std::find_if(m_sections.begin(), m_sections.end(),
                                 [&](const Section& s) { return !s.raw && s.fold == foldedPath; });
    return it == m_sections.end() ? nullptr : &*it;
}

const RegistryFile::Section* RegistryFile::FindSection(std::string_view foldedPath) const
{
    return const_cast<RegistryFile*>(this)->FindSection(foldedPath);
}

bool RegistryFile::KeyExists(std::string_view foldedPath) const
{
    if (foldedPath.empty()) {
        return true;
    }
    return std::any_of(m_sections.begin(), m_sections.end(), [&](const Section& s) {
        return !s.raw && s.fold.size() >= foldedPath.size() &&
               s.fold.compare(0, foldedPath.size(), foldedPath) == 0 &&
               (s.fold.size() == foldedPath.size() || s.fold[foldedPath.size()] == '\\');
    });
}

const RegistryValue* RegistryFile::FindValue(std::string_view foldedPath, std::string_view foldedName) const
{
    const Section* section = FindSection(foldedPath);
    if (!section) {
        return nullptr;
    }
    for (const Entry& entry : section->entries) {
        if (entry.isValue && entry.fold == foldedName) {
            return &entry.value;
        }
    }
    return nullptr;
}

void RegistryFile::CollectSubKeyNames(std::string_view foldedPath, std::vector<std::string>& names) const
{
    std::unordered_set<std::string> seen;
    for (const std::string& name : names) {
        seen.insert(FoldName(name));
    }
    const std::string prefix = foldedPath.empty() ? std::string() : std::string(foldedPath) + '\\';
    for (const Section& s : m_sections) {
        if (s.raw || s.fold.size() <= prefix.size() || s.fold.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string_view rest = std::string_view(s.path).substr(prefix.size());
        std::string name(rest.substr(0, rest.find('\\')));
        if (seen.insert(FoldName(name)).second) {
            names.push_back(std::move(name));
        }
    }
}

void RegistryFile::CollectValueNames(std::string_view foldedPath, std::vector<std::string>& names) const
{
    const Section* section = FindSection(foldedPath);
    if (!section) {
        return;
    }
    std::unordered_set<std::string> seen;
    for (const std::string& name : names) {
        seen.insert(FoldName(name));
    }
    for (const Entry& entry : section->entries) {
        if (entry.isValue && seen.insert(entry.fold).second) {
            names.push_back(entry.name);
        }
    }
}

bool RegistryFile::AddKey(std::string_view path)
{
    const std::string fold = FoldName(path);
    if (KeyExists(fold)) {
        return false;
    }
    Section section;
    section.path.assign(path);
    section.fold = fold;
    m_sections.push_back(std::move(section));
    return true;
}

bool RegistryFile::SetValue(std::string_view path, std::string_view name, const RegistryValue& value)
{
    const std::string pathFold = FoldName(path);
    Section* section = FindSection(pathFold);
    if (!section) {
        Section added;
        added.path.assign(path);
        added.fold = pathFold;
        m_sections.push_back(std::move(added));
        section = &m_sections.back();
    }
    const std::string fold = FoldName(name);
    for (Entry& entry : section->entries) {
        if (entry.isValue && entry.fold == fold) {
            if (entry.value.type == value.type && entry.value.data == value.data) {
                return false;
            }
            entry.value = value;
            entry.raw.clear();
            return true;
        }
    }
    Entry entry;
    entry.isValue = true;
    entry.name.assign(name);
    entry.fold = fold;
    entry.value = value;
    section->entries.push_back(std::move(entry));
    return true;
}

bool RegistryFile::DeleteValue(std::string_view foldedPath, std::string_view foldedName)
{
    Section* section = FindSection(foldedPath);
    if (!section) {
        return false;
    }
    const auto it = std::find_if(section->entries.begin(), section->entries.end(),
                                 [&](const Entry& e) { return e.isValue && e.fold == foldedName; });
    if (it == section->entries.end()) {
        return false;
    }
    section->entries.erase(it);
    return true;
}

} // namespace platform
