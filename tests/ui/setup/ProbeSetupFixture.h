#pragma once
// The Device Setup panel against the test instrument, on a TCP port of 127.0.0.1 or on a
// pseudo-terminal (serial port 301): the heartbeat reads every 200 ms, boxes are recorded and answered
// from a queue, and the main view reconnects through the facade.

#include "support/SimOnPtyFixture.h"

#include "controls/ControlIds.h"
#include "foundation/CRegistryKey.h"
#include "modbus/ModbusCommSettings.h"
#include "sitedb/MessageTexts.h"
#include "support/FirmwareImageText.h"
#include "support/RecordingMessageSink.h"
#include "ui/setup/CDlgMain_ProbeSetup.h"
#include "ui/setup/CWorkerTickDialog.h"

#include "FaultPlan.h"
#include "support/LoopbackTcpConnection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

// Disconnects and connects again with the default connection, as the Connect command does.
class ReconnectingMainView : public NullMainView
{
public:
    explicit ReconnectingMainView(CMVesk& facade) : m_facade(facade) {}
    bool OnConnect() override
    {
        ++connects;
        return m_facade.Connect(GetSettingsInterface()->GetDefaultConnection()) == 0;
    }
    void Disconnect() override { m_facade.Disconnect(); }
    CMVesk* GetVesk() override { return &m_facade; }
    // Records the switch and refuses it: the panel under test is no panel of a view.
    bool SwitchMainPanel(int index) override
    {
        switches.push_back(index);
        return false;
    }
    int connects = 0;
    std::vector<int> switches;

private:
    CMVesk& m_facade;
};

class ProbeSetupTest : public SimOnPtyTest
{
protected:
    void SetUp() override
    {
        SimOnPtyTest::SetUp();
        SetDashboardInterval(200);
        m_previousPrompts = SetPromptSink(nullptr);
        boxes.emplace(kMessageBoxIdOk);
        CWorkerTickDialog::SetTickInterval(20);
    }
    void TearDown() override
    {
        if (m_shortUploadTimeOuts) {
            // The communication settings keep the last value read process-wide: put back the defaults.
            SetModbusCommDword(u"Flash Erase App TO", 90000);
            SetModbusCommDword(u"Flash Blk Write TO", 2000);
            SetModbusCommDword(u"Reboot To App Delay", 5000);
            GetFlashEraseAppTO();
            GetFlashBlkWriteTO();
            GetRebootToAppDelay();
        }
        CWorkerTickDialog::SetTickInterval(CWorkerTickDialog::kDefaultTickMs);
        panel.reset();
        facade.Disconnect();
        boxes.reset();
        SetPromptSink(m_previousPrompts);
        SimOnPtyTest::TearDown();
    }

    // Milliseconds between the heartbeat's readings of the connections made from now on.
    static void SetDashboardInterval(uint32_t ms)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, u"Software\\Tarnix\\Vel-mora\\General Settings"), ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(u"DashboardInterval", ms), ERROR_SUCCESS);
    }

    static velsim::InstrumentDescription Instrument(uint16_t typeId = 1)
    {
        return velsim::InstrumentDescription::Defaults(typeId);
    }

    void ServeOnTcp(const velsim::InstrumentDescription& desc)
    {
        std::string error;
        ASSERT_TRUE(host.Install(desc, error)) << error;
        ASSERT_TRUE(server.Start({}, error)) << error;
        const CConnectionParams c =
            LoopbackTcpConnection(server.Port(), 1, Settings().GetDefaultConnection());
        ASSERT_TRUE(Settings().SetDefaultConnection(c));
        ConnectAndMakePanel();
    }
    // The instrument served in RTU on a pseudo-terminal that the program lists as a serial port.
    void StartOnPty(const velsim::InstrumentDescription& desc) { ServeOnPty(desc); }
    void ServeOnPtyWith(const velsim::InstrumentDescription& desc)
    {
        ASSERT_NO_FATAL_FAILURE(StartOnPty(desc));
        StoreDefaultOnPty();
        ConnectAndMakePanel();
    }
    // The instrument on the serial line in memory, on the line's own clock, as the default connection;
    // with stopHeartbeat the heartbeat stops once it has read: every request from then on is the test's.
    void ServeOnMemoryLineWith(const velsim::InstrumentDescription& desc, bool stopHeartbeat = false)
    {
        ASSERT_NO_FATAL_FAILURE(ServeOnMemoryLine(desc));
        StoreDefaultOnPty();
        ASSERT_NO_FATAL_FAILURE(ConnectAndMakePanel());
        if (stopHeartbeat) {
            ASSERT_NO_FATAL_FAILURE(StopHeartbeatOnceIdle());
        }
    }
    // The heartbeat stopped once a reading under way has ended: every request from then on is the test's.
    void StopHeartbeatOnceIdle()
    {
        facade.EnableHeartbeatPolling(false);
        ASSERT_TRUE(facade.WaitForLineAfterHeartbeat());
    }
    // The instrument as the default connection, the panel made: on the serial line in memory with the
    // heartbeat stopped where the fixture is onMemoryLine (the fault tables: their waits cost no real
    // time, and a loaded machine changes nothing), else on the pseudo-terminal.
    void ServeWith(const velsim::InstrumentDescription& desc)
    {
        if (onMemoryLine) {
            ASSERT_NO_FATAL_FAILURE(ServeOnMemoryLineWith(desc, true));
        } else {
            ASSERT_NO_FATAL_FAILURE(ServeOnPtyWith(desc));
        }
    }
    // Whether the line in memory is silent now: its last request got no answer within waitMs.
    std::function<bool()> MemoryLineSilent(uint32_t waitMs)
    {
        return [this, waitMs] { return memoryLine->LastRequestUnanswered(waitMs); };
    }
    // The connection closed, and the line in memory taken away if there is one.
    void DisconnectFromLine()
    {
        facade.Disconnect();
        server.Stop();
        TakeMemoryLineAway();
    }
    void ConnectAndMakePanel()
    {
        ASSERT_EQ(facade.Connect(Settings().GetDefaultConnection()), 0u);
        ASSERT_TRUE(WaitForHeartbeats(1));
        MakePanel();
    }
    void MakePanel()
    {
        panel = std::make_unique<CDlgMain_ProbeSetup>(facade, Settings());
        panel->resize(1000, 700);
        panel->show();
        ASSERT_EQ(panel->RefreshDeviceSetupPage(), 1);
        panel->RefreshDeviceStatus();
    }
    // Waits for n more heartbeat readings.
    bool WaitForHeartbeats(int n)
    {
        int seen = 0;
        notifier.WaitFor([&](int lifeline, int) {
            seen = lifeline;
            return true;
        });
        return notifier.WaitFor([&](int lifeline, int) { return lifeline >= seen + n; });
    }
    void AddFault(const std::string& spec)
    {
        velsim::FaultRule rule;
        std::string error;
        ASSERT_TRUE(velsim::FaultPlan::Parse(spec, rule, error)) << error;
        host.Faults().Add(rule);
    }
    // An image file in the working folder's "Firmware" folder; its content.
    std::string WriteImage(const std::string& name, unsigned type, unsigned version, unsigned records = 4)
    {
        const std::string text = firmware_text::Image(firmware_text::DataRecords(records), type, version, 1, 3);
        const std::filesystem::path folder = Settings().GetFirmwareFolder().ToUtf8();
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << text;
        return text;
    }

    // A firmware upload that gets no answer waits a few hundred ms per block, not the default 90 s, and
    // as long for the instrument's restart after it.
    void ShortenUploadTimeOuts()
    {
        m_shortUploadTimeOuts = true;
        SetModbusCommDword(u"Flash Erase App TO", 300);
        SetModbusCommDword(u"Flash Blk Write TO", 300);
        SetModbusCommDword(u"Reboot To App Delay", 300);
    }
    static void SetModbusCommDword(const char16_t* name, uint32_t value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kModbusCommKey), ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(name, value), ERROR_SUCCESS);
    }

    template <class T = QWidget> T* Control(int id) { return FindControl<T>(panel.get(), id); }
    void Click(int id) { Control<QAbstractButton>(id)->click(); }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : boxes->Requests()) {
            texts.push_back(box.text.ToUtf8());
        }
        return texts;
    }
    static std::string Text(uint32_t id) { return LoadMessageText(id).ToUtf8(); }
    std::vector<uint16_t> DeviceCommands()
    {
        return host.With([](velsim::Instrument& i) { return i.DeviceCommandsSeen(); });
    }
    // The colour behind a state label's text (its right end holds no text).
    QColor Background(int id)
    {
        QWidget* label = Control(id);
        const QImage image = label->grab().toImage();
        return image.pixelColor(image.width() - 2, image.height() / 2);
    }

    // The instrument on the serial line in memory with the heartbeat stopped once it has read.
    bool onMemoryLine = false;
    std::optional<RecordingMessageSink> boxes;
    IPromptSink* m_previousPrompts = nullptr;
    bool m_shortUploadTimeOuts = false;
    ReconnectingMainView reconnecting{facade};
    std::unique_ptr<CDlgMain_ProbeSetup> panel;
};
