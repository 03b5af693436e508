#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

// The folder of the test fixtures (tests/data), which CTest names in VELMORA_TEST_DATA. A test program
// started by hand without it fails each test that needs a fixture with a message naming the variable.
inline std::filesystem::path TestDataFolder()
{
    const char* folder = std::getenv("VELMORA_TEST_DATA");
    if (!folder || !*folder) {
        throw std::runtime_error(
            "VELMORA_TEST_DATA is not set: run the tests through ctest, or set it to the "
            "tests/data folder of the source tree");
    }
    return folder;
}
