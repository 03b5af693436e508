// The main of every test program. Each run gets folders of its own for settings, state and data, so no
// test reads or writes the user's own; tests that need a particular folder set it themselves. Child
// processes that tests start from the same program (death tests, fresh-process tests) share the parent's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class IsolatedFolders
{
public:
    IsolatedFolders()
    {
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
    ~IsolatedFolders()
    {
        std::error_code ignored;
        if (!m_root.empty()) {
            std::filesystem::remove_all(m_root, ignored);
        }
    }

private:
    std::filesystem::path m_root;
};

} // namespace

int main(int argc, char** argv)
{
    const IsolatedFolders folders;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
