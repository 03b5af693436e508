// The heartbeat against the test instrument: readings at the configured interval, one disconnected
// notice when the line is lost and no request after it, a busy answer passed over, the default
// intervals, and the alarm and warning text of the instrument's status word.

#include "FacadeTestSupport.h"

#include "FaultPlan.h"

#include <gtest/gtest.h>

namespace {

class FacadeHeartbeat : public FacadeTest
{
protected:
    void ConnectWithQuickHeartbeat(const velsim::InstrumentDescription& desc)
    {
        SetDashboardInterval(200);
        Serve(desc);
        ASSERT_EQ(facade.Connect(TcpConnection()), 0u);
    }
    bool WaitForLifelines(int count)
    {
        return notifier.WaitFor([count](int lifeline, int) { return lifeline >= count; });
    }
};

TEST_F(FacadeHeartbeat, ReadingsArriveAndHoldTheInstrumentsState)
{
    velsim::InstrumentDescription desc = Instrument();
    desc.device.status = 0x2001;
    desc.device.batteryUsed = 250000; // of 1000000
    ConnectWithQuickHeartbeat(desc);

    ASSERT_TRUE(WaitForLifelines(2));
    HeartbeatSnapshot_s reading;
    EXPECT_EQ(facade.GetLastHeartbeatTime(&reading), 0u);
    EXPECT_EQ(reading.deviceStatus, 0x2001u);
    EXPECT_EQ(reading.batteryUsedPercent, 25);
    EXPECT_LE(reading.memoryUsedPercent, 100);
    EXPECT_NE(reading.pcTime.GetSeconds(), 0u);
    EXPECT_TRUE(reading.deviceTime.IsValid());
    EXPECT_EQ(notifier.DeviceDisconnects(), 0);
}

TEST_F(FacadeHeartbeat, TheLastDeviceStatusIsZeroBeforeAnyReading)
{
    EXPECT_EQ(facade.GetLastDeviceStatus(), 0);
    HeartbeatSnapshot_s reading;
    facade.GetLastHeartbeatTime(&reading);
    EXPECT_EQ(reading.pcTime.GetSeconds(), 0u);
}

struct LostLineCase
{
    const char* name;
    bool stopServer; // else the instrument drops the line in its next answer
};

class FacadeLostLine : public FacadeHeartbeat, public testing::WithParamInterface<LostLineCase>
{
};

TEST_P(FacadeLostLine, PostsOneDisconnectAndMakesNoFurtherRequest)
{
    ConnectWithQuickHeartbeat(Instrument());
    ASSERT_TRUE(WaitForLifelines(1));

    if (GetParam().stopServer) {
        server.Stop();
    } else {
        velsim::FaultRule drop;
        drop.kind = velsim::FaultKind::DropAfter;
        drop.value = 0;
        host.Faults().Add(drop);
    }
    ASSERT_TRUE(notifier.WaitFor([](int, int disconnects) { return disconnects >= 1; }));
    const uint64_t framesAtNotice = host.Frames();
    const int lifelinesAtNotice = notifier.LifelinePackets();

    // The thread has ended: the view's disconnect joins it at once and nothing more was asked.
    EXPECT_TRUE(facade.IsConnected());
    EXPECT_EQ(facade.Disconnect(), 0u);
    EXPECT_EQ(notifier.DeviceDisconnects(), 1);
    EXPECT_EQ(notifier.LifelinePackets(), lifelinesAtNotice);
    EXPECT_EQ(host.Frames(), framesAtNotice);
}

INSTANTIATE_TEST_SUITE_P(Cases, FacadeLostLine,
                         testing::Values(LostLineCase{"ServerStopped", true},
                                         LostLineCase{"LineDropped", false}),
                         [](const testing::TestParamInfo<LostLineCase>& info) { return info.param.name; });

TEST_F(FacadeHeartbeat, ABusyAnswerPostsNothingAndTheReadingsGoOn)
{
    ConnectWithQuickHeartbeat(Instrument());
    ASSERT_TRUE(WaitForLifelines(1));

    velsim::FaultRule busy;
    busy.kind = velsim::FaultKind::Busy;
    busy.from = host.Faults().Transactions();
    busy.times = 1;
    host.Faults().Add(busy);
    const int before = notifier.LifelinePackets();

    ASSERT_TRUE(WaitForLifelines(before + 2));
    EXPECT_EQ(notifier.DeviceDisconnects(), 0);
    EXPECT_TRUE(facade.IsDeviceReady());
}

TEST_F(FacadeHeartbeat, DisconnectStopsTheReadings)
{
    ConnectWithQuickHeartbeat(Instrument());
    ASSERT_TRUE(WaitForLifelines(1));
    ASSERT_EQ(facade.Disconnect(), 0u);
    const uint64_t frames = host.Frames();
    const int lifelines = notifier.LifelinePackets();
    // A second heartbeat start is refused once the instrument is gone.
    EXPECT_EQ(facade.StartHeartbeatThread(), kServiceInvalidDeviceType);
    EXPECT_EQ(host.Frames(), frames);
    EXPECT_EQ(notifier.LifelinePackets(), lifelines);
    EXPECT_EQ(notifier.DeviceDisconnects(), 0);
}

TEST_F(FacadeHeartbeat, UninitializeWithARunningHeartbeatStopsItFirst)
{
    ConnectWithQuickHeartbeat(Instrument());
    ASSERT_TRUE(WaitForLifelines(1));
    // No disconnect first: the thread must not outlive the services object it reads through.
    EXPECT_EQ(facade.Uninitialize(), 0u);
    const int lifelines = notifier.LifelinePackets();
    EXPECT_FALSE(facade.IsDeviceReady());
    EXPECT_EQ(notifier.LifelinePackets(), lifelines);
}

TEST_F(FacadeHeartbeat, TheIntervalIsChosenByTheLineUnlessConfigured)
{
    EXPECT_EQ(CMVesk::HeartbeatIntervalFor(kConnectionSerial), 5000u);
    EXPECT_EQ(CMVesk::HeartbeatIntervalFor(kConnectionTcpIp), 5000u);
    EXPECT_EQ(CMVesk::HeartbeatIntervalFor(kConnectionModem), 60000u);

    // The settings store's own key (one word) is not the heartbeat's.
    CRegistryKey general;
    ASSERT_EQ(general.Create(HKEY_CURRENT_USER, u"Software\\Tarnix\\Velmora\\General Settings"),
              ERROR_SUCCESS);
    ASSERT_EQ(general.SetDWORDValue(u"DashboardInterval", 1234), ERROR_SUCCESS);
    EXPECT_EQ(CMVesk::HeartbeatIntervalFor(kConnectionSerial), 5000u);

    SetDashboardInterval(0); // unbounded: 0 reads continuously
    EXPECT_EQ(CMVesk::HeartbeatIntervalFor(kConnectionSerial), 0u);
    SetDashboardInterval(2000);
    EXPECT_EQ(CMVesk::HeartbeatIntervalFor(kConnectionTcpIp), 2000u);
}

// The dashboard on TCP/IP moves as often as on a serial line, and a lost instrument is found as soon.
// Counted, not timed: a TCP/IP and a serial connection read side by side, each to an instrument of its
// own, and while the serial line makes three more readings the TCP/IP one makes at least two (readings
// a minute apart would make one at most).
TEST_F(FacadeHeartbeat, OnTcpIpTheReadingsComeAsOftenAsOnASerialLine)
{
    Serve(Instrument());
    ASSERT_EQ(facade.Connect(TcpConnection()), 0u);
    // The TCP/IP heartbeat tells the fixture's notifier from its first reading on.
    ASSERT_TRUE(WaitForLifelines(1));

    velsim::InstrumentHost serialHost{clock};
    velsim::SimServer serialServer{serialHost};
    std::string error;
    ASSERT_TRUE(serialHost.Install(Instrument(), error)) << error;
    velsim::ServerOptions onPty;
    onPty.line = velsim::ServerOptions::Line::Pty;
    onPty.framing = velsim::Framing::Rtu;
    ASSERT_TRUE(serialServer.Start(onPty, error)) << error;
    platform::SetExtraSerialPortPaths({serialServer.PtyPath()});
    RecordingViewNotifier serialNotifier;
    CSlaveIdDiscovery serialDiscovery;
    CMVesk serialFacade{[&serialDiscovery] {
        return std::make_unique<CMVeskServices>(ModbusClock{{}, [](uint32_t) {}}, serialDiscovery);
    }};
    ASSERT_EQ(serialFacade.Initialize(), 0u);
    ASSERT_EQ(serialFacade.Connect(SerialConnection()), 0u);

    ASSERT_TRUE(serialNotifier.WaitFor([](int lifeline, int) { return lifeline >= 1; }));
    const int tcpAtFirstSerial = notifier.LifelinePackets();
    EXPECT_TRUE(serialNotifier.WaitFor([](int lifeline, int) { return lifeline >= 4; }, std::chrono::seconds(60)));
    const int tcpReadings = notifier.LifelinePackets() - tcpAtFirstSerial;
    EXPECT_GE(tcpReadings, 2) << "while the serial line read three times";
    EXPECT_EQ(notifier.DeviceDisconnects(), 0);
    EXPECT_EQ(serialNotifier.DeviceDisconnects(), 0);

    serialFacade.Disconnect();
    serialFacade.Uninitialize();
    serialServer.Stop();
}

struct AlarmCase
{
    const char* name;
    uint32_t status;
    const char* text;
    int result;
};

class FacadeStatusAlarms : public FacadeHeartbeat, public testing::WithParamInterface<AlarmCase>
{
};

TEST_P(FacadeStatusAlarms, TextAndResultFollowTheStatusBits)
{
    velsim::InstrumentDescription desc = Instrument();
    desc.device.status = GetParam().status;
    ConnectWithQuickHeartbeat(desc);
    ASSERT_TRUE(WaitForLifelines(1));

    CWideString text;
    EXPECT_EQ(facade.BuildStatusAlarmText(text), GetParam().result);
    EXPECT_EQ(text.ToUtf8(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FacadeStatusAlarms,
    testing::Values(
        AlarmCase{
            "HighAlarmAndBit9", 0x0201,
            "Error(s): 1, Warning(s): 0\n----------------------------------------\n E: Sensor High Alarm", 2},
        AlarmCase{"LowBatteryAndMemory", 0x6000,
                  "Error(s): 0, Warning(s): 2\n----------------------------------------"
                  "\n W: Low Battery\n W: Low Memory",
                  1},
        AlarmCase{"ErrorsBeforeWarnings", 0x0C12,
                  "Error(s): 2, Warning(s): 2\n----------------------------------------"
                  "\n E: Device Reset Occurred\n E: Device Malfunction"
                  "\n----------------------------------------"
                  "\n W: Sensor High Warning\n W: Sensor Calibration Warning",
                  2},
        AlarmCase{"Nothing", 0, "No Errors or Warnings", 0}),
    [](const testing::TestParamInfo<AlarmCase>& info) { return info.param.name; });

} // namespace
