// Feeds arbitrary bytes to the archive readers. The first byte picks the root: one of the registered
// classes in registration order, or (one past them) the connection list read as the older
// "Connections.dat". Whatever loads must store, and what it stores must load again.

#include "sitedb/ArchiveFile.h"
#include "sitedb/ClassRegistry.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void PrepareFolders()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velmora-fuzz-archive-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "state");
    // Sealed passwords and the error log stay in the fuzz folder, not the user's.
    setenv("VELMORA_CONFIG_DIR", (folder / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = (PrepareFolders(), true);
    (void)prepared;
    if (size == 0) {
        return 0;
    }
    const auto classes = GetRegisteredClasses();
    const std::size_t choice = data[0] % (classes.size() + 1);
    const bool olderConnections = choice == classes.size();
    const CRuntimeClass& rootClass =
        olderConnections ? *FindRuntimeClass("CConnectionHeader") : classes[choice];
    const std::u16string fileName = olderConnections ? u"Connections.dat" : u"fuzz.dat";

    const std::unique_ptr<CObject> root = rootClass.create();
    if (LoadObjectFromBytes({data + 1, size - 1}, fileName, *root) != kArchiveFileOk) {
        return 0;
    }
    std::vector<uint8_t> stored;
    if (StoreObjectToBytes(*root, stored) != kArchiveFileOk) {
        std::abort();
    }
    const std::unique_ptr<CObject> again = rootClass.create();
    if (LoadObjectFromBytes(stored, u"fuzz.dat", *again) != kArchiveFileOk) {
        std::abort();
    }
    return 0;
}
