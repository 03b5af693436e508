// The program ends while Home polls the instrument: Home stops and joins its polling thread before the
// view notifier it posts to goes, and before the device services disconnect and go.
#include "AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CVelmoraView.h"
#include "services/CMVeskServices.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ISettings.h"
#include "services/IViewNotifier.h"
#include "ui/home/CDlgMainHome.h"

#include "Description.h"
#include "InstrumentHost.h"
#include "SimServer.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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

// The real services, holding the polling thread's first sensor read until the program's exit has
// taken the notifier away or a second has passed, and noting whether the notifier was still there
// when the read returned to Home (which posts to it when the line is lost).
class ReadHoldingServices : public CMVeskServices
{
public:
    // notifierAfterRead: 1 when the notifier was there, 0 when it was gone; it outlives the services.
    explicit ReadHoldingServices(std::atomic<int>& notifierAfterRead) : m_notifierAfterRead(notifierAfterRead) {}

    uint32_t ReadSensorValue(uint16_t port, uint16_t parameter, float& value, uint16_t& quality,
                             uint16_t& unitId) override
    {
        if (QThread::currentThread() != qApp->thread() && !m_held.exchange(true)) {
            {
                std::lock_guard guard(m_lock);
                m_inRead = true;
            }
            m_changed.notify_all();
            for (int i = 0; i < 1000 && GetViewNotifier(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            m_notifierAfterRead = GetViewNotifier() != nullptr ? 1 : 0;
        }
        return CMVeskServices::ReadSensorValue(port, parameter, value, quality, unitId);
    }

    bool WaitForRead()
    {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(5), [&] { return m_inRead; });
    }
private:
    std::atomic<bool> m_held{false};
    std::atomic<int>& m_notifierAfterRead;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_inRead = false;
};

class ExitWhilePollingTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        std::string error;
        ASSERT_TRUE(host.Install(velsim::InstrumentDescription::Defaults(1), error)) << error;
        ASSERT_TRUE(server.Start({}, error)) << error;
    }
    void TearDown() override
    {
        server.Stop();
        AppFixture::TearDown();
    }

    // Starts the program, connects to the test instrument and starts Home's polling.
    void StartPolling(CVelmoraApp& app)
    {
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
    }

    velsim::SystemClock clock;
    velsim::InstrumentHost host{clock};
    velsim::SimServer server{host};
};

TEST_F(ExitWhilePollingTest, HomeStopsItsThreadBeforeTheServicesDisconnect)
{
    std::atomic<int> pollingAtDisconnect{-1};
    CVelmoraApp app(LockFolder(), [&] { return std::make_unique<DisconnectWatchingServices>(pollingAtDisconnect); });
    StartPolling(app);
    app.ExitInstance();

    EXPECT_EQ(pollingAtDisconnect.load(), 0);
    EXPECT_FALSE(CDlgMainHome::IsPollingRunning());
}

TEST_F(ExitWhilePollingTest, TheViewNotifierOutlivesThePollingThread)
{
    std::atomic<int> notifierAfterRead{-1};
    ReadHoldingServices* services = nullptr;
    CVelmoraApp app(LockFolder(), [&] {
        auto made = std::make_unique<ReadHoldingServices>(notifierAfterRead);
        services = made.get();
        return made;
    });
    StartPolling(app);
    ASSERT_TRUE(services);
    ASSERT_TRUE(services->WaitForRead());
    app.ExitInstance();

    EXPECT_EQ(notifierAfterRead.load(), 1);
    EXPECT_FALSE(CDlgMainHome::IsPollingRunning());
}

} // namespace
