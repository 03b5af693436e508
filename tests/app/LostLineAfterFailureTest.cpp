// A write sequence that meets a stopped instrument, through the real main view and the real message
// boxes (their modal loops run what the heartbeat posts meanwhile): the failure box comes first and
// alone, then the lost-line box, with nothing asked of the line between them.

#include "MainViewTestSupport.h"

#include "app/QtPromptSink.h"
#include "controls/CListCtrlEx.h"
#include "modbus/ModbusCommSettings.h"
#include "support/SimFaults.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/calibration/CDlgMainCalibrate.h"
#include "ui/setup/CDlgPopupSensorSetup.h"
#include "ui/setup/CDlgWizardLevelSetupBase.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <string>
#include <vector>

namespace lost_line_after_failure_test {

constexpr char kConnectionLost[] = "Connection to device is lost. Disconnected....";
constexpr char kLevelNotSaved[] = "Could not save level configuration!";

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

class LostLineAfterFailureTest : public MainViewTest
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
TEST_F(LostLineAfterFailureTest, ALevelFinishOnAStoppedInstrumentGivesItsBoxThenTheLostLineBox)
{
    CDlgMainCalibrate* panel = ShowSensorPanel();
    ASSERT_NE(panel, nullptr);
    UseRealBoxes();
    BoxReader reader(m_host, 1500);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.Boxes().size() >= 2 && !QApplication::activeModalWidget(); },
                                20000));
    QTest::qWait(300);

    const std::vector<BoxReader::Box>& boxes = reader.Boxes();
    std::string all;
    for (const BoxReader::Box& box : boxes) {
        all += box.text + (box.overAnotherBox ? " [over another box]" : "") + "\n--\n";
    }
    SCOPED_TRACE(all);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.rfind(kLevelNotSaved, 0), 0u);
    EXPECT_EQ(boxes[1].text, kConnectionLost);
    EXPECT_FALSE(boxes[1].overAnotherBox);
    // Nothing more is asked of the line once it is known lost.
    EXPECT_EQ(boxes[1].transactionsAtOpen, boxes[0].transactionsAtClose);
    EXPECT_TRUE(wizardClosed);
    EXPECT_FALSE(m_vesk.IsConnected());
}

} // namespace lost_line_after_failure_test
