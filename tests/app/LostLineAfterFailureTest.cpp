// A write sequence that meets a stopped instrument, through the real main view and the real message
// boxes (their modal loops run what the heartbeat posts meanwhile): the failure box comes first and
// alone, then the lost-line box, with nothing asked of the line between them.

#include "MainViewTestSupport.h"

#include "app/QtPromptSink.h"
#include "controls/CCheckedTreeCtrl.h"
#include "controls/CListCtrlEx.h"
#include "controls/LongWait.h"
#include "controls/WidgetTexts.h"
#include "modbus/ModbusCommSettings.h"
#include "platform/SerialPortTable.h"
#include "services/ILocationMaster.h"
#include "sitedb/CLocation.h"
#include "support/ScopedLanguage.h"
#include "support/SimFaults.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/calibration/CDlgMainCalibrate.h"
#include "ui/logging/CDlgMainLogging.h"
#include "ui/logging/CDlgWizardLogSetupBase.h"
#include "ui/logging/CDlgWizardLogSetupBasicInformation.h"
#include "ui/logging/CDlgWizardLogSetupLoggingMethod.h"
#include "ui/logging/CDlgWizardLogSetupSelectParameters.h"
#include "ui/setup/CDlgPopupSensorSetup.h"
#include "ui/setup/CDlgWizardLevelSetupBase.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTreeWidgetItem>

#include <string>
#include <vector>

namespace lost_line_after_failure_test {

constexpr char kConnectionLost[] = "Connection to device is lost. Disconnected....";
constexpr char kLevelNotSaved[] = "Could not save level configuration!";
// How long the user reads each box: shorter and longer than the heartbeat takes to find the line gone.
constexpr int kReadingTimes[] = {20, 500};

// Reads every box that opens for a while, as a user does, and then presses its default button; notes
// what was up under it and how many transactions the instrument had seen when it opened and closed.
class BoxReader
{
public:
    struct Box
    {
        std::string text;
        bool overAnotherBox = false;
        uint64_t transactionsAtOpen = 0;
        uint64_t transactionsAtClose = 0;
    };

    BoxReader(velsim::InstrumentHost& host, int readingMs) : m_host(host), m_readingMs(readingMs)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start(5);
    }
    const std::vector<Box>& Boxes() const { return m_boxes; }

private:
    struct Open
    {
        QPointer<QMessageBox> box;
        size_t index;
        QElapsedTimer since;
    };
    void Look()
    {
        auto* top = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (top && (m_open.empty() || m_open.back().box != top)) {
            Box seen;
            seen.text = top->text().toStdString();
            seen.overAnotherBox = !m_open.empty() && m_open.back().box;
            seen.transactionsAtOpen = m_host.Faults().Transactions();
            m_boxes.push_back(seen);
            m_open.push_back({top, m_boxes.size() - 1, {}});
            m_open.back().since.start();
            return;
        }
        if (!m_open.empty() && m_open.back().box && m_open.back().since.elapsed() >= m_readingMs) {
            const Open reading = m_open.back();
            m_open.pop_back();
            m_boxes[reading.index].transactionsAtClose = m_host.Faults().Transactions();
            reading.box->defaultButton()->click();
        }
        while (!m_open.empty() && !m_open.back().box) {
            m_open.pop_back();
        }
    }

    velsim::InstrumentHost& m_host;
    const int m_readingMs;
    std::vector<Box> m_boxes;
    std::vector<Open> m_open;
    QTimer m_timer;
};

class LostLineAfterFailureTest : public MainViewTest, public testing::WithParamInterface<int>
{
protected:
    // Short time-outs, one retry: a silent line is found in a fraction of a second.
    struct CommSetting
    {
        const char16_t* name;
        uint32_t shortValue;
        uint32_t defaultValue;
    };
    static constexpr CommSetting kCommSettings[] = {
        {u"Read Register TO", 60, 500},
        {u"Write Register TO", 60, 500},
    };
    void SetUp() override
    {
        MainViewTest::SetUp();
        for (const CommSetting& s : kCommSettings) {
            SetDword(HKEY_LOCAL_MACHINE, kModbusCommKey, s.name, s.shortValue);
        }
        ReadCommSettings();
    }
    void TearDown() override
    {
        MainViewTest::TearDown();
        for (const CommSetting& s : kCommSettings) {
            SetDword(HKEY_LOCAL_MACHINE, kModbusCommKey, s.name, s.defaultValue);
        }
        ReadCommSettings();
    }
    static void ReadCommSettings()
    {
        GetReadRegisterTO();
        GetWriteRegisterTO();
    }

    // Connected to a level logger, the start-up question declined, the Sensor panel shown with the
    // level logger's sensor selected.
    CDlgMainCalibrate* ShowSensorPanel()
    {
        Serve(Instrument(1));
        if (HasFatalFailure() || !ConnectAnswering({})) {
            return nullptr;
        }
        m_boxes.QueueAnswers({kMessageBoxIdNo});
        QCoreApplication::sendPostedEvents(&View());
        if (!View().SwitchMainPanel(kSensorPanelIndex)) {
            return nullptr;
        }
        auto* panel = qobject_cast<CDlgMainCalibrate*>(View().Panel(kSensorPanelIndex));
        if (panel && panel->List().GetItemCount() > 0) {
            panel->List().SelectItem(0);
        }
        return panel;
    }

    // Connected to the instrument, the start-up question declined, the Logging panel shown.
    CDlgMainLogging* ShowLoggingPanel(const velsim::InstrumentDescription& instrument)
    {
        Serve(instrument);
        if (HasFatalFailure() || !ConnectAnswering({})) {
            return nullptr;
        }
        m_boxes.QueueAnswers({kMessageBoxIdNo});
        QCoreApplication::sendPostedEvents(&View());
        if (!View().SwitchMainPanel(kLoggingPanelIndex)) {
            return nullptr;
        }
        return qobject_cast<CDlgMainLogging*>(View().Panel(kLoggingPanelIndex));
    }

    // The failure box alone, then the lost-line box after it, with nothing asked of the line between.
    static void ExpectTheFailureBoxThenTheLostLineBox(const BoxReader& reader, const char* failure)
    {
        const std::vector<BoxReader::Box>& boxes = reader.Boxes();
        std::string all;
        for (const BoxReader::Box& box : boxes) {
            all += box.text + (box.overAnotherBox ? " [over another box]" : "") + "\n--\n";
        }
        SCOPED_TRACE(all);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text.rfind(failure, 0), 0u);
        EXPECT_EQ(boxes[1].text, kConnectionLost);
        EXPECT_FALSE(boxes[1].overAnotherBox);
        EXPECT_EQ(boxes[1].transactionsAtOpen, boxes[0].transactionsAtClose);
    }
    // Until the view has disconnected and both boxes are closed; then whatever the closing left queued
    // is delivered (with the line closed and the heartbeat ended, nothing else can bring a box).
    bool WaitForTwoBoxesClosed(const BoxReader& reader)
    {
        const bool closed = QTest::qWaitFor(
            [&] {
                return reader.Boxes().size() >= 2 && !QApplication::activeModalWidget() &&
                       !m_vesk.IsConnected();
            },
            20000);
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        return closed;
    }

    // The real boxes from here on, until the test ends.
    void UseRealBoxes()
    {
        m_previousSink = SetPromptSink(&m_realBoxes);
        m_realBoxesInstalled = true;
    }
    ~LostLineAfterFailureTest() override
    {
        if (m_realBoxesInstalled) {
            SetPromptSink(m_previousSink);
        }
    }

    QtPromptSink m_realBoxes;
    IPromptSink* m_previousSink = nullptr;
    bool m_realBoxesInstalled = false;
};

// The level set-up's Finish when the instrument stops answering: its box, read by the user while the
// heartbeat finds the line gone, then the lost-line box, which closes the wizard.
TEST_P(LostLineAfterFailureTest, ALevelFinishOnAStoppedInstrumentGivesItsBoxThenTheLostLineBox)
{
    CDlgMainCalibrate* panel = ShowSensorPanel();
    ASSERT_NE(panel, nullptr);
    UseRealBoxes();
    BoxReader reader(m_host, GetParam());
    bool wizardClosed = false;
    ModalDialogDriver<CDlgWizardLevelSetupBase> wizardDriver([&](CDlgWizardLevelSetupBase& wizard) {
        AddFaultFromNow(m_host, "silence");
        FindControl<QAbstractButton>(&wizard, CDlgWizardLevelSetupBase::kFinishButton)->click();
        wizardClosed = QTest::qWaitFor([&] { return !wizard.isVisible(); }, 20000);
        if (!wizardClosed) {
            wizard.reject();
        }
    });
    ModalDialogDriver<CDlgPopupSensorSetup> setupDriver([&](CDlgPopupSensorSetup& setup) {
        // The level logger's third parameter, its level, opens the level set-up.
        auto* parameters = FindControl<QComboBox>(&setup, CDlgPopupSensorSetup::kParameterCombo);
        parameters->setCurrentIndex(2);
        emit parameters->activated(2);
        FindControl<QAbstractButton>(&setup, CDlgPopupSensorSetup::kConfigureButton)->click();
        if (setup.isVisible()) {
            setup.reject();
        }
    });
    panel->SetupSelectedSensor();
    ASSERT_TRUE(setupDriver.Acted());
    ASSERT_TRUE(wizardDriver.Acted());
    ASSERT_TRUE(WaitForTwoBoxesClosed(reader));

    ExpectTheFailureBoxThenTheLostLineBox(reader, kLevelNotSaved);
    EXPECT_TRUE(wizardClosed);
    EXPECT_FALSE(m_vesk.IsConnected());
}

// The log set-up's Finish when the instrument stops answering after the site was written: the wizard's
// box, then the lost-line box.
TEST_P(LostLineAfterFailureTest, ALogFinishOnAStoppedInstrumentGivesItsBoxThenTheLostLineBox)
{
    CLocation site;
    site.name = u"Well field";
    ASSERT_EQ(GetLocationMasterInterface()->AddSiteRecord(site), 0);
    CDlgMainLogging* panel = ShowLoggingPanel(Instrument(1));
    ASSERT_NE(panel, nullptr);
    UseRealBoxes();
    BoxReader reader(m_host, GetParam());
    bool walked = false;
    ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
        auto* basic = qobject_cast<CDlgWizardLogSetupBasicInformation*>(w.PageOfStep(kStepBasicInformation));
        FindControl<QComboBox>(basic, CDlgWizardLogSetupBasicInformation::kSiteCombo)
            ->setCurrentText("Well field");
        FindControl<QLineEdit>(basic, CDlgWizardLogSetupBasicInformation::kLogNameEdit)->setText("Well7");
        w.OnNext();
        auto* parameters =
            qobject_cast<CDlgWizardLogSetupSelectParameters*>(w.PageOfStep(kStepSelectParameters));
        // The first parameter, unless the entries kept from an earlier wizard have it already.
        QTreeWidgetItem* first = parameters->Tree().topLevelItem(0)->child(0);
        if (first->checkState(0) != Qt::Checked) {
            parameters->Tree().OnItemCheckToggled(first);
        }
        w.OnNext();
        auto* method = qobject_cast<CDlgWizardLogSetupLoggingMethod*>(w.PageOfStep(kStepLoggingMethod));
        FindControl<QAbstractButton>(method, CDlgWizardLogSetupLoggingMethod::kMethodRadios[0])->click();
        for (int i = 0; i < 10 && w.GetStep() != kStepSummary; ++i) {
            w.OnNext();
        }
        walked = w.GetStep() == kStepSummary;
        if (!walked) {
            w.OnCancelWizard();
            return;
        }
        // The new log's number and the site held are read; the instrument stops at the site's write
        // (the first write of the finish), whatever the heartbeat read meanwhile.
        AddFaultFromNow(m_host, "silence,startfn=16");
        w.OnFinish();
        if (w.isVisible()) {
            w.OnCancelWizard();
        }
    });
    panel->NewLog();
    ASSERT_TRUE(driver.Acted());
    ASSERT_TRUE(walked);
    ASSERT_TRUE(WaitForTwoBoxesClosed(reader));
    ExpectTheFailureBoxThenTheLostLineBox(reader, "Unable to set site name.");
    EXPECT_FALSE(m_vesk.IsConnected());
}

// A log command given while the heartbeat waits for an instrument that has stopped answering: once the
// heartbeat has found the line gone the command is not sent, and the lost-line box names it.
class CommandOnSilentLineTest : public LostLineAfterFailureTest
{
protected:
    // The Logging panel on an instrument holding the one log "Well 3" (number 3) in `state`; null when the
    // panel or its log list did not come.
    CDlgMainLogging* ShowLogNumber3(uint16_t state)
    {
        velsim::InstrumentDescription instrument = Instrument(1);
        velsim::LogDescription log;
        log.fileNumber = 3;
        log.name = u"Well 3";
        log.site = u"North field";
        log.status = state;
        log.channels = {{1, 1}};
        instrument.logs = {log};
        CDlgMainLogging* panel = ShowLoggingPanel(instrument);
        return panel != nullptr && panel->RefreshLogList(3, true) == 1 ? panel : nullptr;
    }

    // The texts of the boxes shown since the `first` box request, questions left out.
    std::vector<std::string> BoxesShownSince(size_t first) const
    {
        std::vector<std::string> shown;
        const std::vector<MessageBoxRequest> boxes = m_boxes.Requests();
        for (size_t i = first; i < boxes.size(); ++i) {
            if ((boxes[i].style & kMessageBoxIconMask) != kMessageBoxIconQuestion) {
                shown.push_back(boxes[i].text.ToUtf8());
            }
        }
        return shown;
    }

    static std::string Joined(const std::vector<std::string>& boxes)
    {
        std::string all;
        for (const std::string& box : boxes) {
            all += box + "\n--\n";
        }
        return all;
    }

    void GiveCommandWhileTheHeartbeatWaits(uint16_t state, int answer, void (CDlgMainLogging::*command)(),
                                           const char16_t* commandName)
    {
        CDlgMainLogging* panel = ShowLogNumber3(state);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->GetSelectedLogNumber(), 3);

        // The instrument stops; the heartbeat's next request waits for an answer that never comes.
        AddFaultFromNow(m_host, "silence");
        const uint64_t frames = m_host.Frames();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_host.Frames() > frames; }, 10000));
        const uint64_t heartbeatFrames = m_host.Frames();
        const size_t boxesBefore = m_boxes.Requests().size();
        m_boxes.QueueAnswers({answer});
        (panel->*command)();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_vesk.IsConnected(); }, 10000));
        // What the line saw after the heartbeat's request: at most that request's retry (the connection's
        // one), nothing of the command nor of anything else run while it waited.
        constexpr uint64_t kHeartbeatRetries = 1;
        const uint64_t framesSinceTheHeartbeat = m_host.Frames() - heartbeatFrames;
        m_host.Faults().Clear();

        const std::vector<std::string> shown = BoxesShownSince(boxesBefore);
        SCOPED_TRACE(Joined(shown));
        EXPECT_LE(framesSinceTheHeartbeat, kHeartbeatRetries)
            << "the line was asked while the command waited";
        ASSERT_EQ(shown.size(), 1u);
        const QString notSent = QString::fromUtf16(ProgramText(u"%1 was not sent: %2"))
                                    .arg(QString::fromUtf16(ProgramText(commandName)), kConnectionLost);
        EXPECT_EQ(shown[0], notSent.toStdString());
    }
};

TEST_F(CommandOnSilentLineTest, StopGivenWhileTheHeartbeatWaitsIsNamedInTheLostLineBox)
{
    GiveCommandWhileTheHeartbeatWaits(12, kMessageBoxIdYes, &CDlgMainLogging::StopLog, u"Stop the log");
}

// Stop of a running log sent to an instrument that stops answering at it: the box says that the log may
// still be running (as the instrument, still logging, has it), and the next connect shows the log as the
// instrument holds it.
TEST_F(CommandOnSilentLineTest, AStopOnASilentLineSaysTheLogMayStillRunAndTheNextConnectShowsItRunning)
{
    constexpr int kStatusColumn = 7;
    CDlgMainLogging* panel = ShowLogNumber3(12);
    ASSERT_NE(panel, nullptr);
    const QString running = panel->List().GetItemText(0, kStatusColumn);
    const size_t boxesBefore = m_boxes.Requests().size();
    m_boxes.QueueAnswers({kMessageBoxIdYes});
    // The instrument stops answering at the stop's write, whatever the heartbeat read before it.
    AddFaultFromNow(m_host, "silence,startfn=101");
    panel->StopLog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_vesk.IsConnected(); }, 10000));
    m_host.Faults().Clear();
    const std::vector<std::string> shown = BoxesShownSince(boxesBefore);
    SCOPED_TRACE(Joined(shown));
    const uint16_t held = m_host.With([](velsim::Instrument& i) { return i.Logs().Find(3)->status; });
    ASSERT_EQ(held, 12) << "the instrument stopped the log";
    const std::string mayRun = ToQString(ProgramText(u"The log may still be running.")).toStdString();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [&](const std::string& box) { return box.find(mayRun) != std::string::npos; }));

    ASSERT_TRUE(ConnectAnswering({kMessageBoxIdNo}));
    QCoreApplication::sendPostedEvents(&View());
    ASSERT_TRUE(View().SwitchMainPanel(kLoggingPanelIndex));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->List().GetItemCount() == 1; }, 5000));
    EXPECT_EQ(panel->List().GetItemText(0, kStatusColumn), running);
}

TEST_F(CommandOnSilentLineTest, DeleteGivenWhileTheHeartbeatWaitsIsNamedInTheLostLineBox)
{
    GiveCommandWhileTheHeartbeatWaits(14, kMessageBoxIdOk, &CDlgMainLogging::DeleteLog, u"Delete the log");
}

// A log command on a serial line whose instrument has stopped answering between two heartbeat readings.
// The command's own box says what became of it (not sent when the log's state could not be read first,
// or sent and its outcome unknown), and for a stop that the log may still be running; it shows under the
// notice that names the command, and the lost-line box follows it at once, with nothing more asked of
// the line.
struct SilentSerialCommand
{
    size_t language; // in kTestLanguages
    uint16_t state;
    // The directory the panel read is older than the instrument's directory cache keeps: the command
    // reads the log's state from the instrument first.
    bool stateFromInstrument;
    void (CDlgMainLogging::*command)();
    int answer; // to the command's question, if it asks one
    uint32_t failureText;
    const char16_t* notice;
    const char16_t* outcome;
    bool mayStillRun;
};

constexpr const char16_t* kNotSent = u"The log's state could not be read: the command was not sent.";
constexpr const char16_t* kUnknown =
    u"The log's state could not be read back: whether the instrument carried out the command is unknown.";

class CommandOnSilentSerialLineTest : public CommandOnSilentLineTest
{
protected:
    // The stop's memory-and-battery note goes first, with the file command's time-out.
    static constexpr CommSetting kFileCommand{u"File Write Cmd TO", 200, 2000};
    void SetUp() override
    {
        CommandOnSilentLineTest::SetUp();
        SetDword(HKEY_LOCAL_MACHINE, kModbusCommKey, kFileCommand.name, kFileCommand.shortValue);
    }
    void TearDown() override
    {
        CommandOnSilentLineTest::TearDown();
        SetDword(HKEY_LOCAL_MACHINE, kModbusCommKey, kFileCommand.name, kFileCommand.defaultValue);
        platform::SetExtraSerialPortPaths({});
    }

    // The Logging panel over a serial line to an instrument on a pseudo-terminal that holds the one log
    // "Well 3" in `state`; the heartbeat reads once a minute. Null when the panel or its list did not come.
    CDlgMainLogging* ShowLogNumber3OnSerialLine(uint16_t state)
    {
        SetDword(HKEY_CURRENT_USER, u"Software\\Tarnix\\Vel-mora\\General Settings", u"DashboardInterval",
                 60000);
        velsim::InstrumentDescription instrument = Instrument(1);
        velsim::LogDescription log;
        log.fileNumber = 3;
        log.name = u"Well 3";
        log.site = u"North field";
        log.status = state;
        log.channels = {{1, 1}};
        instrument.logs = {log};
        std::string error;
        velsim::ServerOptions options;
        options.line = velsim::ServerOptions::Line::Pty;
        options.framing = velsim::Framing::Rtu;
        if (!m_host.Install(instrument, error) || !m_server.Start(options, error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        platform::SetExtraSerialPortPaths({m_server.PtyPath()});
        CConnectionParams connection = Settings().GetDefaultConnection();
        connection.connectionMethod = kConnectionSerial;
        connection.serialPort = platform::kFirstExtraSerialPort;
        connection.SetFactoryDefaultSerial();
        connection.retryCount = 1;
        connection.defaultConnection = 1;
        if (!Settings().SetDefaultConnection(connection) || !ConnectAnswering({})) {
            return nullptr;
        }
        m_boxes.QueueAnswers({kMessageBoxIdNo});
        QCoreApplication::sendPostedEvents(&View());
        if (!View().SwitchMainPanel(kLoggingPanelIndex)) {
            return nullptr;
        }
        auto* panel = qobject_cast<CDlgMainLogging*>(View().Panel(kLoggingPanelIndex));
        return panel != nullptr && panel->RefreshLogList(3, true) == 1 ? panel : nullptr;
    }

    void GiveCommandOnTheSilentLine(const SilentSerialCommand& c)
    {
        const ScopedLanguage language(kTestLanguages[c.language]);
        CDlgMainLogging* panel = ShowLogNumber3OnSerialLine(c.state);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->GetSelectedLogNumber(), 3);
        if (c.stateFromInstrument) {
            m_vesk.GetDevice()->SetLogDirCacheRefreshInterval(0);
        }
        struct Seen
        {
            std::string notice;
            uint64_t transactions;
        };
        std::vector<Seen> seen;
        m_boxes.OnEachBox([&](const MessageBoxRequest&) {
            seen.push_back({LongWait::ShownOperation().toStdString(), m_host.Faults().Transactions()});
        });
        const size_t boxesBefore = m_boxes.Requests().size();
        m_boxes.QueueAnswers({c.answer});
        AddFaultFromNow(m_host, "silence");
        (panel->*c.command)();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m_vesk.IsConnected(); }, 20000));
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        const uint64_t transactionsAtEnd = m_host.Faults().Transactions();
        m_boxes.OnEachBox({});
        m_host.Faults().Clear();

        std::vector<std::string> shown;
        std::vector<Seen> seenShown;
        const std::vector<MessageBoxRequest> boxes = m_boxes.Requests();
        for (size_t i = boxesBefore; i < boxes.size(); ++i) {
            if ((boxes[i].style & kMessageBoxIconMask) != kMessageBoxIconQuestion) {
                shown.push_back(boxes[i].text.ToUtf8());
                seenShown.push_back(seen.at(i - boxesBefore));
            }
        }
        SCOPED_TRACE(Joined(shown));
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].rfind(MessageText(c.failureText).toStdString() + "\n", 0), 0u);
        EXPECT_NE(shown[0].find(ShownProgramText(c.outcome)), std::string::npos);
        EXPECT_EQ(shown[0].find(ShownProgramText(u"The log may still be running.")) != std::string::npos,
                  c.mayStillRun);
        EXPECT_EQ(seenShown[0].notice, ShownProgramText(c.notice));
        EXPECT_EQ(shown[1], MessageText(kConnectionLostText).toStdString());
        EXPECT_EQ(seenShown[1].transactions, seenShown[0].transactions)
            << "the line was asked between the boxes";
        EXPECT_EQ(transactionsAtEnd, seenShown[0].transactions);
        const uint16_t held = m_host.With([](velsim::Instrument& i) { return i.Logs().Find(3)->status; });
        EXPECT_EQ(held, c.state);
    }

    static constexpr uint32_t kConnectionLostText = 384;
};

TEST_F(CommandOnSilentSerialLineTest, AStopWhoseLogStateMeetsNoAnswerSaysItWasNotSentInGerman)
{
    GiveCommandOnTheSilentLine({2, 12, true, &CDlgMainLogging::StopLog, kMessageBoxIdYes, 473,
                                u"Stopping the log...", kNotSent, true});
}

TEST_F(CommandOnSilentSerialLineTest, AStopThatMeetsNoAnswerSaysTheLogMayStillRun)
{
    GiveCommandOnTheSilentLine({0, 12, false, &CDlgMainLogging::StopLog, kMessageBoxIdYes, 473,
                                u"Stopping the log...", kUnknown, true});
}

TEST_F(CommandOnSilentSerialLineTest, APauseWhoseLogStateMeetsNoAnswerSaysItWasNotSent)
{
    GiveCommandOnTheSilentLine({0, 12, true, &CDlgMainLogging::PauseLog, kMessageBoxIdYes, 475,
                                u"Pausing the log...", kNotSent, false});
}

TEST_F(CommandOnSilentSerialLineTest, AResumeThatMeetsNoAnswerSaysItsOutcomeIsUnknownInGerman)
{
    GiveCommandOnTheSilentLine({2, 13, false, &CDlgMainLogging::ResumeLog, kMessageBoxIdYes, 477,
                                u"Resuming the log...", kUnknown, false});
}

TEST_F(CommandOnSilentSerialLineTest, ADeleteThatMeetsNoAnswerSaysItsOutcomeIsUnknown)
{
    GiveCommandOnTheSilentLine({0, 14, false, &CDlgMainLogging::DeleteLog, kMessageBoxIdOk, 481,
                                u"Deleting the log...", kUnknown, false});
}

INSTANTIATE_TEST_SUITE_P(ReadFor, LostLineAfterFailureTest, testing::ValuesIn(kReadingTimes),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "ms";
                         });

} // namespace lost_line_after_failure_test
