/*
 * Keeps one StringTable for the process, filled first from the built-in source and then, if
 * present, from an override file. Selection replaces the contents while lookups read them, so it
 * belongs before other threads start to look up texts. A lookup that finds the table unloaded
 * selects index 0 by itself. The dump writes to the same path that the next selection reads as its
 * override.
 */
#include "foundation/MessageStringTable.h"

#include "foundation/TextTableHost.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<BuiltInStringTableSource> g_messageSource{nullptr};
std::atomic<bool> g_messageFirstLookup{true};
std::atomic<bool> g_messageEnglish{true};
// The language index of the last selection: its dump is marked with it, and an override file marked with
// another language is not applied.
std::atomic<int> g_messageLanguage{0};

// Made on first use, so that a lookup from any static initialiser finds them.
StringTable& MessageTable()
{
    static StringTable MessageStringTable;
    return MessageStringTable;
}

// Guards selection and the first-lookup fallback; lookups take no lock.
std::recursive_mutex& MessageSelectLock()
{
    // Recursive because the first lookup holds it while calling SelectMessageStringTable, which
    // takes it again; a plain mutex would deadlock there.
    static std::recursive_mutex lock;
    return lock;
}

std::filesystem::path MessageOverridePath()
{
    // An empty folder stays an empty path. Joining it with the file name would give a relative
    // path and pick up a file from the current directory.
    const std::filesystem::path folder = GetTextTableFolder();
    return folder.empty() ? folder : folder / kMessageStringTableFileName;
}

} // namespace

void SetBuiltInMessageStringTables(BuiltInStringTableSource source)
{
    g_messageSource.store(source);
}

uint32_t SelectMessageStringTable(int languageIndex)
{
    try {
        std::lock_guard lock(MessageSelectLock());
        uint32_t result = StringTable::kFail;
        const BuiltInStringTableSource source = g_messageSource.load();
        const std::span<const StringTableEntry> entries =
            source ? source(languageIndex) : std::span<const StringTableEntry>();
        if (!entries.empty()) {
            result = MessageTable().SetEntries(entries);
            // Compares the addresses of the arrays, not their texts: a source that hands out its
            // English array for another language also sets the flag.
            g_messageEnglish.store(entries.data() == source(0).data());
        }
        g_messageLanguage.store(languageIndex);
        const std::filesystem::path path = MessageOverridePath();
        std::error_code error;
        if (!path.empty() && std::filesystem::exists(path, error)) {
            // From here the override's result replaces that of the built-in texts, so a failed
            // file is returned as a failure although built-in texts were set.
            result = MessageTable().LoadFromFile(path, GetLanguageName(languageIndex));
            if (result & 0x80000000u) {
                ShowTextTableMessage(u"Failed to override Velmora 5 string table from file.",
                                     u"String Table Error", true);
            }
        }
        return result;
    } catch (...) {
        return kMessageStringTableUnexpected;
    }
}

const char16_t* GetMessageStringBuffer(uint32_t id)
{
    // The acquire pairs with the release store below, so a thread that reads false also sees the
    // filled table. The second test, under the lock, keeps a waiting thread from selecting again.
    if (g_messageFirstLookup.load(std::memory_order_acquire)) {
        std::lock_guard lock(MessageSelectLock());
        if (g_messageFirstLookup.load(std::memory_order_relaxed)) {
            // Keeps the language of an earlier explicit selection, which English would otherwise
            // overwrite.
            if (!MessageTable().IsLoaded()) {
                SelectMessageStringTable(0);
            }
            g_messageFirstLookup.store(false, std::memory_order_release);
        }
    }
    return MessageTable().GetString(id);
}

CWideString GetMessageString(uint32_t id)
{
    return CWideString(GetMessageStringBuffer(id));
}

bool DumpMessageStringTable()
{
    const std::filesystem::path path = MessageOverridePath();
    std::error_code error;
    if (!path.empty() && std::filesystem::exists(path, error) &&
        !AskTextTableQuestion(u"Dumping string table - file already exists.  Overwrite?", CWideString())) {
        return false;
    }
    const bool written = MessageTable().DumpToFile(path, GetLanguageName(g_messageLanguage.load()));
    if (!written) {
        ShowTextTableMessage(u"Failed to dump string table", CWideString(), true);
    }
    return written;
}

const StringTable& GetMessageStringTable()
{
    return MessageTable();
}

std::span<const StringTableEntry> GetBuiltInEnglishMessageStrings()
{
    const BuiltInStringTableSource source = g_messageSource.load();
    return source ? source(0) : std::span<const StringTableEntry>();
}

bool IsEnglishMessageTableSelected()
{
    return g_messageEnglish.load();
}
