#pragma once
// Short time-outs of the communication layer for the fault tables: a read or write waits 100 ms, a busy
// answer is retried twice 10 ms apart. Set before the connection is made (the device object takes its
// time-outs when it is made); the defaults are put back when the object goes.

#include "foundation/CRegistryKey.h"
#include "modbus/ModbusCommSettings.h"

#include <gtest/gtest.h>

#include <cstdint>

class ShortLineTimeOuts
{
public:
    static constexpr uint32_t kTimeOutMs = 100;

    ShortLineTimeOuts()
    {
        Set(u"Read Register TO", kTimeOutMs);
        Set(u"Write Register TO", kTimeOutMs);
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
        // The getters keep the last value read: read the defaults once.
        GetReadRegisterTO();
        GetWriteRegisterTO();
        GetBusyRetryLimit();
        GetBusyResponseDelay();
        GetRetryCountSetting();
    }
    ShortLineTimeOuts(const ShortLineTimeOuts&) = delete;
    ShortLineTimeOuts& operator=(const ShortLineTimeOuts&) = delete;

private:
    static void Set(const char16_t* name, uint32_t value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(name, value), ERROR_SUCCESS);
    }
};
