#pragma once
// The device values that the diagnostics dialogs of the instrument families share (battery and memory,
// message counters, measurement counts, supply voltages, the measurement cache time-out), read into one
// record. Each dialog reads the values it has, in its family's order, and shows them in its rows of the
// shared table; a value whose read failed shows as an empty field. Reset and Set of the cache time-out
// work on the record too.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

namespace TWSystem {
class CDeviceComm;
}

class QWidget;

enum class DiagnosticsValue : size_t
{
    kAvailableBattery,
    kUsedBattery,
    kAvailableMemory,
    kUsedMemory,
    kGoodMessages,
    kBadMessages,
    kExceptions,
    kTotalMeasurements,
    kBatteryMeasurements,
    kMaxLogs,
    kExternalVoltage,
    kInternalVoltage,
    kCacheTimeout,
};

class DiagnosticsValues
{
public:
    static constexpr size_t kCount = static_cast<size_t>(DiagnosticsValue::kCacheTimeout) + 1;

    // Reads the values from the device in the order given.
    void Read(TWSystem::CDeviceComm& device, std::initializer_list<DiagnosticsValue> values);
    // The good, bad and exception message counts.
    void ReadCounters(TWSystem::CDeviceComm& device);
    // Whether the last read of the counts got every one of them.
    bool CountersRead() const;
    // The box's text of a clear whose counts could not be read again after it.
    static QString CountersNotReadAfterClearText();
    // Shows every value read so far in the owner's edit of its row of the shared table.
    void Show(QWidget* owner) const;
    // Shows the value in the owner's edit of that id.
    void ShowIn(QWidget* owner, DiagnosticsValue value, int editId) const;
    // Clears the device's message counters, then reads them again and shows them in their rows; a clear
    // that failed is told in one box with its code, over the counters read after it.
    void ResetCounters(TWSystem::CDeviceComm& device, QWidget* owner);
    // Writes the entry of the owner's cache time-out edit. An entry that is no number of 0 to 65535 is
    // refused with the entry's message; one that `accept` refuses (it tells the user why) is kept but
    // not written. After a failed write the time-out is read back: one box gives the failure and what
    // the instrument now holds (or that it refused, or that this is unknown), and the edit shows the
    // value held, or the one kept before the entry. A write whose answer alone was lost, the read-back
    // showing the entry, counts as written. True when the entry was written.
    bool SetCacheTimeout(TWSystem::CDeviceComm& device, QWidget* owner,
                         const std::function<bool(uint16_t)>& accept = {});

    std::optional<uint32_t>& operator[](DiagnosticsValue value) { return m_values[Index(value)]; }
    const std::optional<uint32_t>& operator[](DiagnosticsValue value) const { return m_values[Index(value)]; }

private:
    static constexpr size_t Index(DiagnosticsValue value) { return static_cast<size_t>(value); }

    std::array<std::optional<uint32_t>, kCount> m_values;
    // The values read, so that a dialog's own fields under the same ids keep their texts.
    std::bitset<kCount> m_read;
};
