// Feeds arbitrary bytes as an SDI-12 set-up file; what loads is written again and loads the same.

#include "FuzzFiles.h"
#include "device/CSdi12ConfigFile.h"

#include <cstdint>
#include <cstdlib>

// Puts the input in a file and loads it into a CSdi12ConfigFile. A refused load must still answer
// with address '0', and the run ends there. An accepted one has to pass WriteFile and a second
// Load, after which the address, the pair count and each pair of both objects are compared.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path input = WriteFuzzFile("sdi12.cfg", data, size);
    CSdi12ConfigFile file;
    if (file.Load(CWideString::FromUtf8(input.string())) != 0) {
        char16_t address = 0;
        // A failed load leaves the default address.
        if (file.GetAddress(address) != 0 || address != u'0') {
            std::abort();
        }
        return 0;
    }
    const std::filesystem::path output = input.parent_path() / "sdi12-again.cfg";
    if (file.WriteFile(CWideString::FromUtf8(output.string())) != 0) {
        std::abort();
    }
    CSdi12ConfigFile again;
    if (again.Load(CWideString::FromUtf8(output.string())) != 0) {
        std::abort();
    }
    char16_t a = 0;
    char16_t b = 0;
    uint16_t countA = 0;
    uint16_t countB = 0;
    file.GetAddress(a);
    again.GetAddress(b);
    file.GetPairCount(countA);
    again.GetPairCount(countB);
    if (a != b || countA != countB) {
        std::abort();
    }
    // The counts were found equal above, so countA bounds both objects, and GetPair has to succeed
    // for each index below it.
    for (uint16_t i = 0; i < countA; ++i) {
        uint32_t pairA = 0;
        uint32_t pairB = 0;
        if (file.GetPair(i, pairA) != 0 || again.GetPair(i, pairB) != 0 || pairA != pairB) {
            std::abort();
        }
    }
    return 0;
}
