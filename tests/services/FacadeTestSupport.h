/*
 * Gives facade tests a simulated instrument and a facade that talks to it over a real line. A test
 * adjusts an instrument description, passes it to Serve or ServeOnPty, and then connects with the
 * matching connection parameters. Serve must come first, since the TCP port and the terminal path
 * are taken from the running server. Message boxes and view notifications are recorded in members
 * that the test inspects afterwards. Registry values are written through the base fixture's store,
 * so they can be set only after its SetUp.
 */
#pragma once
// Facade tests against the test instrument in process: on a TCP port of 127.0.0.1 or on a
// pseudo-terminal (serial port 301), with the test's own registry hives, a recording message sink and
// view notifier, and services whose channel waits take no time.

#include "StoreTestSupport.h"

#include "foundation/CRegistryKey.h"
#include "modbus/ModbusCommSettings.h"
#include "platform/SerialPortTable.h"
#include "services/CMVesk.h"
#include "services/CMVeskServices.h"
#include "support/RecordingMessageSink.h"
#include "support/RecordingViewNotifier.h"

#include "Description.h"
#include "InstrumentHost.h"
#include "SimServer.h"
#include "support/LoopbackTcpConnection.h"

#include <memory>
#include <string>
#include <vector>

class FacadeTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_EQ(facade.Initialize(), 0u);
    }
    void TearDown() override
    {
        // The facade lets go of the connection while the server still answers. The base fixture is
        // torn down last, as it was set up first.
        facade.Disconnect();
        facade.Uninitialize();
        server.Stop();
        platform::SetExtraSerialPortPaths({});
        StoreTest::TearDown();
    }

    // Services whose channel waits and serial settling take no time; read time-outs stay real.
    ServicesFactory FastServices()
    {
        // The factory captures the fixture, and all services it makes share the one discovery
        // member.
        return [this] {
            return std::make_unique<CMVeskServices>(ModbusClock{{}, [](uint32_t) {}}, discovery);
        };
    }

    static velsim::InstrumentDescription Instrument(uint16_t typeId = 1)
    {
        return velsim::InstrumentDescription::Defaults(typeId);
    }

    void Serve(const velsim::InstrumentDescription& desc, velsim::ServerOptions options = {})
    {
        std::string error;
        ASSERT_TRUE(host.Install(desc, error)) << error;
        ASSERT_TRUE(server.Start(options, error)) << error;
        // The terminal's path is known only once the server has started, so the extra serial port
        // is registered after it.
        if (options.line == velsim::ServerOptions::Line::Pty) {
            platform::SetExtraSerialPortPaths({server.PtyPath()});
        }
    }
    void ServeOnPty(const velsim::InstrumentDescription& desc)
    {
        velsim::ServerOptions options;
        options.line = velsim::ServerOptions::Line::Pty;
        options.framing = velsim::Framing::Rtu;
        Serve(desc, options);
    }

    CConnectionParams TcpConnection() const
    {
        return LoopbackTcpConnection(server.Port());
    }
    static CConnectionParams SerialConnection()
    {
        // Matches ServeOnPty, which registers its terminal as the first extra port.
        CConnectionParams c;
        c.connectionMethod = kConnectionSerial;
        c.serialPort = platform::kFirstExtraSerialPort;
        c.SetFactoryDefaultSerial();
        c.retryCount = 1;
        return c;
    }

    static void SetDashboardInterval(uint32_t ms)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\Tarnix\\Vel-mora\\General Settings"),
                  ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(u"DashboardInterval", ms), ERROR_SUCCESS);
    }
    static void SetModbusCommValue(const char16_t* name, uint32_t value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(name, value), ERROR_SUCCESS);
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : sink.Requests()) {
            texts.push_back(box.text.ToUtf8());
        }
        return texts;
    }

    // The order of these members matters: the host refers to the clock, the server to the host,
    // and the facade's factory to discovery. They are destroyed in reverse, so the facade goes
    // first.
    velsim::SystemClock clock;
    velsim::InstrumentHost host{clock};
    velsim::SimServer server{host};
    RecordingMessageSink sink{kMessageBoxIdYes};
    RecordingViewNotifier notifier;
    CSlaveIdDiscovery discovery;
    CMVesk facade{FastServices()};
};
