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
    for (size_t i = 1; i < size; i += 8) {
        state->Answer(std::string(reinterpret_cast<const char*>(data + i), std::min<size_t>(8, size - i)));
    }
    TWTools::CHidComm hid(std::make_unique<FakeHidDevice>(state), u"/dev/hidraw0", FakeHidTiming(state));
    CByteBuffer out;
    const uint32_t result = hid.Read(1u + data[0], out, 200, nullptr);
    // Nothing beyond what the reports carried (an idle device answers zeros, which a begun message
    // takes too); a whole message ends with its line feed.
    uint32_t polls = 0;
    {
        std::lock_guard guard(state->lock);
        polls = state->polls;
    }
    if (out.GetLength() > 8u * polls) {
        std::abort();
    }
    if (result == 0 && (out.IsEmpty() || out.GetData()[out.GetLength() - 1] != '\n')) {
        std::abort();
    }
    return 0;
}
