#include "foundation/MessageStringTable.h"

#include "foundation/TextTableHost.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<BuiltInStringTableSource> g_source{nullptr};
std::atomic<bool> g_firstLookup{true};

// Made on first use, so that a lookup from any static initialiser finds them.
StringTable& Table()
{
    static StringTable MessageStringTable;
    return MessageStringTable;
}

// Guards selection and the first-lookup fallback; lookups take no lock.
std::recursive_mutex& SelectLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::filesystem::path OverridePath()
{
    const std::filesystem::path folder = GetTextTableFolder();
    return folder.empty() ? folder : folder / kMessageStringTableFileName;
}

} // namespace

void SetBuiltInMessageStringTables(BuiltInStringTableSource source)
{
    g_source.store(source);
}

uint32_t SelectMessageStringTable(int languageIndex)
{
    try {
        std::lock_guard lock(SelectLock());
        uint32_t result = StringTable::kFail;
        const BuiltInStringTableSource source = g_source.load();
        const std::span<const StringTableEntry> entries =
            source ? source(languageIndex) : std::span<const StringTableEntry>();
        if (!entries.empty()) {
            result = Table().SetEntries(entries);
        }
        const std::filesystem::path path = OverridePath();
        std::error_code error;
        if (!path.empty() && std::filesystem::exists(path, error)) {
            result = Table().LoadFromFile(path);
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
    if (g_firstLookup.load(std::memory_order_acquire)) {
        std::lock_guard lock(SelectLock());
        if (g_firstLookup.load(std::memory_order_relaxed)) {
            if (!Table().IsLoaded()) {
                SelectMessageStringTable(0);
            }
            g_firstLookup.store(false, std::memory_order_release);
        }
    }
    return Table().GetString(id);
}

CWideString GetMessageString(uint32_t id)
{
    return CWideString(GetMessageStringBuffer(id));
}

bool DumpMessageStringTable()
{
    const std::filesystem::path path = OverridePath();
    std::error_code error;
    if (!path.empty() && std::filesystem::exists(path, error) &&
        !AskTextTableQuestion(u"Dumping string table - file already exists.  Overwrite?", CWideString())) {
        return false;
    }
    const bool written = Table().DumpToFile(path);
    if (!written) {
        ShowTextTableMessage(u"Failed to dump string table", CWideString(), true);
    }
    return written;
}

const StringTable& GetMessageStringTable()
{
    return Table();
}
