#pragma once
// Short time-outs of the communication layer for the fault tables: a read or write, a file command or
// block waits 100 ms (or as given), a busy answer is retried twice 10 ms apart, and no pause is made
// between two messages. Set before the connection is made (the device object takes its time-outs when it
// is made); the defaults are put back when the object goes.

#include "foundation/CRegistryKey.h"
#include "modbus/ModbusCommSettings.h"
#include "support/NoInterMessageGap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

class ShortLineTimeOuts
{
public:
    static constexpr uint32_t kTimeOutMs = 100;

    // A table on the loopback TCP port may wait shorter still.
    explicit ShortLineTimeOuts(uint32_t timeOutMs = kTimeOutMs)
    {
        Set(u"Read Register TO", timeOutMs);
        Set(u"Write Register TO", timeOutMs);
        for (const FileTimeOut& t : kFileTimeOuts) {
            Set(t.name, timeOutMs);
        }
        Set(u"BusyRetryLimit", 2);
        Set(u"BusyResponseDelay", 10);
        Set(u"Retry Count", 1);
    }
    ~ShortLineTimeOuts()
    {
        Set(u"Read Register TO", 500);
        Set(u"Write Register TO", 500);
        Set(u"BusyRetryLimit", 60);
        Set(u"BusyResponseDelay", 100);
        Set(u"Retry Count", 3);
        for (const FileTimeOut& t : kFileTimeOuts) {
            Set(t.name, t.defaultMs);
        }
        // The getters keep the last value read: read the defaults once.
        GetReadRegisterTO();
        GetWriteRegisterTO();
        GetFileWriteCfgCmdTO();
        GetFileWriteCfgCommitTO();
        GetFileReadCmdTO();
        GetFileWriteCmdTO();
        GetFileReadBlkTO();
        GetFileWriteBlkTO();
        GetFileDeleteCmdTO();
        GetBusyRetryLimit();
        GetBusyResponseDelay();
        GetRetryCountSetting();
    }
    ShortLineTimeOuts(const ShortLineTimeOuts&) = delete;
    ShortLineTimeOuts& operator=(const ShortLineTimeOuts&) = delete;

private:
    NoInterMessageGap m_noGap;

    // The file commands and blocks (a log set-up, a note, a directory record, a delete) wait as long.
    struct FileTimeOut
    {
        const char16_t* name;
        uint32_t defaultMs;
    };
    static constexpr FileTimeOut kFileTimeOuts[] = {
        {u"File Write Cfg Cmd TO", 10000}, {u"File Write Cfg Commit TO", 90000}, {u"File Read Cmd TO", 2000},
        {u"File Write Cmd TO", 2000},      {u"File Read Blk TO", 2000},          {u"File Write Blk TO", 3000},
        {u"File Delete Cmd TO", 90000}};

    static void Set(const char16_t* name, uint32_t value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(name, value), ERROR_SUCCESS);
    }
};

// A fixture whose connections take the short time-outs (or the ones given): set before the fixture's own
// SetUp connects, put back after its TearDown.
template <class Fixture, uint32_t kTimeOutMs = ShortLineTimeOuts::kTimeOutMs>
class WithShortLineTimeOuts : public Fixture
{
protected:
    void SetUp() override
    {
        m_timeOuts.emplace(kTimeOutMs);
        Fixture::SetUp();
    }
    void TearDown() override
    {
        Fixture::TearDown();
        m_timeOuts.reset();
    }

private:
    std::optional<ShortLineTimeOuts> m_timeOuts;
};
