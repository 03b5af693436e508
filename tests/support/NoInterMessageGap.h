#pragma once
// No pause between two Modbus messages (the setting "InterMsgDelay TO", 30 ms by default), for tests that
// make many transactions against the test instrument and do not test the pause itself. The default goes
// back, and is read once, when the object goes: the setting keeps the last value read process-wide.

#include "foundation/CRegistryKey.h"
#include "modbus/ModbusCommSettings.h"

#include <gtest/gtest.h>

class NoInterMessageGap
{
public:
    NoInterMessageGap() { Set(0); }
    ~NoInterMessageGap()
    {
        Set(kDefaultGapMs);
        GetInterMsgDelayTO();
    }
    NoInterMessageGap(const NoInterMessageGap&) = delete;
    NoInterMessageGap& operator=(const NoInterMessageGap&) = delete;

private:
    static constexpr uint32_t kDefaultGapMs = 30;

    static void Set(uint32_t value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(u"InterMsgDelay TO", value), ERROR_SUCCESS);
    }
};
