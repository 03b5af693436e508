/*
 * Wraps hidapi so that callers deal only with errno values and standard types. Enumerating and
 * both ways of opening go through InitHid first; an opened handle passes to a HidApiDevice, which
 * owns it until destruction. Opening and the report calls clear errno beforehand, so that
 * LastErrno cannot report an older failure.
 */
#include "platform/HidFeatureDevice.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <hidapi.h>
#include <mutex>

namespace platform {

namespace {

bool InitHid()
{
    static std::once_flag once;
    static bool ready = false;
    // Runs once per process, and a failure sticks: later calls return false without a new attempt.
    std::call_once(once, [] { ready = hid_init() == 0; });
    return ready;
}

int LastErrno()
{
    // 0 means success to the callers, so a failure that left errno at 0 becomes EIO.
    return errno != 0 ? errno : EIO;
}

std::string Narrow(const wchar_t* text)
{
    std::string out;
    if (!text) {
        return out;
    }
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (; *text; ++text) {
        const size_t n = std::wcrtomb(buffer, *text, &state);
        // A character the current C locale cannot encode is dropped and the rest kept.
        if (n != static_cast<size_t>(-1)) {
            out.append(buffer, n);
        }
    }
    return out;
}

class HidApiDevice final : public IHidFeatureDevice
{
public:
    explicit HidApiDevice(hid_device* device) : m_device(device) {}
    ~HidApiDevice() override { hid_close(m_device); }

    int SetFeature(const uint8_t* report, size_t n) override
    {
        errno = 0;
        // A short send counts as a failure too; with errno still 0 it gives EIO.
        return hid_send_feature_report(m_device, report, n) == static_cast<int>(n) ? 0 : LastErrno();
    }

    int GetFeature(uint8_t* report, size_t n) override
    {
        errno = 0;
        return hid_get_feature_report(m_device, report, n) >= 0 ? 0 : LastErrno();
    }

private:
    hid_device* m_device;
};

} // namespace

std::vector<HidDeviceInfo> EnumerateHidDevices(uint16_t vendorId, uint16_t productId)
{
    std::vector<HidDeviceInfo> devices;
    if (!InitHid()) {
        return devices;
    }
    hid_device_info* list = hid_enumerate(vendorId, productId);
    for (const hid_device_info* entry = list; entry; entry = entry->next) {
        HidDeviceInfo info;
        info.path = entry->path ? entry->path : "";
        info.vendorId = entry->vendor_id;
        info.productId = entry->product_id;
        info.product = Narrow(entry->product_string);
        info.serialNumber = Narrow(entry->serial_number);
        devices.push_back(info);
    }
    // The strings were copied into devices, so the list is no longer needed.
    hid_free_enumeration(list);
    return devices;
}

std::unique_ptr<IHidFeatureDevice> OpenHidDevice(const std::string& path, int& error)
{
    error = 0;
    if (!InitHid()) {
        error = ENODEV;
        return nullptr;
    }
    errno = 0;
    hid_device* device = hid_open_path(path.c_str());
    if (!device) {
        error = LastErrno();
        return nullptr;
    }
    return std::make_unique<HidApiDevice>(device);
}

std::unique_ptr<IHidFeatureDevice> OpenHidDevice(uint16_t vendorId, uint16_t productId, int& error)
{
    error = 0;
    if (!InitHid()) {
        error = ENODEV;
        return nullptr;
    }
    errno = 0;
    // Without a serial number hidapi opens the first device that matches both ids.
    hid_device* device = hid_open(vendorId, productId, nullptr);
    if (!device) {
        error = LastErrno();
        return nullptr;
    }
    return std::make_unique<HidApiDevice>(device);
}

} // namespace platform
