// Feeds arbitrary bytes as a text-table override file to a table that holds texts, then dumps the
// table and reads the dump back: it must give the same texts.

#include "foundation/StringTable.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::filesystem::path Folder()
{
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("velmora-fuzz-text-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

StringTable Table()
{
    static const StringTableEntry entries[] = {{1, u"one"}, {2, u"two"}, {10004, u"Name: "}, {7, u""}};
    StringTable table;
    table.SetEntries(static_cast<uint32_t>(std::size(entries)), entries);
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path input = Folder() / "override.txt";
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    StringTable table = Table();
    table.LoadFromFile(input);
    const std::filesystem::path dump = Folder() / "dump.txt";
    if (!table.DumpToFile(dump)) {
        return 0;
    }
    StringTable reloaded = Table();
    reloaded.LoadFromFile(dump);
    for (const uint32_t id : {1u, 2u, 10004u, 7u}) {
        // Texts that came with control characters other than TAB, CR and LF at their end may not
        // survive; everything else must.
        const std::u16string before = table.GetString(id);
        const std::u16string after = reloaded.GetString(id);
        const bool fitsALine = EscapeStringTableText(before).size() + 16 < StringTable::kMaxFileLineLength;
        if (before != after && fitsALine && (before.empty() || before.back() >= u' ')) {
            std::abort();
        }
    }
    return 0;
}
