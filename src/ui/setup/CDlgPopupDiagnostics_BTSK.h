#pragma once
// The Bluetooth communication cable's settings: its battery voltage, its pass key and its wake
// schedule, a day of 144 ten-minute slots. The cable keeps the schedule in UTC; the dialog shows and
// edits it in local time. Create builds a regular schedule from a start and end time, an interval and
// a duration; slots can be ticked by hand. OK writes the pass key and then the schedule, each only when
// it changed, and stays open after a failure.

#include "foundation/CDynArray.h"
#include "foundation/SystemTypes.h"

#include <QDialog>

#include <cstdint>
#include <memory>

namespace TWSystem {
class CBlueToothSkellet;
class CDeviceComm;
} // namespace TWSystem

class CTWCheckListBox;
class QComboBox;
class QLineEdit;
class CDateTimeCtrlEx;

class CDlgPopupDiagnostics_BTSK : public QDialog
{
    Q_OBJECT

public:
    static constexpr uint32_t kAttachFailed = 0x80004005;
    static constexpr int kBatteryEdit = 1451;
    static constexpr int kPasskeyEdit = 1452;
    static constexpr int kScheduleList = 1480;
    static constexpr int kStartTime = 2146;
    static constexpr int kEndTime = 2147;
    static constexpr int kIntervalList = 1315;
    static constexpr int kDurationList = 2148;
    static constexpr int kCreateButton = 1223;
    static constexpr int kSelectAllButton = 1224;
    static constexpr int kClearAllButton = 1225;
    static constexpr int kSlotCount = 144;
    static constexpr uint32_t kMaxPasskey = 9999;

    explicit CDlgPopupDiagnostics_BTSK(QWidget* parent = nullptr);
    ~CDlgPopupDiagnostics_BTSK() override;

    // Holds the cable view of the device; 0x80004005 for an object that is no Bluetooth cable.
    uint32_t AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> device);
    // Fills the lists and reads the cable once; false when the held view is no cable.
    bool InitDialog();
    // Starts with InitDialog; when that fails the dialog ends at once with Cancel, unshown.
    int exec() override;

    // The schedule moved between UTC and local slots on the given day (today's UTC date for the one,
    // today's local date for the other): 144 slots, a slot i taken as the minutes 10·i to 10·i + 9 of
    // that day, converted, and set in the slot of the converted time of day (two that meet give one).
    static CDynArray<uint32_t> ScheduleUtcToLocal(const CDynArray<uint32_t>& utc, const SYSTEMTIME& utcDay);
    static CDynArray<uint32_t> ScheduleLocalToUtc(const CDynArray<uint32_t>& local,
                                                  const SYSTEMTIME& localDay);

public slots:
    void accept() override;

private:
    void BuildControls();
    void ReadCableSettings();
    void OnCreate();
    void SetAllTicks(bool ticked);
    // The ticks as local slots (1 ticked).
    CDynArray<uint32_t> TickedSchedule() const;
    // After a failed pass key write: true when the cable holds the new key (only the answer was lost),
    // else one box with the failure and the key read back, or that it refused or is unknown.
    bool PasskeyTaken(uint16_t passkey, uint32_t failure);
    // After a failed schedule write: true when the cable holds the schedule written (only an answer was
    // lost), else one box with the failure and the schedule it holds (its former one, another), or that
    // this is unknown.
    bool ScheduleTaken(const CDynArray<uint32_t>& utc, uint32_t failure);

    std::shared_ptr<TWSystem::CBlueToothSkellet> m_cable;
    bool m_initialised = false;
    uint16_t m_passkey = 0;
    uint16_t m_batteryVoltage = 0;
    // The cable's schedule in local slots, as read at opening; empty when it could not be read.
    CDynArray<uint32_t> m_schedule;
    // A tick changed since the cable was read (by hand, Create, Select All or Clear All).
    bool m_ticksEdited = false;
    QLineEdit* m_battery = nullptr;
    QLineEdit* m_passkeyEdit = nullptr;
    CTWCheckListBox* m_slots = nullptr;
    CDateTimeCtrlEx* m_start = nullptr;
    CDateTimeCtrlEx* m_end = nullptr;
    QComboBox* m_interval = nullptr;
    QComboBox* m_duration = nullptr;
};
