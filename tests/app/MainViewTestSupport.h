#pragma once
// The main view over the real service layer and the test instrument in process: the instrument on a
// TCP port of 127.0.0.1 is the settings' default connection, the heartbeat reads every 200 ms, boxes
// are recorded and answered by the test, and the view's notices arrive as posted events.

#include "AppTestSupport.h"

#include "app/CDlgDashboard.h"
#include "app/CVelmoraView.h"
#include "app/QtViewNotifier.h"
#include "controls/ControlIds.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ISettings.h"

#include "Description.h"
#include "InstrumentHost.h"
#include "SimServer.h"

#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Records the boxes and lets the test look at the windows while each one is up.
class ObservingMessageSink : public RecordingMessageSink
{
public:
    explicit ObservingMessageSink(std::function<void(const MessageBoxRequest&)> onShow)
        : m_onShow(std::move(onShow))
    {
    }
    int Show(const MessageBoxRequest& request) override
    {
        m_onShow(request);
        return RecordingMessageSink::Show(request);
    }

private:
    std::function<void(const MessageBoxRequest&)> m_onShow;
};

class MainViewTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_EQ(CreateSecondaryServices(), 1);
        SetDword(HKEY_CURRENT_USER, u"Software\\Tarnix\\Vel-mora\\General Settings", u"DashboardInterval",
                 200);
        ASSERT_EQ(m_vesk.Initialize(), 0u);
    }
    void TearDown() override
    {
        // The heartbeat posts to the notifier until the disconnect has stopped it.
        m_vesk.Disconnect();
        m_notifier.reset();
        m_view.reset();
        m_vesk.Uninitialize();
        m_server.Stop();
        ReleaseSecondaryServices();
    }

    static velsim::InstrumentDescription Instrument(uint16_t typeId = 1)
    {
        return velsim::InstrumentDescription::Defaults(typeId);
    }

    // Serves the instrument and makes it the default connection.
    void Serve(const velsim::InstrumentDescription& desc)
    {
        std::string error;
        ASSERT_TRUE(m_host.Install(desc, error)) << error;
        ASSERT_TRUE(m_server.Start({}, error)) << error;
        CConnectionParams connection = Settings().GetDefaultConnection();
        connection.connectionMethod = kConnectionTcpIp;
        connection.ipAddress = u"127.0.0.1";
        connection.ipPort = m_server.Port();
        connection.transmissionModeIndex = 2;
        connection.deviceAddress = 1;
        connection.retryCount = 1;
        connection.defaultConnection = 1;
        ASSERT_TRUE(Settings().SetDefaultConnection(connection));
    }

    static ISettings& Settings() { return *GetSettingsInterface(); }

    // The view shown at 1000 x 700 after its initial update, with the start-up question still posted.
    CVelmoraView& View()
    {
        if (!m_view) {
            m_view = std::make_unique<CVelmoraView>(
                MainViewServices{m_vesk, Settings(), *GetLocationMasterInterface(), m_application});
            m_view->resize(1000, 700);
            m_view->OnInitialUpdate();
            // Shown, so that resizing lays the strips out at once.
            m_view->show();
            m_notifier = std::make_unique<QtViewNotifier>(*m_view);
        }
        return *m_view;
    }

    // Connects through the Connect command, answering every question with the given buttons.
    bool ConnectAnswering(std::initializer_list<int> answers)
    {
        m_boxes.QueueAnswers(answers);
        return View().OnConnect();
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : m_boxes.Requests()) {
            texts.push_back(box.text.ToUtf8());
        }
        return texts;
    }
    bool BoxShown(const std::string& text) const
    {
        for (const std::string& shown : BoxTexts()) {
            if (shown == text) {
                return true;
            }
        }
        return false;
    }

    QString PcClockText() { return FindControl<QLabel>(View().Dashboard(), kPcClockLabelId)->text(); }
    QString DeviceClockText() { return FindControl<QLabel>(View().Dashboard(), kDeviceClockLabelId)->text(); }

    // Waits until a heartbeat has moved the dashboard's PC clock on (it shows whole seconds).
    bool WaitForDashboardRefresh()
    {
        const QString before = PcClockText();
        return QTest::qWaitFor([&] { return PcClockText() != before; }, 10000);
    }

    velsim::SystemClock m_clock;
    velsim::InstrumentHost m_host{m_clock};
    velsim::SimServer m_server{m_host};
    CMVesk m_vesk;
    FixedApplicationState m_application{true};
    std::unique_ptr<CVelmoraView> m_view;
    std::unique_ptr<QtViewNotifier> m_notifier;
};
