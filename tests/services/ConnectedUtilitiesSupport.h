#pragma once
// Tests of the service-side utilities: the facade and the test instrument of the facade tests, with
// the process-wide store made for the test.

#include "FacadeTestSupport.h"

#include "services/CMVeskSecondaryServices.h"

class ConnectedUtilitiesTest : public FacadeTest
{
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        ASSERT_EQ(CreateSecondaryServices(), 1);
    }
    void TearDown() override
    {
        facade.Disconnect();
        ReleaseSecondaryServices();
        FacadeTest::TearDown();
    }

    // Connects over TCP and waits for the first heartbeat reading, so that the log status is known.
    void ConnectTo(const velsim::InstrumentDescription& desc)
    {
        Serve(desc);
        ASSERT_EQ(facade.Connect(TcpConnection()), 0u);
        ASSERT_TRUE(notifier.WaitFor([](int lifeline, int) { return lifeline >= 1; }));
    }

    ILocationMaster& Sites() { return *GetLocationMasterInterface(); }
    ISettings& Settings() { return *GetSettingsInterface(); }

    std::vector<CWideString> BoxTexts() const
    {
        std::vector<CWideString> texts;
        for (const MessageBoxRequest& request : sink.Requests()) {
            texts.push_back(request.text);
        }
        return texts;
    }
};
