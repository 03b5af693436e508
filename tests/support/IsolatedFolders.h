#pragma once
// Settings, state and data folders of a test program's own, so no test reads or writes the user's;
// tests that need a particular folder set it themselves. Child processes that tests start from the same
// program (death tests, fresh-process tests) share the parent's.

#include <filesystem>

class IsolatedFolders
{
public:
    IsolatedFolders();
    ~IsolatedFolders();
    IsolatedFolders(const IsolatedFolders&) = delete;
    IsolatedFolders& operator=(const IsolatedFolders&) = delete;

private:
    std::filesystem::path m_root;
};
