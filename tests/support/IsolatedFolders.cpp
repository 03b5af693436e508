/*
 * Points the settings variables at a fresh temporary folder tree and deletes that tree at the end.
 */
#include "support/IsolatedFolders.h"

#include <cstdlib>
#include <string>

IsolatedFolders::IsolatedFolders()
{
    // A child process inherits the variable and stops here, so its m_root stays empty and its
    // destructor leaves the parent's folders alone.
    if (std::getenv("VELMORA_TEST_HOME")) {
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        return;
    }
    m_root = pattern;
    setenv("VELMORA_TEST_HOME", m_root.c_str(), 1);
    for (const char* name : {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const std::filesystem::path folder = m_root / name;
        std::filesystem::create_directories(folder);
        setenv(name, folder.c_str(), 1);
    }
}

IsolatedFolders::~IsolatedFolders()
{
    // With an error code, remove_all reports failure without throwing out of the destructor.
    std::error_code ignored;
    if (!m_root.empty()) {
        std::filesystem::remove_all(m_root, ignored);
    }
}
