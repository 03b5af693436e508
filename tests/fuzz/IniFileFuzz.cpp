// Feeds arbitrary bytes as "DeviceParams.ini"; what loads is saved again and loads the same.

#include "FuzzFiles.h"
#include "sitedb/CGenIniFileReader.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr uint32_t kBufferSize = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path input = WriteFuzzFile("DeviceParams.ini", data, size);
    CGenIniFileReader reader(kBufferSize);
    if (reader.LoadFile(CWideString::FromUtf8(input.string())) != 0) {
        return 0;
    }
    const std::filesystem::path output = input.parent_path() / "DeviceParams-again.ini";
    if (reader.SaveFile(CWideString::FromUtf8(output.string())) != 0) {
        return 0;
    }
    // A line longer than the reader's block is read as more than one: only shorter ones must come back.
    {
        std::ifstream saved(output, std::ios::binary);
        for (std::string line; std::getline(saved, line);) {
            if (line.size() + 1 >= kBufferSize) {
                return 0;
            }
        }
    }
    CGenIniFileReader again(kBufferSize);
    if (again.LoadFile(CWideString::FromUtf8(output.string())) != 0) {
        std::abort();
    }
    const std::filesystem::path third = input.parent_path() / "DeviceParams-third.ini";
    if (again.SaveFile(CWideString::FromUtf8(third.string())) != 0) {
        std::abort();
    }
    // Saving what was loaded from a save gives the same file.
    std::ifstream first(output, std::ios::binary);
    std::ifstream second(third, std::ios::binary);
    const std::string a{std::istreambuf_iterator<char>(first), {}};
    const std::string b{std::istreambuf_iterator<char>(second), {}};
    if (a != b) {
        std::abort();
    }
    return 0;
}
