#pragma once
// Tests of the service-side utilities against the facade connected to the test instrument over TCP
// on 127.0.0.1, with the process-wide store made for the test and a recording view notifier.

#include "DeviceServicesSupport.h"

#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "support/RecordingViewNotifier.h"

class FacadeTest : public DeviceServicesTest
{
protected:
    void SetUp() override
    {
        DeviceServicesTest::SetUp();
        ASSERT_EQ(CreateSecondaryServices(), 1);
        ASSERT_EQ(facade.Initialize(), 0u);
    }
    void TearDown() override
    {
        facade.Disconnect();
        facade.Uninitialize();
        ReleaseSecondaryServices();
        DeviceServicesTest::TearDown();
    }

    // Connects and waits for the first heartbeat reading, so that the log status is known.
    void ConnectTo(const velsim::InstrumentDescription& desc)
    {
        Serve(desc);
        ASSERT_EQ(facade.Connect(TcpConnection()), 0u);
        ASSERT_TRUE(notifier.WaitFor([](int lifeline, int) { return lifeline >= 1; }));
    }

    ILocationMaster& Sites() { return *GetLocationMasterInterface(); }
    ISettings& Settings() { return *GetSettingsInterface(); }

    // Before the facade: the heartbeat thread keeps the notifier it found at its start.
    RecordingViewNotifier notifier;
    CMVesk facade{[this] { return std::make_unique<CMVeskServices>(ModbusClock{{}, [](uint32_t) {}}, discovery); }};
};
