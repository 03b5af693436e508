#pragma once
// A HID device spoken to only through feature reports (hidapi on the hidraw backend). Byte 0 of every
// report buffer is the report id, as hidapi and the Windows HID calls both have it. Calls return 0 or
// an errno value. One device object is used by one thread at a time; destroying it closes the device.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class IHidFeatureDevice
{
public:
    virtual ~IHidFeatureDevice() = default;

    // Sends n bytes, the report id first.
    virtual int SetFeature(const uint8_t* report, size_t n) = 0;
    // Fetches the report whose id the caller put in report[0]; the device's n bytes replace the buffer.
    virtual int GetFeature(uint8_t* report, size_t n) = 0;
};

struct HidDeviceInfo
{
    std::string path; // "/dev/hidrawN"
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string product;
    std::string serialNumber;
};

// The HID devices present; 0 for an id matches any.
std::vector<HidDeviceInfo> EnumerateHidDevices(uint16_t vendorId = 0, uint16_t productId = 0);
// Null, with error set, when the device cannot be opened.
std::unique_ptr<IHidFeatureDevice> OpenHidDevice(const std::string& path, int& error);
std::unique_ptr<IHidFeatureDevice> OpenHidDevice(uint16_t vendorId, uint16_t productId, int& error);

} // namespace platform
