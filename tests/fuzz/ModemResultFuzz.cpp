// Feeds arbitrary bytes as what a modem answers: every line is taken off and read as a result.

#include "platform/ModemResultLines.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string pending(reinterpret_cast<const char*>(data), size);
    std::string line;
    size_t before = pending.size();
    while (platform::TakeModemResultLine(pending, line)) {
        // A line is never empty, holds no line end and always shortens what is left.
        if (line.empty() || line.find_first_of("\r\n") != std::string::npos || pending.size() >= before) {
            std::abort();
        }
        before = pending.size();
        const platform::ModemResult result = platform::ClassifyModemResult(line);
        if (result.kind != platform::ModemResult::Kind::Connect && result.rate != 0) {
            std::abort();
        }
    }
    // What is left is a line still without its end.
    if (pending.find_first_of("\r\n") != std::string::npos) {
        std::abort();
    }
    return 0;
}
