// The communication-layer settings read from the machine key at every call.

#include "modbus/ModbusCommSettings.h"
#include "foundation/CRegistryKey.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Stores values under the machine key of the communication layer and checks what the getters make
// of them. One table pairs a value name with a getter and its default; the fixture's clean-up and
// two of the tests walk it. What a getter last read outlives the test that stored it, so the tests
// stay independent only because the clean-up stores the defaults and reads them once more.
struct Getter
{
    const char16_t* name;
    std::function<uint32_t()> get;
    uint32_t initial;
};

const Getter kGetters[] = {
    {u"Read Register TO", GetReadRegisterTO, 500},
    {u"Write Register TO", GetWriteRegisterTO, 500},
    {u"Max Packet Size Bytes", GetMaxPacketSizeBytes, 1024},
    {u"Retry Count", GetRetryCountSetting, 3},
    {u"Cache Refresh Rate", GetCacheRefreshRate, 10000},
    {u"LogDir Cache Refresh Rate", GetLogDirCacheRefreshRate, 10000},
    {u"Reboot To Boot Delay", GetRebootToBootDelay, 5000},
    {u"Reboot To App Delay", GetRebootToAppDelay, 5000},
    {u"Flash Erase App TO", GetFlashEraseAppTO, 90000},
    {u"Flash Blk Write TO", GetFlashBlkWriteTO, 2000},
    {u"Factory Restore TO", GetFactoryRestoreTO, 90000},
    {u"File Write Cfg Cmd TO", GetFileWriteCfgCmdTO, 10000},
    {u"File Read Cmd TO", GetFileReadCmdTO, 2000},
    {u"File Write Cmd TO", GetFileWriteCmdTO, 2000},
    {u"File Write Cfg Commit TO", GetFileWriteCfgCommitTO, 90000},
    {u"File Read Blk TO", GetFileReadBlkTO, 2000},
    {u"File Write Blk TO", GetFileWriteBlkTO, 3000},
    {u"File Delete Cmd TO", GetFileDeleteCmdTO, 90000},
    {u"InterMsgDelay TO", GetInterMsgDelayTO, 30},
    {u"Debug Flags", IsDeviceTraceEnabled, 0},
    {u"Suspend Log During Download", GetSuspendLogDuringDownload, 0},
    {u"AutoWakeUpNetwork", GetAutoWakeUpNetwork, 0},
    {u"BusyResponseDelay", GetBusyResponseDelay, 100},
    {u"BusyRetryLimit", GetBusyRetryLimit, 60},
};

class ModbusCommSettings : public testing::Test
{
protected:
    void TearDown() override
    {
        // The getters keep the last value read for the whole process: put the defaults back.
        for (const Getter& g : kGetters) {
            Set(g.name, g.initial);
            // Storing alone is not enough: the next test starts in a directory without the key,
            // where the getter would still give, say, the 8 it read last.
            g.get();
        }
    }

    // Creates the key because a test's directory starts without it. A failed ASSERT leaves only
    // this helper; the calling test goes on.
    void Set(const char16_t* name, uint32_t value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), 0u);
        ASSERT_EQ(key.SetDWORDValue(name, value), 0u);
    }

    // Opens the key and does not create it, so a Set has to come first.
    void Delete(const char16_t* name)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, kModbusCommKey), 0u);
        ASSERT_EQ(key.DeleteValue(name), 0u);
    }

    // Declared before m_config, whose initializer needs the path.
    TempDir m_temp;
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", m_temp.Path().c_str()};
};

TEST_F(ModbusCommSettings, WithoutTheKeyEveryGetterGivesItsDefault)
{
    for (const Getter& g : kGetters) {
        EXPECT_EQ(g.get(), g.initial) << CWideString(g.name).ToUtf8();
    }
    // The second getter on Debug Flags has no row in the table.
    EXPECT_EQ(IsChannelTraceEnabled(), 0u);
}

TEST_F(ModbusCommSettings, EveryValueIsReadAtEveryCall)
{
    for (const Getter& g : kGetters) {
        // Neither getter would give back a 7: the trace getter answers 0 or 1, and a packet size
        // as small as 10 already falls back to 1024.
        if (std::u16string_view(g.name) == u"Debug Flags" ||
            std::u16string_view(g.name) == u"Max Packet Size Bytes") {
            continue;
        }
        Set(g.name, 7);
        EXPECT_EQ(g.get(), 7u) << CWideString(g.name).ToUtf8();
        // A second value shows that the first one is not simply kept.
        Set(g.name, 8);
        EXPECT_EQ(g.get(), 8u) << CWideString(g.name).ToUtf8();
    }
}

TEST_F(ModbusCommSettings, PacketSizeOutsideItsRangeGives1024)
{
    // The value is cut to its low 16 bits before the range is checked: 0x10200 becomes 0x200,
    // which is 512, while 10 and 5000 are out of range.
    const std::pair<uint32_t, uint16_t> cases[] = {
        {512, 512}, {20, 20}, {10, 1024}, {5000, 1024}, {0x10200, 512}};
    for (const auto& [stored, expected] : cases) {
        Set(u"Max Packet Size Bytes", stored);
        EXPECT_EQ(GetMaxPacketSizeBytes(), expected) << stored;
    }
}

TEST_F(ModbusCommSettings, RetryCountKeepsTheLow16Bits)
{
    // 65539 is 0x10003, which leaves 3.
    Set(u"Retry Count", 65539);
    EXPECT_EQ(GetRetryCountSetting(), 3);
}

TEST_F(ModbusCommSettings, DebugFlagsSwitchTheTwoTraces)
{
    // Bit 1 switches the channel trace and bit 0 the device trace, so 2 turns on only the first
    // and 3 turns on both.
    Set(u"Debug Flags", 2);
    EXPECT_EQ(IsChannelTraceEnabled(), 1u);
    EXPECT_EQ(IsDeviceTraceEnabled(), 0u);
    Set(u"Debug Flags", 3);
    EXPECT_EQ(IsChannelTraceEnabled(), 1u);
    EXPECT_EQ(IsDeviceTraceEnabled(), 1u);
}

TEST_F(ModbusCommSettings, AValueOfAnotherTypeIsIgnored)
{
    CRegistryKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), 0u);
    // The value exists but holds text; it is not parsed as a number.
    ASSERT_EQ(key.SetStringValue(u"Read Register TO", u"900"), 0u);
    EXPECT_EQ(GetReadRegisterTO(), 500u);
}

TEST_F(ModbusCommSettings, ARemovedValueLeavesTheLastOneRead)
{
    Set(u"Read Register TO", 800);
    EXPECT_EQ(GetReadRegisterTO(), 800u);
    Delete(u"Read Register TO");
    // The getter falls back to what it last read, not to 500, so deleting the values would not do
    // as a clean-up.
    EXPECT_EQ(GetReadRegisterTO(), 800u);
}

} // namespace
