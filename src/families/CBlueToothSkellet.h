#pragma once
// The Bluetooth communication cable (device type 13): it answers Modbus like an instrument and has no
// sensors. Besides the device operations it reads its battery voltage, reads and writes its pass key
// and its scan schedule (the time slots of its cycle that it spends scanning for a connection).
//
// Registers (u16): 47001 battery voltage in mV, 47002 pass key, 47003.. the schedule words, 16 slot
// flags each, bit 0 first. The pass key never appears in a trace.

#include "families/CFamilyDeviceComm.h"
#include "foundation/CDynArray.h"

#include <cstdint>
#include <memory>

namespace TWSystem {

class CBlueToothSkellet : public CFamilyDeviceComm
{
public:
    static constexpr uint16_t kBatteryVoltageRegister = 47001;
    static constexpr uint16_t kPasskeyRegister = 47002;
    static constexpr uint16_t kScanScheduleRegister = 47003;
    static constexpr uint32_t kSlotsPerWord = 16;

    explicit CBlueToothSkellet(const TWSlaveIdRecord_s& record, TickSource ticks = {});

    static bool IsBlueToothSkellet(const CDeviceComm* device)
    {
        return HasFamilyTag(device, kBlueToothSkelletTag);
    }
    std::shared_ptr<CBlueToothSkellet> AsBlueToothSkellet() override
    {
        return Self<CBlueToothSkellet>(kBlueToothSkelletTag);
    }

    uint32_t ReadBatteryVoltage(uint16_t& millivolts);
    uint32_t ReadPasskey(uint16_t& passkey);
    // Any u16; the range the user may choose is the dialog's.
    uint32_t WritePasskey(uint16_t passkey);
    // One flag (1 or 0) per slot of the words the cable answered, at most all of them.
    uint32_t ReadScanSchedule(CDynArray<uint32_t>& flags);
    // Pads the list with 0 to a flag per slot (entries beyond are not written), then writes the words
    // one register each, in order; the first failure stops and is returned, the words before it stay.
    uint32_t WriteScanSchedule(CDynArray<uint32_t>& flags);

protected:
    const char16_t* TracePrefix() const override { return u"BlueToothSK Device: "; }

private:
    uint32_t SlotCount() const { return m_scheduleWords * kSlotsPerWord; }

    uint16_t m_scheduleWords;
};

} // namespace TWSystem
