// Feeds arbitrary text as a description file of the test instrument: it parses or gives an error.

#include "Description.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    velsim::InstrumentDescription description;
    std::string error;
    velsim::ParseDescription(std::string(reinterpret_cast<const char*>(data), size), description, error);
    return 0;
}
