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
#include "support/LoopbackTcpConnection.h"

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
        CConnectionParams c = LoopbackTcpConnection(server.Port());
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

    // An instrument of its own on another TCP port, for tables whose cases each need a fresh one.
    struct CaseInstrument
    {
        explicit CaseInstrument(const velsim::IClock& clock) : host(clock) {}
        velsim::InstrumentHost host;
        velsim::SimServer server{host};
    };
    // Serves the instrument, behind a telemetry link when linkPassword is given, and connects to it.
    void ConnectToCase(CaseInstrument& instrument, const velsim::InstrumentDescription& desc,
                       const char16_t* password = u"", const char* linkPassword = nullptr)
    {
        if (linkPassword) {
            instrument.host.EnableLink(linkPassword);
        }
        std::string error;
        ASSERT_TRUE(instrument.host.Install(desc, error)) << error;
        ASSERT_TRUE(instrument.server.Start({}, error)) << error;
        CConnectionParams connection = TcpConnection(password);
        connection.ipPort = instrument.server.Port();
        TWSlaveIdRecord_s id;
        ASSERT_EQ(services.Connect(connection, id), 0u);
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
