#pragma once
// My Data and preference tests with the test instrument on a pseudo-terminal or on a serial line in
// memory (serial port 301 either way) and the instrument facade the dialogs reach through the main view;
// its channel's own pauses take no time.

#include "support/MyDataTestSupport.h"

#include "modbus/ModbusCommSettings.h"
#include "platform/SerialPortTable.h"
#include "services/CMVesk.h"
#include "services/CMVeskServices.h"
#include "services/CSlaveIdDiscovery.h"
#include "support/RecordingViewNotifier.h"
#include "support/SimMemoryLine.h"
#include "support/SteppedLineClock.h"

#include "Description.h"
#include "InstrumentHost.h"
#include "SimServer.h"

#include <memory>
#include <optional>
#include <string>

class SimOnPtyTest : public MyDataTest
{
protected:
    void SetUp() override
    {
        MyDataTest::SetUp();
        ASSERT_EQ(facade.Initialize(), 0u);
        view.vesk = &facade;
    }
    void TearDown() override
    {
        facade.Disconnect();
        facade.Uninitialize();
        server.Stop();
        TakeMemoryLineAway();
        platform::SetExtraSerialPortPaths({});
        MyDataTest::TearDown();
    }

    void ServeOnPty(uint16_t typeId = 1) { ServeOnPty(velsim::InstrumentDescription::Defaults(typeId)); }
    // The instrument served in RTU on a pseudo-terminal that the program lists as serial port 301.
    void ServeOnPty(const velsim::InstrumentDescription& desc)
    {
        std::string error;
        ASSERT_TRUE(host.Install(desc, error)) << error;
        velsim::ServerOptions options;
        options.line = velsim::ServerOptions::Line::Pty;
        options.framing = velsim::Framing::Rtu;
        ASSERT_TRUE(server.Start(options, error)) << error;
        platform::SetExtraSerialPortPaths({server.PtyPath()});
    }

    // The instrument on a serial line in memory that the program lists as serial port 301, on the line's
    // own clock: a wait on the line costs no real time, and every run of a case gives the same line.
    void ServeOnMemoryLine(const velsim::InstrumentDescription& desc)
    {
        std::string error;
        ASSERT_TRUE(host.Install(desc, error)) << error;
        m_memory.PutInPlace(host);
    }
    // Called with no connection open.
    void TakeMemoryLineAway() { m_memory.TakeAway(); }

    // The default serial connection on the instrument's line, stored as the default connection.
    CConnectionParams StoreDefaultOnPty()
    {
        CConnectionParams c = Settings().GetDefaultConnection();
        c.connectionMethod = kConnectionSerial;
        c.serialPort = platform::kFirstExtraSerialPort;
        c.SetFactoryDefaultSerial();
        c.retryCount = 1;
        EXPECT_TRUE(Settings().SetDefaultConnection(c));
        return Settings().GetDefaultConnection();
    }

    // Connects with the stored default connection and waits for the first heartbeat reading.
    void ConnectWithDefault()
    {
        ASSERT_EQ(facade.Connect(Settings().GetDefaultConnection()), 0u);
        ASSERT_TRUE(notifier.WaitFor([](int lifeline, int) { return lifeline >= 1; }));
    }

    MemoryLineInPlace m_memory;
    SteppedLineClock& lineClock = m_memory.clock;
    std::shared_ptr<SimMemoryLine>& memoryLine = m_memory.line;
    velsim::SystemClock clock;
    velsim::InstrumentHost host{clock};
    velsim::SimServer server{host};
    RecordingViewNotifier notifier;
    CSlaveIdDiscovery discovery;
    // The channel's pauses take no time on a pseudo-terminal, and line time on the line in memory.
    CMVesk facade{[this] {
        return std::make_unique<CMVeskServices>(ModbusClock{{},
                                                            [this](uint32_t ms) {
                                                                if (memoryLine) {
                                                                    LineClock::SleepMs(ms);
                                                                }
                                                            }},
                                                discovery);
    }};

};
