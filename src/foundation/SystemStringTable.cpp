/*
 * Fills one process-wide string table in two layers: the array the installed source returns for a
 * language, then the override file from the text folder. The explicit selection and the first
 * lookup share one selecting function and one lock. The source must be installed before the first
 * lookup, because the English fallback is tried once and then marked done, even when there was
 * nothing to load. A dump writes the table's current texts under the last selected language index.
 */
#include "foundation/SystemStringTable.h"

#include "foundation/TextTableHost.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<BuiltInStringTableSource> g_systemSource{nullptr};
std::atomic<bool> g_systemFirstLookup{true};
std::atomic<bool> g_systemEnglish{true};
// The language index of the last selection: its dump is marked with it, and an override file marked with
// another language is not applied.
std::atomic<int> g_systemLanguage{0};

// Made on first use, so that a lookup from any static initialiser finds them.
StringTable& SystemTable()
{
    static StringTable g_SystemStringTable;
    return g_SystemStringTable;
}

// Guards selection and the first-lookup fallback; lookups take no lock.
std::recursive_mutex& SystemSelectLock()
{
    static std::recursive_mutex lock;
    return lock;
}

uint32_t SelectSystemTable(int languageIndex)
{
    // Recursive because GetSystemString already holds this lock when it calls here for the
    // fallback; a plain mutex would deadlock.
    std::lock_guard lock(SystemSelectLock());
    uint32_t result = StringTable::kFail;
    const BuiltInStringTableSource source = g_systemSource.load();
    const std::span<const StringTableEntry> entries =
        source ? source(languageIndex) : std::span<const StringTableEntry>();
    if (!entries.empty()) {
        result = SystemTable().SetEntries(entries);
        // Compares array addresses, not texts: a source that hands out its index 0 array for
        // another language counts as English too.
        g_systemEnglish.store(entries.data() == source(0).data());
    }
    g_systemLanguage.store(languageIndex);

    const std::filesystem::path folder = GetTextTableFolder();
    if (folder.empty()) {
        return result;
    }
    const std::filesystem::path path = folder / kSystemStringTableFileName;
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        // Replaces the built-in step's result, so a file that loads turns an earlier kFail into
        // success.
        result = SystemTable().LoadFromFile(path, GetLanguageName(languageIndex));
        if (result & 0x80000000u) {
            ShowTextTableMessage(
                CWideString(u"Failed to override system string table from file:\n%s", PathToWideString(path)),
                u"System String Table Error", true);
        }
    }
    return result;
}

} // namespace

void SetBuiltInSystemStringTables(BuiltInStringTableSource source)
{
    g_systemSource.store(source);
}

uint32_t LoadSystemStringOverride(int languageIndex)
{
    return SelectSystemTable(languageIndex);
}

const char16_t* GetSystemString(uint32_t id)
{
    // Checked again under the lock, so that one thread loads while the others wait. The acquire
    // pairs with the release store below: whoever reads false also sees the filled table.
    if (g_systemFirstLookup.load(std::memory_order_acquire)) {
        std::lock_guard lock(SystemSelectLock());
        if (g_systemFirstLookup.load(std::memory_order_relaxed)) {
            // A language selected before the first lookup stays; English does not replace it.
            if (!SystemTable().IsLoaded()) {
                SelectSystemTable(0);
            }
            g_systemFirstLookup.store(false, std::memory_order_release);
        }
    }
    return SystemTable().GetString(id);
}

bool DumpSystemStringTable(const std::filesystem::path& path)
{
    const std::filesystem::path target =
        path.empty() ? [] {
            const std::filesystem::path folder = GetTextTableFolder();
            return folder.empty() ? folder : folder / kSystemStringTableFileName;
        }()
                     : path;
    std::error_code error;
    // An empty target skips the question and goes straight to DumpToFile. A refusal returns false
    // without the failure message.
    if (!target.empty() && std::filesystem::exists(target, error) &&
        !AskTextTableQuestion(u"Dumping system string table - file already exists.  Overwrite?",
                              u"System String Table")) {
        return false;
    }
    const bool written = SystemTable().DumpToFile(target, GetLanguageName(g_systemLanguage.load()));
    if (!written) {
        ShowTextTableMessage(u"Failed to dump system string table", u"System String Table", true);
    }
    return written;
}

const StringTable& GetSystemStringTable()
{
    return SystemTable();
}

std::span<const StringTableEntry> GetBuiltInEnglishSystemStrings()
{
    const BuiltInStringTableSource source = g_systemSource.load();
    return source ? source(0) : std::span<const StringTableEntry>();
}

bool IsEnglishSystemTableSelected()
{
    return g_systemEnglish.load();
}
