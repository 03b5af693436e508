#pragma once
// The Logging panel and its tool-bar page against the test instrument on a TCP port of 127.0.0.1:
// logs as each test describes them, the heartbeat every 200 ms, the test's own registry hives and
// folders, boxes answered by the test, and a main view that records the Edit command flags and the
// messages posted to the Home panel.

#include "controls/CListCtrlEx.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "foundation/MessageStringTable.h"
#include "foundation/SystemStringTable.h"
#include "platform/SerialPort.h"
#include "platform/SerialPortTable.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/CMVeskServices.h"
#include "services/CSettingsStore.h"
#include "services/CWinRegistryHandler.h"
#include "services/ILocationMaster.h"
#include "services/MyDataTreeRefreshRequest.h"
#include "services/StoreTestSupport.h"
#include "sitedb/CLocation.h"
#include "support/qt/NullMainView.h"
#include "support/qt/RecordingPromptSink.h"
#include "texts/ProgramTexts.h"
#include "ui/logging/CDlgControlPanelLogging.h"
#include "ui/logging/CDlgMainLogging.h"

#include "Description.h"
#include "InstrumentHost.h"
#include "SimServer.h"
#include "support/LoopbackTcpConnection.h"
#include "support/SimMemoryLine.h"
#include "support/SteppedLineClock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The list column that shows a log's state.
inline constexpr int kStatusColumn = 7;

// Records the command flags the panel sets, the event types posted to the Home panel, the My Data tree
// requests, the refills of the dashboard's site list and the logs it was asked to show in My Data.
class LoggingMainView : public NullMainView
{
public:
    class Receiver : public QWidget
    {
    public:
        std::vector<int> events;

    protected:
        bool event(QEvent* e) override
        {
            if (e->type() >= QEvent::User) {
                events.push_back(static_cast<int>(e->type()));
                return true;
            }
            return QWidget::event(e);
        }
    };

    // Keeps the My Data tree requests posted to it and counts the requests to rebuild the whole tree.
    class TreeReceiver : public QObject
    {
    public:
        std::vector<MyDataTreeRefreshRequest_s> requests;
        int rebuilds = 0;

    protected:
        bool event(QEvent* e) override
        {
            if (auto* message = dynamic_cast<WindowMessageEvent*>(e)) {
                if (message->Payload()) {
                    requests.push_back(*message->Payload());
                } else {
                    ++rebuilds;
                }
                return true;
            }
            return QObject::event(e);
        }
    };

    QWidget* Panel(int index) const override { return index == kHomePanelIndex ? &home : nullptr; }
    // The requests go to a real My Data panel once a test sets one.
    QObject* GetMyDataPanel() override { return myDataPanel ? myDataPanel : &tree; }
    bool FillDashboardSiteCombo() override
    {
        ++dashboardRefills;
        return true;
    }
    void ShowItemInMyData(const QString& site, const QString& file) override
    {
        shownInMyData.push_back({site, file});
    }
    void EnableCopyCommand(bool on) override { copy = on; }
    void EnableCutCommand(bool on) override { cut = on; }
    void EnablePasteCommand(bool on) override { paste = on; }
    void SetPasteCommandReason(const QString& reason) override { pasteReason = reason; }
    void EnableDeleteCommand(bool on) override { deleteItem = on; }

    mutable Receiver home;
    TreeReceiver tree;
    QPointer<QObject> myDataPanel;
    int dashboardRefills = 0;
    std::vector<std::pair<QString, QString>> shownInMyData; // site and log file
    std::optional<bool> copy, cut, paste, deleteItem;
    QString pasteReason;
};

class LoggingPanelTest : public StoreTest
{
protected:
    static constexpr uint32_t kT1 = 1709294400; // 2024-03-01 12:00:00 UTC
    static constexpr uint32_t kT2 = kT1 + 86400;
    static constexpr uint32_t kT3 = kT2 + 86400;

    // The site that the log set-up wizard's tests choose: "Well field", 100 m up at 51.5° N.
    static void AddWellFieldSite()
    {
        CLocation site;
        site.name = u"Well field";
        site.latitude = 51.5;
        site.longitude = 359.875;
        site.elevation = 100.0;
        site.elevationUnit = 38;
        ASSERT_EQ(GetLocationMasterInterface()->AddSiteRecord(site), 0);
    }

    void SetUp() override
    {
        StoreTest::SetUp();
        // The heartbeat's own key, apart from the settings store's General Settings.
        PutDword(HKEY_CURRENT_USER, u"Software\\Tarnix\\Vel-mora\\General Settings", u"DashboardInterval", 200);
        ASSERT_EQ(services.Initialize(), 0u);
    }
    void TearDown() override
    {
        page.reset();
        panel.reset();
        services.Disconnect();
        services.Uninitialize();
        server.Stop();
        TakeMemoryLineAway();
        platform::SetExtraSerialPortPaths({});
        SelectTextTables(0);
        StoreTest::TearDown();
    }

    // The message, system and program texts of the language index; English again when the test ends.
    static void SelectTextTables(int languageIndex)
    {
        SelectMessageStringTable(languageIndex);
        LoadSystemStringOverride(languageIndex);
        SelectProgramTextLanguage(languageIndex);
    }

    // A log of one channel (port 1, parameter 1) in that state; rows at the given times make its stop.
    static velsim::LogDescription Log(uint16_t number, const char16_t* name, uint16_t status,
                                      std::vector<uint32_t> rowTimes = {})
    {
        velsim::LogDescription log;
        log.fileNumber = number;
        log.name = name;
        log.site = u"North field";
        log.status = status;
        log.channels = {{1, 1}};
        if (!rowTimes.empty()) {
            log.start = velsim::DeviceTime{rowTimes.front() - 3600, 0};
        }
        for (uint32_t t : rowTimes) {
            log.rows.push_back({velsim::DeviceTime{t, 0}, {1.5f}});
        }
        return log;
    }
    static velsim::InstrumentDescription Instrument(std::vector<velsim::LogDescription> logs)
    {
        velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(1);
        desc.logs = std::move(logs);
        return desc;
    }
    // The fault tables meet the instrument on a serial line in memory, on the line's own clock: their
    // waits cost no real time and every run of a case gives the same line. The others on a TCP port.
    virtual bool OnMemoryLine() const { return false; }
    void Connect(const velsim::InstrumentDescription& desc)
    {
        std::string error;
        ASSERT_TRUE(host.Install(desc, error)) << error;
        ConnectToInstalled();
    }
    // Connects to the instrument installed, with that many retries of a request that got no answer.
    void ConnectToInstalled(uint16_t retryCount = 1)
    {
        if (OnMemoryLine()) {
            if (!memoryLine) {
                m_memory.PutInPlace(host);
            }
            CConnectionParams c = settings.GetDefaultConnection();
            c.connectionMethod = kConnectionSerial;
            c.serialPort = platform::kFirstExtraSerialPort;
            c.SetFactoryDefaultSerial();
            c.retryCount = retryCount;
            ASSERT_EQ(services.Connect(c), 0u);
            return;
        }
        if (!serverStarted) {
            std::string error;
            ASSERT_TRUE(server.Start({}, error)) << error;
            serverStarted = true;
        }
        ASSERT_EQ(services.Connect(LoopbackTcpConnection(server.Port(), retryCount)), 0u);
    }
    void MakePanel()
    {
        panel = std::make_unique<CDlgMainLogging>(services, settings);
        page = std::make_unique<CDlgControlPanelLogging>(*panel);
        panel->resize(1000, 400);
    }
    // Connects to an instrument with these logs and shows the panel as the main view does.
    void ShowPanelWith(std::vector<velsim::LogDescription> logs)
    {
        Connect(Instrument(std::move(logs)));
        MakePanel();
        panel->DeleteCopiedLogConfiguration();
        ASSERT_EQ(panel->RefreshLogList(), 1);
    }
    // Waits until the heartbeat has read that state of the active log; false after 30 s of frames.
    bool WaitForHeartbeatStatus(uint16_t status)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (services.GetLastDeviceStatus() != status) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            host.WaitForFrames(host.Frames() + 1, std::chrono::seconds(5));
        }
        return true;
    }
    // Waits for the first heartbeat reading; false after 30 s of frames.
    bool WaitForHeartbeat()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (HeartbeatSnapshot_s reading; services.GetLastHeartbeatTime(&reading) == 0 && reading.pcTime.IsZero();) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            host.WaitForFrames(host.Frames() + 1, std::chrono::seconds(5));
        }
        return true;
    }
    int RowOf(uint16_t logNumber) const
    {
        const auto& dir = panel->Directory();
        for (uint32_t i = 0; i < dir.GetCount(); ++i) {
            if (dir[i].fileNumber == logNumber) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    void Select(uint16_t logNumber) { panel->SelectLogByNumber(logNumber); }
    uint16_t InstrumentStatusOf(uint16_t logNumber)
    {
        return host.With([&](velsim::Instrument& i) {
            velsim::SimLog* log = i.Logs().Find(logNumber);
            return log ? log->status : uint16_t(0);
        });
    }
    QString Cell(uint16_t logNumber, int column) const { return panel->List().GetItemText(RowOf(logNumber), column); }
    // The texts of the boxes shown so far, and whether one showed the message of that id.
    std::vector<QString> BoxTexts() const
    {
        std::vector<QString> texts;
        for (const MessageBoxRequest& box : prompts.Boxes()) {
            texts.push_back(ToQString(box.text));
        }
        return texts;
    }
    bool ShowedMessage(uint32_t id) const
    {
        const QString text = MessageText(id);
        for (const QString& shown : BoxTexts()) {
            // The facade's boxes add a line with the result code.
            if (shown == text || shown.startsWith(text + QLatin1Char('\n'))) {
                return true;
            }
        }
        return false;
    }

    // Called with no connection open.
    void TakeMemoryLineAway() { m_memory.TakeAway(); }

    velsim::SystemClock simClock;
    velsim::InstrumentHost host{simClock};
    velsim::SimServer server{host};
    bool serverStarted = false;
    MemoryLineInPlace m_memory;
    SteppedLineClock& lineClock = m_memory.clock;
    std::shared_ptr<SimMemoryLine>& memoryLine = m_memory.line;
    RecordingPromptSink prompts{kMessageBoxIdOk};
    LoggingMainView view;
    CSlaveIdDiscovery discovery;
    // The channel's pauses take no time on the TCP port, and line time on the line in memory.
    CMVesk services{[this] {
        return std::make_unique<CMVeskServices>(ModbusClock{{},
                                                            [this](uint32_t ms) {
                                                                if (memoryLine) {
                                                                    LineClock::SleepMs(ms);
                                                                }
                                                            }},
                                                discovery);
    }};
    CWinRegistryHandler registry;
    CSettingsStore settings{registry};
    std::unique_ptr<CDlgMainLogging> panel;
    std::unique_ptr<CDlgControlPanelLogging> page;
};
