#pragma once
// Device-services tests against the test instrument in process: on a TCP port of 127.0.0.1 or on a
// pseudo-terminal (as serial port 301), with the test's own registry hives, a recording message sink
// and connect waits that take no time.

#include "StoreTestSupport.h"

#include "foundation/CRegistryKey.h"
#include "modbus/ModbusCommSettings.h"
#include "platform/SerialPortTable.h"
#include "services/CMVeskServices.h"
#include "support/RecordingMessageSink.h"

#include "Description.h"
#include "InstrumentHost.h"
#include "SimServer.h"

#include <string>

class DeviceServicesTest : public StoreTest
{
protected:
    static constexpr uint16_t kFirstExtraPort = platform::kFirstExtraSerialPort;

    void TearDown() override
    {
        services.Disconnect();
        server.Stop();
        platform::SetExtraSerialPortPaths({});
        StoreTest::TearDown();
    }

    static velsim::InstrumentDescription Instrument(uint16_t typeId)
    {
        return velsim::InstrumentDescription::Defaults(typeId);
    }

    void Serve(const velsim::InstrumentDescription& desc, velsim::ServerOptions options = {})
    {
        std::string error;
        ASSERT_TRUE(host.Install(desc, error)) << error;
        ASSERT_TRUE(server.Start(options, error)) << error;
        if (options.line == velsim::ServerOptions::Line::Pty) {
            platform::SetExtraSerialPortPaths({server.PtyPath()});
        }
    }
    void ServeOnPty(const velsim::InstrumentDescription& desc, velsim::Framing framing)
    {
        velsim::ServerOptions options;
        options.line = velsim::ServerOptions::Line::Pty;
        options.framing = framing;
        Serve(desc, options);
    }

    CConnectionParams TcpConnection(const char16_t* password = u"") const
    {
        CConnectionParams c;
        c.connectionMethod = kConnectionTcpIp;
        c.ipAddress = u"127.0.0.1";
        c.ipPort = server.Port();
        c.transmissionModeIndex = 2;
        c.deviceAddress = 1;
        c.retryCount = 1;
        c.linkPassword = password;
        return c;
    }
    static CConnectionParams SerialConnection()
    {
        CConnectionParams c;
        c.connectionMethod = kConnectionSerial;
        c.serialPort = kFirstExtraPort;
        c.SetFactoryDefaultSerial();
        return c;
    }

    void SetModbusCommValue(const char16_t* name, uint32_t value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(name, value), ERROR_SUCCESS);
    }

    uint32_t ConnectTcp(const char16_t* password = u"")
    {
        CConnectionParams c = TcpConnection(password);
        TWSlaveIdRecord_s id;
        return services.Connect(c, id);
    }

    std::vector<velsim::LinkRequest> LinkRequests()
    {
        return host.WithLink([](const velsim::TelemetryLink& link) { return link.Requests(); });
    }

    velsim::SystemClock clock;
    velsim::InstrumentHost host{clock};
    velsim::SimServer server{host};
    RecordingMessageSink sink{kMessageBoxIdYes};
    CSlaveIdDiscovery discovery;
    // Channel waits and the serial connect's settling take no time; read time-outs stay real.
    CMVeskServices services{ModbusClock{{}, [](uint32_t) {}}, discovery};
};
