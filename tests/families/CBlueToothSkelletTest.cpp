// The Bluetooth cable's own registers: battery voltage, pass key (kept out of the trace) and the scan
// schedule as slot flags.

#include "FamilyFixture.h"

#include "device/DeviceResultCodes.h"
#include "families/CBlueToothSkellet.h"
#include "families/CPellixComm.h"
#include "modbus/ModbusResultCodes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace TWSystem;

// A cable whose family tag a test may overwrite.
class RetaggedCable : public CBlueToothSkellet
{
public:
    using CBlueToothSkellet::CBlueToothSkellet;
    // Changes the tag alone, so the object stays attached and usable and a refusal can come only
    // from the tag check.
    void SetFamilyTag(uint32_t tag) { m_familyTag = tag; }
};

class BlueToothCable : public FamilyTest
{
protected:
    std::shared_ptr<CBlueToothSkellet> ConnectCable()
    {
        velsim::InstrumentDescription desc = Instrument(13);
        desc.device.internalBattery = 3712;
        return ConnectAs<CBlueToothSkellet>(desc);
    }

    // Builds a schedule with one element per slot, 1 for the listed slots and 0 for the others.
    // The default of 144 slots fills nine registers of 16 bits. Slots in the set must be below
    // count, since they are used as indexes.
    static CDynArray<uint32_t> Flags(std::initializer_list<uint32_t> set, uint32_t count = 144)
    {
        CDynArray<uint32_t> flags;
        flags.SetSize(count);
        for (const uint32_t slot : set) {
            flags[slot] = 1;
        }
        return flags;
    }
};

TEST_F(BlueToothCable, ScheduleFlagsBecomeOneWordPerRegister)
{
    auto cable = ConnectCable();
    ASSERT_TRUE(cable);
    // A short list is padded with empty slots.
    CDynArray<uint32_t> flags = Flags({0, 17}, 20);

    ASSERT_EQ(cable->WriteScanSchedule(flags), 0u);

    // The caller's own list is grown from 20 to 144 elements, so the call changes its argument.
    EXPECT_EQ(flags.GetCount(), 144u);
    const std::vector<Write> writes = Writes();
    // The schedule goes out as nine single-register writes, and words without a set slot are
    // written too, which clears an older schedule.
    ASSERT_EQ(writes.size(), 9u);
    for (uint16_t i = 0; i < 9; ++i) {
        EXPECT_EQ(writes[i].reg, 47003 + i);
        // Slot / 16 picks the register and slot % 16 the bit: slot 0 is bit 0 of 47003, and slot
        // 17 is bit 1 of 47004, hence 0x0002.
        EXPECT_EQ(writes[i].words, std::vector<uint16_t>{uint16_t(i == 0 ? 0x0001 : i == 1 ? 0x0002 : 0)});
    }
}

TEST_F(BlueToothCable, ScheduleWordsReadBackAsFlagsBitZeroFirst)
{
    auto cable = ConnectCable();
    ASSERT_TRUE(cable);
    SetRegisterWord(47003, 0x8001);
    SetRegisterWord(47011, 0x0004);
    // Slot 5 is set beforehand and is missing from the expected result, so the read must overwrite
    // old flags and not merge into them.
    CDynArray<uint32_t> flags = Flags({5});

    ASSERT_EQ(cable->ReadScanSchedule(flags), 0u);

    ASSERT_EQ(flags.GetCount(), 144u);
    std::vector<uint32_t> set;
    for (uint32_t slot = 0; slot < flags.GetCount(); ++slot) {
        if (flags[slot] != 0) {
            EXPECT_EQ(flags[slot], 1u);
            set.push_back(slot);
        }
    }
    // 0x8001 in the first word gives slots 0 and 15. Register 47011 is word 8, and its bit 2 gives
    // slot 8 * 16 + 2 = 130.
    EXPECT_EQ(set, (std::vector<uint32_t>{0, 15, 130}));
}

TEST_F(BlueToothCable, TheFirstFailedScheduleWriteStopsTheRest)
{
    auto cable = ConnectCable();
    ASSERT_TRUE(cable);
    TraceDevice(*cable);
    // Defined this way, register 47005 answers a write with an exception, so the third of the nine
    // writes fails.
    host.With([](velsim::Instrument& i) { i.Bank().Define(47005, 1, false); });
    // One slot in each of the first four words, so every register up to 47006 would become 1 if
    // its write were carried out.
    CDynArray<uint32_t> flags = Flags({0, 16, 32, 48});

    EXPECT_EQ(cable->WriteScanSchedule(flags), kMbExceptionBase + 0x82);

    const std::vector<Write> writes = Writes();
    // The refused write is counted as well: two that succeeded, then the one to 47005, and nothing
    // after it.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes.back().reg, 47005);
    // What was written before the failure stays in the cable. There is no rollback, so a failed
    // call can leave a schedule that is partly new.
    EXPECT_EQ(RegisterWord(47004), 0x0001);
    EXPECT_EQ(RegisterWord(47006), 0u);
    // The record number in the message counts from 0: 47005 - 47003 = 2. The code is the same
    // value the call returned, in hex.
    EXPECT_NE(
        TraceText().find("BlueToothSK Device: 1 - failed to write scan schedule record: 2 - EC: 81010082"),
        std::string::npos);
}

TEST_F(BlueToothCable, ThePassKeyGoesToTheCableButNotIntoTheTrace)
{
    auto cable = ConnectCable();
    ASSERT_TRUE(cable);
    TraceDevice(*cable);

    ASSERT_EQ(cable->WritePasskey(4711), 0u);
    uint16_t key = 0;
    ASSERT_EQ(cable->ReadPasskey(key), 0u);
    EXPECT_EQ(key, 4711u);
    EXPECT_EQ(RegisterWord(47002), 4711u);
    // Any u16: the range is the dialog's.
    ASSERT_EQ(cable->WritePasskey(65535), 0u);

    // The entries without their heading lines, whose time and thread id may hold any digits.
    std::istringstream lines(TraceText());
    std::string trace;
    for (std::string line; std::getline(lines, line);) {
        // A heading line holds both marks. A line with just one of them is kept, so an entry that
        // happens to mention a time is still searched for the key.
        if (line.find("Time: ") == std::string::npos || line.find(" Thread: ") == std::string::npos) {
            trace += line + "\n";
        }
    }
    EXPECT_NE(trace.find("BlueToothSK Device: 1 - writing passkey: ****"), std::string::npos);
    // The read is covered too: ReadPasskey returned 4711 above, and that answer must not show up
    // in the trace either.
    EXPECT_EQ(trace.find("4711"), std::string::npos);
    EXPECT_EQ(trace.find("65535"), std::string::npos);
    EXPECT_EQ(trace.find("1267"), std::string::npos); // 4711 in hex
}

TEST_F(BlueToothCable, BatteryVoltageInMillivolts)
{
    auto cable = ConnectCable();
    ASSERT_TRUE(cable);
    uint16_t millivolts = 0;
    ASSERT_EQ(cable->ReadBatteryVoltage(millivolts), 0u);
    // The register value arrives unscaled: 3712 in the description is 3712 mV here.
    EXPECT_EQ(millivolts, 3712u);
}

TEST_F(BlueToothCable, CableOperationsRefuseAnObjectWithAnotherFamilyTag)
{
    Install(Instrument(13));
    TWSlaveIdRecord_s record;
    ASSERT_EQ(channel->ReportSlaveId(1, record, 500, 1), 0u);
    // Built and attached by hand from a slave id record, because Connect would create the ordinary
    // class, whose tag cannot be changed.
    auto cable = std::make_shared<RetaggedCable>(record);
    ASSERT_EQ(cable->Attach(1, record, channel), 0u);
    cable->SetFamilyTag(kPellixTag);
    // Drops the requests made while identifying and attaching, so the count at the end covers the
    // refused calls alone.
    line->ClearRequests();

    uint16_t value = 0;
    CDynArray<uint32_t> flags;
    EXPECT_EQ(cable->ReadBatteryVoltage(value), kDevInvalidObject);
    EXPECT_EQ(cable->ReadPasskey(value), kDevInvalidObject);
    EXPECT_EQ(cable->WritePasskey(1), kDevInvalidObject);
    EXPECT_EQ(cable->ReadScanSchedule(flags), kDevInvalidObject);
    EXPECT_EQ(cable->WriteScanSchedule(flags), kDevInvalidObject);
    EXPECT_FALSE(cable->AsBlueToothSkellet());
    // The tag is checked before any traffic: five refused operations and one cast send nothing.
    EXPECT_EQ(line->RequestCount(), 0u);
}

} // namespace
