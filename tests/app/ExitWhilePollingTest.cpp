// The program ends while Home polls the instrument: the windows close (Home stops and joins its polling
// thread) before the device services disconnect and go.
#include "AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CVelmoraView.h"
#include "services/CMVeskServices.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ISettings.h"
#include "ui/home/CDlgMainHome.h"

#include "Description.h"
#include "InstrumentHost.h"
#include "SimServer.h"

#include <QTest>

#include <atomic>

namespace {

// The real services, noting whether Home still polled when the line was closed.
class DisconnectWatchingServices : public CMVeskServices
{
public:
    explicit DisconnectWatchingServices(std::atomic<int>& pollingAtDisconnect)
        : m_pollingAtDisconnect(pollingAtDisconnect)
    {
    }
    uint32_t Disconnect() override
    {
        m_pollingAtDisconnect = CDlgMainHome::IsPollingRunning() ? 1 : 0;
        return CMVeskServices::Disconnect();
    }

private:
    std::atomic<int>& m_pollingAtDisconnect;
};

using ExitWhilePollingTest = AppFixture;

TEST_F(ExitWhilePollingTest, HomeStopsItsThreadBeforeTheServicesDisconnect)
{
    velsim::SystemClock clock;
    velsim::InstrumentHost host{clock};
    velsim::SimServer server{host};
    std::string error;
    ASSERT_TRUE(host.Install(velsim::InstrumentDescription::Defaults(1), error)) << error;
    ASSERT_TRUE(server.Start({}, error)) << error;

    std::atomic<int> pollingAtDisconnect{-1};
    CVelmoraApp app(LockFolder(), [&] { return std::make_unique<DisconnectWatchingServices>(pollingAtDisconnect); });
    // The start-up question is declined; the test connects itself once the connection is set.
    m_boxes.QueueAnswers({kMessageBoxIdNo});
    ASSERT_TRUE(app.InitInstance());
    QCoreApplication::processEvents();
    CConnectionParams connection = GetSettingsInterface()->GetDefaultConnection();
    connection.connectionMethod = kConnectionTcpIp;
    connection.ipAddress = u"127.0.0.1";
    connection.ipPort = server.Port();
    connection.transmissionModeIndex = 2;
    connection.deviceAddress = 1;
    connection.retryCount = 1;
    connection.defaultConnection = 1;
    ASSERT_TRUE(GetSettingsInterface()->SetDefaultConnection(connection));

    CVelmoraView& view = *app.GetMainFrame()->GetActiveView();
    ASSERT_TRUE(view.OnConnect());
    ASSERT_TRUE(view.HomePanel());
    ASSERT_EQ(view.HomePanel()->StartPolling(), 0u);
    ASSERT_TRUE(CDlgMainHome::IsPollingRunning());
    app.ExitInstance();

    EXPECT_EQ(pollingAtDisconnect.load(), 0);
    EXPECT_FALSE(CDlgMainHome::IsPollingRunning());
    server.Stop();
}

} // namespace
