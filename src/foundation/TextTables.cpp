#include "foundation/TextTables.h"

#include <atomic>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>

namespace {

// The English rows of both tables by id and by text, made again when the installed sources change.
struct EnglishRows
{
    const StringTableEntry* messageSource = nullptr;
    const StringTableEntry* systemSource = nullptr;
    std::unordered_map<uint32_t, const char16_t*> textById;
    // Each English text with the ids that hold it, message rows first, each table in its order.
    std::unordered_map<std::u16string_view, std::vector<uint32_t>> idsByText;
};

std::mutex& EnglishRowsLock()
{
    static std::mutex lock;
    return lock;
}

void AddRows(EnglishRows& rows, std::span<const StringTableEntry> entries)
{
    for (const StringTableEntry& e : entries) {
        const char16_t* text = e.text.GetBuffer();
        if (!text) {
            continue;
        }
        if (rows.textById.emplace(e.id, text).second && *text) {
            rows.idsByText[std::u16string_view(text)].push_back(e.id);
        }
    }
}

// Returns the rows of the sources installed now; call with the lock held.
const EnglishRows& CurrentEnglishRows()
{
    static EnglishRows rows;
    const std::span<const StringTableEntry> messages = GetBuiltInEnglishMessageStrings();
    const std::span<const StringTableEntry> system = GetBuiltInEnglishSystemStrings();
    if (rows.messageSource != messages.data() || rows.systemSource != system.data() ||
        rows.textById.empty()) {
        rows = EnglishRows{};
        rows.messageSource = messages.data();
        rows.systemSource = system.data();
        AddRows(rows, messages);
        AddRows(rows, system);
    }
    return rows;
}

const char16_t* EnglishRowOf(uint32_t id)
{
    std::lock_guard lock(EnglishRowsLock());
    const EnglishRows& rows = CurrentEnglishRows();
    const auto found = rows.textById.find(id);
    return found == rows.textById.end() ? nullptr : found->second;
}

// The message rows that name a font face: a table's own face stands for its row alone, it is no
// translation of another row of the same English name.
bool IsFontFaceRow(uint32_t id)
{
    return (id >= 906 && id <= 909) || id == 920;
}

// A unit or other symbol ("°C", "%"): no two letters in a row. A table's own symbol stands for its row,
// whatever another row holds.
bool IsSymbol(std::u16string_view english)
{
    const auto isLetter = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    for (size_t i = 1; i < english.size(); ++i) {
        if (isLetter(english[i - 1]) && isLetter(english[i])) {
            return false;
        }
    }
    return true;
}

// The names of sensor types, long and short. The pH sensor is a "Sonde pH" in French: a name no
// quantity or unit of the same English text ("pH") takes.
bool IsSensorTypeRow(uint32_t id)
{
    return (id >= 10207 && id <= 10298) || (id >= 10616 && id <= 10619);
}

bool IsSystemTextId(uint32_t id)
{
    return id >= kFirstSystemTextId;
}

bool IsEnglishTableSelected(uint32_t id)
{
    return IsSystemTextId(id) ? IsEnglishSystemTableSelected() : IsEnglishMessageTableSelected();
}

// The selected table's text without the leading tab its English row lacks; null when empty or missing.
const char16_t* SelectedText(uint32_t id, const char16_t* english)
{
    const char16_t* text = IsSystemTextId(id) ? GetSystemString(id) : GetMessageStringBuffer(id);
    if (text[0] == u'\t' && (!english || english[0] != u'\t')) {
        ++text;
    }
    return *text ? text : nullptr;
}

// A text that is its English row wrapped in double quotes the English row does not have.
bool IsEnglishInQuotes(std::u16string_view text, std::u16string_view english)
{
    if (english.empty() || english.front() == u'"' || !text.starts_with(u'"')) {
        return false;
    }
    while (text.size() >= 2 && text.front() == u'"' && text.back() == u'"') {
        text.remove_prefix(1);
        text.remove_suffix(1);
    }
    return text == english;
}

// The selected text of the first row of the given table kind holding the English text that its language
// translates; null when there is none. The names of sensor types lend theirs only where asked.
const char16_t* TranslatedRowOf(std::u16string_view english, bool systemRows, bool fromSensorTypes)
{
    if (systemRows ? IsEnglishSystemTableSelected() : IsEnglishMessageTableSelected()) {
        return nullptr;
    }
    std::vector<uint32_t> ids;
    {
        std::lock_guard lock(EnglishRowsLock());
        const EnglishRows& rows = CurrentEnglishRows();
        const auto found = rows.idsByText.find(english);
        if (found == rows.idsByText.end()) {
            return nullptr;
        }
        ids = found->second;
    }
    for (const uint32_t id : ids) {
        if (IsSystemTextId(id) != systemRows || (!fromSensorTypes && IsSensorTypeRow(id))) {
            continue;
        }
        const char16_t* text = SelectedText(id, english.data());
        if (text && std::u16string_view(text) != english && !IsEnglishInQuotes(text, english) &&
            !IsFontFaceRow(id)) {
            return text;
        }
    }
    return nullptr;
}

std::atomic<KeptEnglishRowForm> g_keptEnglishRowForm{nullptr};

// The English row as shown where the selected table has no other text for it.
const char16_t* ShownEnglishRow(uint32_t id, const char16_t* english)
{
    const KeptEnglishRowForm form = g_keptEnglishRowForm.load();
    return form && !IsEnglishTableSelected(id) ? form(id, english) : english;
}

} // namespace

void SetKeptEnglishRowForm(KeptEnglishRowForm form)
{
    g_keptEnglishRowForm.store(form);
}

const char16_t* GetTableTextBuffer(uint32_t id)
{
    static constexpr char16_t kEmpty[] = u"";
    const char16_t* english = EnglishRowOf(id);
    const char16_t* text = SelectedText(id, english);
    if (!text) {
        return english ? ShownEnglishRow(id, english) : kEmpty;
    }
    if (english && IsEnglishInQuotes(text, english)) {
        return ShownEnglishRow(id, english);
    }
    if (english && std::u16string_view(text) == english && !IsEnglishTableSelected(id)) {
        if (!IsFontFaceRow(id) && !IsSymbol(english)) {
            for (const bool systemRows : {IsSystemTextId(id), !IsSystemTextId(id)}) {
                if (const char16_t* translated = TranslatedRowOf(english, systemRows, IsSensorTypeRow(id))) {
                    return translated;
                }
            }
        }
        return ShownEnglishRow(id, english);
    }
    return text;
}

CWideString GetTableText(uint32_t id)
{
    return CWideString(GetTableTextBuffer(id));
}

CWideString TranslateEnglishText(std::u16string_view english)
{
    for (const bool systemRows : {false, true}) {
        if (const char16_t* translated = TranslatedRowOf(english, systemRows, false)) {
            return CWideString(translated);
        }
    }
    return CWideString(english);
}
