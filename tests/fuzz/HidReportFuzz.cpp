// Feeds arbitrary bytes as the 8-byte feature reports a USB-HID cable answers and reads them with the
// USB-HID transport. The first byte is the count asked for.

#include "support/FakeHidDevice.h"
#include "transport/CHidComm.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    auto state = std::make_shared<FakeHidState>();
    size_t offered = 0;
    for (size_t i = 1; i < size; i += 8) {
        state->Answer(std::string(reinterpret_cast<const char*>(data + i), std::min<size_t>(8, size - i)));
        offered += 8;
    }
    TWTools::CHidComm hid(std::make_unique<FakeHidDevice>(state), u"/dev/hidraw0", FakeHidTiming(state));
    CByteBuffer out;
    const uint32_t result = hid.Read(1u + data[0], out, 200, nullptr);
    // Nothing beyond what the reports carried; a whole message ends with its line feed.
    if (out.GetLength() > offered) {
        std::abort();
    }
    if (result == 0 && (out.IsEmpty() || out.GetData()[out.GetLength() - 1] != '\n')) {
        std::abort();
    }
    return 0;
}
