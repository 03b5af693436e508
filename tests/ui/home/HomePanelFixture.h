#pragma once
// The Home panel against the test instrument on a TCP port of 127.0.0.1: one sensor with Temp
// (parameter 1, unit C, 21.5) and Pres (parameter 2, unit PSI, 14.7), both shown, polled every second,
// UTC times as "YYYY-MM-DD" and "HH:mm:ss", a polling clock that starts at 2024-03-01 12:00:00 UTC,
// the test's own registry hives and folders, and prompts answered by the test.

#include "services/FakeHomePollClock.h"

#include "support/qt/RecordingPromptSink.h"
#include "services/CMVesk.h"
#include "services/CMVeskServices.h"
#include "services/CSettingsStore.h"
#include "services/CWinRegistryHandler.h"
#include "services/StoreTestSupport.h"
#include "ui/home/CDlgMainHome.h"

#include "Description.h"
#include "InstrumentHost.h"
#include "SimServer.h"
#include "support/LoopbackTcpConnection.h"

#include <QCoreApplication>

#include <memory>
#include <string>

// Brings what the polling thread handed over (readings, a failed write of the recording) to the panel and
// its views: the user-interface thread takes it when the hand-over wakes it, and the views get the
// events posted for their readings.
inline void DeliverHandOvers()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

class HomePanelTest : public StoreTest
{
protected:
    static constexpr int64_t kStartSeconds = 1709294400; // 2024-03-01 12:00:00 UTC

    void SetUp() override
    {
        StoreTest::SetUp();
        settings.SetDisplayParameters(u"1,1,2,1,");
        settings.SetDefaultPollUpdateRate(1);
        settings.SetUseUtc(true);
        settings.SetUseCustomFormats(true);
        settings.SetCustomDateFormat(u"YYYY-MM-DD");
        settings.SetCustomTimeFormat(u"HH:mm:ss");
        PutDword(HKEY_CURRENT_USER, u"Software\\Tarnix\\Vel-mora\\General Settings", u"DashboardInterval", 60000);
        ASSERT_EQ(services.Initialize(), 0u);
    }
    void TearDown() override
    {
        panel.reset();
        services.Disconnect();
        services.Uninitialize();
        server.Stop();
        StoreTest::TearDown();
    }

    static velsim::InstrumentDescription TwoParameterInstrument()
    {
        velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(1);
        desc.sensors.resize(1);
        desc.sensors[0].parameters = {{1, 1, 21.5f}, {2, 17, 14.7f}};
        desc.sensors[0].parameters[1].unitsMask = 0b11; // PSI and one more
        desc.logs.clear(); // its demo log records a third parameter
        return desc;
    }
    void ConnectInstrument(const velsim::InstrumentDescription& desc = TwoParameterInstrument())
    {
        std::string error;
        ASSERT_TRUE(host.Install(desc, error)) << error;
        ASSERT_TRUE(server.Start({}, error)) << error;
        ASSERT_EQ(services.Connect(LoopbackTcpConnection(server.Port())), 0u);
        services.EnableHeartbeatPolling(false);
    }
    void MakePanel()
    {
        panel = std::make_unique<CDlgMainHome>(services, settings, nullptr, &clock);
        panel->resize(800, 600);
    }
    // Lets the thread run n cycles: it is then in its n-th wait.
    void RunCycles(size_t n)
    {
        for (size_t i = 1; i <= n; ++i) {
            ASSERT_TRUE(clock.WaitForWaits(i));
            if (i < n) {
                clock.ReleaseWait();
            }
        }
    }

    velsim::SystemClock simClock;
    velsim::InstrumentHost host{simClock};
    velsim::SimServer server{host};
    RecordingPromptSink prompts{kMessageBoxIdOk};
    CSlaveIdDiscovery discovery;
    CMVesk services{[this] { return std::make_unique<CMVeskServices>(ModbusClock{{}, [](uint32_t) {}}, discovery); }};
    CWinRegistryHandler registry;
    CSettingsStore settings{registry};
    FakeHomePollClock clock{kStartSeconds};
    std::unique_ptr<CDlgMainHome> panel;
};
