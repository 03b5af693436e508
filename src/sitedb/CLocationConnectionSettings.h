#pragma once
// The connection record of the older connection file "Connections.dat"; read only to convert it
// (CConnectionHeader).

#include "foundation/CWideString.h"
#include "sitedb/CObject.h"

#include <cstdint>

class CConnectionParams;

class CLocationConnectionSettings : public CObject
{
public:
    static constexpr uint16_t kVersion = 2;

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    // A saved (not default) connection with this record's settings and 1024-byte packets.
    void ConvertTo(CConnectionParams& connection) const;

    uint16_t version = kVersion;
    CWideString name = u"";
    CWideString idText = u"";
    uint32_t connectionMethod = 1;
    uint16_t deviceAddress = 1;
    uint16_t retryCount = 3;
    uint32_t transmissionDelay = 0;
    uint32_t serialPort = 1;
    uint32_t transmissionModeIndex = 0;
    uint32_t baudIndex = 1;
    uint32_t dataBitsIndex = 1;
    uint32_t parityIndex = 0;
    uint32_t stopBitsIndex = 0;
    uint32_t dtr = 0;
    uint32_t rts = 0;
    uint32_t reserved1 = 1000;
    uint32_t reserved2 = 1000;
    CWideString ipAddress = u"127.0.0.1";
    uint16_t ipPort = 3001;
    uint32_t reserved3 = 1;
};
