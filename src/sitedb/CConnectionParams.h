#pragma once
// One saved way of reaching an instrument: serial port, TCP/IP or telephone modem, with its Modbus
// settings. Stored in the connection list, with sites, in the copied-connection file and (as the
// default connection) in the "Comm" settings.

#include "foundation/CWideString.h"
#include "sitedb/CObject.h"

#include <cstdint>

// Connection methods.
inline constexpr uint32_t kConnectionSerial = 1;
inline constexpr uint32_t kConnectionTcpIp = 2;
inline constexpr uint32_t kConnectionModem = 3;

class CConnectionParams : public CObject
{
public:
    // Record version that storing writes.
    static constexpr uint32_t kVersion = 3;

    CConnectionParams();
    CConnectionParams(const CConnectionParams&) = default;
    CConnectionParams& operator=(const CConnectionParams&) = default;

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    void SetDefaults();
    // Baud, data bits, parity, stop bits, DTR, RTS, device address and transmission mode as an
    // instrument leaves the factory.
    bool IsFactoryDefaultSerial() const;
    // Those settings plus retry count 3, no transmission delay and 1024-byte packets; the rest stays.
    void SetFactoryDefaultSerial();
    // "Comm: 1 Addr: 1 (RTU,19200,8,E,1)", with "\nFactory Defaults" for the factory settings; an
    // index outside its table shows as "?".
    CWideString GetDescription() const;

    uint32_t defaultConnection; // 1: the default connection, also kept in the "Comm" settings
    CWideString idText;         // registry-form GUID; saved connections are found by it (case ignored)
    CWideString name;
    uint32_t connectionMethod; // kConnection...
    uint16_t deviceAddress;
    uint16_t retryCount;
    uint32_t transmissionDelay;
    uint16_t maxPacketSize;
    uint32_t serialPort;
    uint32_t baudIndex;     // 0 9600 .. 7 256000
    uint32_t dataBitsIndex; // 0 7, 1 8
    uint32_t parityIndex;   // 0 even, 1 odd, 2 none
    uint32_t stopBitsIndex; // 0 one, 1 two
    uint32_t dtr;
    uint32_t rts;
    uint32_t transmissionModeIndex; // 0 RTU, 1 ASCII, 2 IP
    CWideString ipAddress;
    uint16_t ipPort;
    CWideString modemName;
    CWideString phoneNumber;
    CWideString linkPassword; // plain in memory; sealed in every stored form
    CWideString reserved;     // carried unchanged
};

// Splits "a.b.c.d" into four numbers (leading digits of each part; missing parts and parts without
// digits give 0; parts after the fourth are ignored; no range test).
void ParseIpAddress(const CWideString& text, int& a, int& b, int& c, int& d);
