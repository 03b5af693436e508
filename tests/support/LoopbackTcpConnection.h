#pragma once
// The connection of a test to the test instrument's Modbus/TCP server on 127.0.0.1: address 1, the
// Modbus-IP framing and the given retries, the other settings those of the base connection. Header only:
// the test programs that use it link the site-database layer.

#include "sitedb/CConnectionParams.h"

#include <cstdint>

inline CConnectionParams LoopbackTcpConnection(uint16_t port, uint16_t retryCount = 1,
                                               CConnectionParams base = CConnectionParams())
{
    base.connectionMethod = kConnectionTcpIp;
    base.ipAddress = u"127.0.0.1";
    base.ipPort = port;
    base.transmissionModeIndex = 2;
    base.deviceAddress = 1;
    base.retryCount = retryCount;
    return base;
}
