// The conductivity, pH, ORP and dissolved-oxygen commits with a fault from every transaction of the commit:
// the one box says what the sensor now holds, as the test instrument's registers hold it, or that this
// is unknown; never something false.

#include "CalibrationFixture.h"

#include "support/LateAnswerFaults.h"
#include "support/ScopedLanguage.h"
#include "support/ShortLineTimeOuts.h"
#include "support/SimFaults.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "foundation/TextFormat.h"
#include "ui/calibration/CDlgWizFrame_CalConductivity.h"
#include "ui/calibration/CDlgWizFrame_CalOlvar.h"
#include "ui/calibration/CDlgWizFrame_CalPHORP.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace calibration_commit_faults {

// Lasting faults and faults of two transactions (a request and its one retry), after which the
// instrument answers again and the read-back gets through. Every kind from the first two transactions;
// from the later ones the kinds whose boxes differ (a late answer and dropped bytes end in the time-out
// silence gives; a lasting fault leaves the read-back unknown wherever it starts).
constexpr const char* kFaults[] = {"silence",        "silence,times=2", "delay:200,times=2",
                                   "drop:3,times=2", "badcrc",          "badcrc,times=2",
                                   "busy",           "exception:4",     "exception:4,times=2"};
constexpr const char* kLaterFaults[] = {"silence,times=2", "badcrc,times=2", "busy", "exception:4,times=2"};
constexpr uint64_t kTransactionsWithEveryFault = 2;

// Every kind, and late answers at every lateness, lasting and once.
std::vector<std::string> EveryFault()
{
    std::vector<std::string> faults(std::begin(kFaults), std::end(kFaults));
    for (const bool lasting : {true, false}) {
        for (const std::string& late : LateAnswerFaults(lasting)) {
            faults.push_back(late);
        }
    }
    return faults;
}

const QString kFailed = QStringLiteral("Failed to commit new calibration to sensor.");
const QString kUnknown = QStringLiteral("What the sensor now holds could not be read back.");
const QString kPartly = QStringLiteral("The sensor may be only partly calibrated: calibrate it again.");

class CalibrationCommitFaultTest : public WithShortLineTimeOuts<CalibrationTest>
{
protected:
    bool OnMemoryLine() const override { return true; }
    void Connect(const velsim::InstrumentDescription& desc)
    {
        ConnectTo(desc);
        // The table counts the transactions of the commit alone.
        facade.EnableHeartbeatPolling(false);
    }

    // What one commit showed: the boxes from the commit on, the instrument's transaction count and
    // whether the line was silent as each was shown, whether it reached the summary, and the
    // transactions its fault hit (none: empty).
    struct Outcome
    {
        std::vector<QString> boxes;
        std::vector<uint64_t> transactionsAtBox;
        std::vector<bool> silentAtBox;
        bool committed = false;
        uint64_t faultFrom = 0;
        uint64_t faultTimes = 0;
    };

    // On the stabilisation page: sixteen readings and Finish; the cycle that asks for the commit runs
    // clean, the commit itself with the fault (none: empty) from its n-th transaction on.
    template <class Wizard>
    void CommitWith(Wizard& wizard, const std::string& fault, uint64_t n, Outcome& outcome)
    {
        for (int i = 0; i < 16; ++i) {
            ASSERT_NO_FATAL_FAILURE(RowCycle());
        }
        ASSERT_TRUE(wizard.FinishButton().isEnabled());
        wizard.FinishButton().click();
        const size_t waits = m_clock->Waits().size();
        m_clock->ReleaseWait();
        ASSERT_TRUE(m_clock->WaitForWaits(waits + 1));
        if (!fault.empty()) {
            velsim::FaultRule rule;
            std::string error;
            ASSERT_TRUE(velsim::FaultPlan::Parse(fault, rule, error)) << error;
            rule.from = host.Faults().Transactions() + n;
            host.Faults().Add(rule);
            outcome.faultFrom = rule.from;
            outcome.faultTimes = rule.times;
        }
        const size_t before = prompts.Boxes().size();
        m_start = host.Faults().Transactions();
        prompts.OnEachBox([&](const MessageBoxRequest&) {
            outcome.transactionsAtBox.push_back(host.Faults().Transactions());
            outcome.silentAtBox.push_back(memoryLine->LastRequestUnanswered(ShortLineTimeOuts::kTimeOutMs));
        });
        Deliver();
        prompts.OnEachBox({});
        m_end = host.Faults().Transactions();
        host.Faults().Clear();
        const std::vector<QString> all = BoxTexts();
        outcome.boxes.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        outcome.committed = wizard.isVisible() && wizard.GetActivePage() == &wizard.Summary();
        // A late answer still on its way is not taken for the next row's first request.
        memoryLine->Settle();
    }

    // Checks one row: a commit that went through shows no box and leaves the new calibration; a failed
    // one shows one box that says what the registers hold (or that it is unknown), and says the sensor
    // may be partly calibrated exactly where the registers hold neither the old calibration whole nor
    // the new, or could not be read. It says unknown only where the line gave no answer to the last
    // request before the box: that request fell inside the fault. Counts the boxes that told the held
    // values and those that told none.
    void CheckRow(const Outcome& outcome, const QString& held, bool oldCalibration, bool newCalibration)
    {
        if (outcome.committed) {
            for (const QString& box : outcome.boxes) {
                EXPECT_FALSE(box.startsWith(kFailed)) << box.toStdString();
            }
            EXPECT_TRUE(newCalibration);
            return;
        }
        ASSERT_EQ(outcome.boxes.size(), 1u);
        const QString& box = outcome.boxes[0];
        EXPECT_TRUE(box.startsWith(kFailed)) << box.toStdString();
        if (box.contains(kUnknown)) {
            EXPECT_TRUE(box.contains(kPartly)) << box.toStdString();
            // The request fell inside the fault, or the line gave no answer to it in time (a late answer
            // before it held it up).
            ASSERT_EQ(outcome.transactionsAtBox.size(), 1u);
            const uint64_t last = outcome.transactionsAtBox[0] - 1;
            EXPECT_TRUE((last >= outcome.faultFrom && last - outcome.faultFrom < outcome.faultTimes) ||
                        outcome.silentAtBox[0])
                << "the last request before the box (" << last - m_start << ") was answered\n"
                << box.toStdString();
            ++m_unknown;
            return;
        }
        EXPECT_EQ(box.contains(kPartly), !oldCalibration && !newCalibration)
            << box.toStdString() << "\nold " << oldCalibration << ", new " << newCalibration;
        ++m_readBack;
        EXPECT_TRUE(box.contains(QStringLiteral("\n\n") + held + QStringLiteral("\n\n")) ||
                    box.endsWith(QStringLiteral("\n\n") + held))
            << box.toStdString() << "\n--- registers:\n"
            << held.toStdString();
    }

    // One calibration of the sensor in the panel's row: the wizard opens with a clock of its own, its
    // first reading is delivered, act(wizard) runs it, and whatever is left open is cancelled.
    template <class Wizard> void CalibrateRow(int row, const std::function<void(Wizard&)>& act)
    {
        ASSERT_TRUE(SelectRow(row));
        NewRowClock();
        ModalDialogDriver<Wizard> driver([&](Wizard& wizard) {
            ASSERT_TRUE(m_clock->WaitForWaits(1));
            Deliver();
            act(wizard);
            if (wizard.isVisible()) {
                wizard.reject();
            }
        });
        EXPECT_TRUE(panel->CalibrateSelectedSensor());
        ASSERT_TRUE(driver.Acted());
    }

    // The pH/ORP wizard on the multi-sensor sonde's pH/ORP sensor: the channel's radio on the select
    // page, choose(wizard) on the first page of the channel, then the commit on the stabilisation page;
    // committed(wizard) runs after the commit.
    void CalibratePHORP(int channelRadio, const std::function<void(CDlgWizFrame_CalPHORP&)>& choose,
                        const std::string& fault, uint64_t n, Outcome& outcome,
                        const std::function<void(CDlgWizFrame_CalPHORP&)>& committed)
    {
        CalibrateRow<CDlgWizFrame_CalPHORP>(kPHORPRow, [&](CDlgWizFrame_CalPHORP& wizard) {
            FindControl<QRadioButton>(&wizard.SelectPage(), channelRadio)->click();
            wizard.NextButton().click();
            Deliver();
            choose(wizard);
            wizard.NextButton().click();
            if (wizard.GetActivePage() == &wizard.ORPStep2() || wizard.GetActivePage() == &wizard.PHStep2()) {
                CommitWith(wizard, fault, n, outcome);
                committed(wizard);
            }
        });
    }

    // Each row's engine gets a clock of its own: a wait ended by the engine's end is never released,
    // and a shared clock would count it against the next engine's first wait.
    void NewRowClock()
    {
        m_clock = std::make_unique<FakeHomePollClock>(1700000000);
        panel->SetEngineClock(m_clock.get());
    }
    void RowCycle()
    {
        const size_t waits = m_clock->Waits().size();
        m_clock->ReleaseWait();
        ASSERT_TRUE(m_clock->WaitForWaits(waits + 1));
        Deliver();
    }
    // A one-point pH 7 calibration chosen, at its reading step with one reading made.
    void ReachOnePointPH7Reading(CDlgWizFrame_CalPHORP& wizard)
    {
        FindControl<QRadioButton>(&wizard.SelectPage(), CDlgWizPage_CalPHORPSelect::kPHRadio)->click();
        wizard.NextButton().click();
        Deliver();
        Choose(&wizard.PHStep1(), CDlgWizPage_CalPHStep1::kBufferLists[0], kCalStandardPH7);
        Choose(&wizard.PHStep1(), CDlgWizPage_CalPHStep1::kBufferLists[1], kCalStandardNone);
        wizard.NextButton().click();
        ASSERT_EQ(wizard.GetActivePage(), &wizard.PHStep2());
        RowCycle();
    }

    float F32(uint16_t address)
    {
        return host.With([&](velsim::Instrument& i) { return i.Bank().GetF32(address); });
    }
    void SetF32(uint16_t address, float value)
    {
        host.With([&](velsim::Instrument& i) { i.Bank().SetF32(address, value); });
    }
    uint16_t SensorBase(uint16_t port)
    {
        return host.With([&](velsim::Instrument& i) { return i.Sensors().BaseOf(port); });
    }
    static QString Held(const std::u16string& text) { return QString::fromStdU16String(text); }
    // Whether a reading of the pH/ORP sensor reports calibrating, as the instrument does in calibration
    // mode.
    bool SensorCalibrating()
    {
        return host.With([&](velsim::Instrument& i) {
            const uint16_t base = i.Sensors().BaseOf(kPHORPPort);
            for (const velsim::SensorDescription& sensor : i.Sensors().Sensors()) {
                for (size_t k = 0; sensor.port == kPHORPPort && k < sensor.parameters.size(); ++k) {
                    const size_t quality = base + velsim::SensorBank::kHeaderSize +
                                           velsim::SensorBank::kParameterBlockSize * k + 4;
                    if (i.Bank().Get(static_cast<uint16_t>(quality)) == kSensorStatusCalibrating) {
                        return true;
                    }
                }
            }
            return false;
        });
    }

    // Runs the table over every transaction of a clean commit; run(fault, n, outcome) commits once,
    // check(outcome) compares. The clean commit's transactions are counted first.
    void RunTable(const std::function<void(const std::string&, uint64_t, Outcome&)>& run,
                  const std::function<void(const Outcome&)>& check)
    {
        Outcome clean;
        run("", 0, clean);
        ASSERT_TRUE(clean.committed);
        ASSERT_TRUE(clean.boxes.empty());
        const uint64_t transactions = m_end - m_start;
        ASSERT_GE(transactions, 3u);
        for (uint64_t n = 0; n < transactions; ++n) {
            const bool every = n < kTransactionsWithEveryFault;
            for (const std::string& fault :
                 every ? EveryFault()
                       : std::vector<std::string>(std::begin(kLaterFaults), std::end(kLaterFaults))) {
                SCOPED_TRACE(fault + " from transaction " + std::to_string(n) + " of " +
                             std::to_string(transactions));
                Outcome outcome;
                run(fault, n, outcome);
                if (HasFatalFailure()) {
                    return;
                }
                check(outcome);
            }
        }
        EXPECT_GT(m_readBack, 0);
        EXPECT_GT(m_unknown, 0);
    }

    // The multi-sensor sonde's pH/ORP sensor: the panel's fourth row, port 4.
    static constexpr int kPHORPRow = 3;
    static constexpr uint16_t kPHORPPort = 4;

    // A one-point calibration in the pH 7 buffer, committed with the fault from its n-th transaction.
    void CalibratePH7(const std::string& fault, uint64_t n, Outcome& outcome)
    {
        CalibratePHORP(
            CDlgWizPage_CalPHORPSelect::kPHRadio,
            [&](CDlgWizFrame_CalPHORP& wizard) {
                Choose(&wizard.PHStep1(), CDlgWizPage_CalPHStep1::kBufferLists[0], kCalStandardPH7);
                Choose(&wizard.PHStep1(), CDlgWizPage_CalPHStep1::kBufferLists[1], kCalStandardNone);
            },
            fault, n, outcome, [](CDlgWizFrame_CalPHORP&) {});
    }

    // The pH calibration registers of the pH/ORP sensor's block: the number of points, then value,
    // millivolts and temperature of points 1 to 3, then slope and offset of segments 1 and 2.
    static constexpr uint16_t kPHPointCount = 117;
    static constexpr uint16_t kPHPoints = 118;
    static constexpr uint16_t kPHSegments = 136;
    static constexpr uint16_t kPHCalibrationWords = 27;
    uint16_t PHRegister(uint16_t offset) { return static_cast<uint16_t>(SensorBase(kPHORPPort) + offset); }
    velsim::Bytes PHCalibration()
    {
        const uint16_t first = PHRegister(kPHPointCount);
        return host.With(
            [&](velsim::Instrument& i) { return i.Bank().GetBytes(first, kPHCalibrationWords); });
    }
    // An old calibration of two points and two segments, each of whose registers a one-point pH 7
    // calibration changes; its registers are returned.
    velsim::Bytes SetOldPHCalibration()
    {
        const float points[3][3] = {{4.0f, 170.0f, 11.0f}, {7.0f, -5.0f, 11.0f}, {0.0f, 0.0f, 0.0f}};
        const float segments[2][2] = {{-0.02f, 6.5f}, {-0.018f, 6.8f}};
        const uint16_t count = PHRegister(kPHPointCount);
        host.With([&](velsim::Instrument& i) { i.Bank().Set(count, 2); });
        for (uint16_t point = 0; point < 3; ++point) {
            for (uint16_t k = 0; k < 3; ++k) {
                SetF32(PHRegister(static_cast<uint16_t>(kPHPoints + 6 * point + 2 * k)), points[point][k]);
            }
        }
        for (uint16_t segment = 0; segment < 2; ++segment) {
            for (uint16_t k = 0; k < 2; ++k) {
                SetF32(PHRegister(static_cast<uint16_t>(kPHSegments + 4 * segment + 2 * k)),
                       segments[segment][k]);
            }
        }
        return PHCalibration();
    }
    // The labels of the pH read-back in a language.
    struct PHLines
    {
        const char16_t* heading;
        const char16_t* points;
        const char16_t* point;   // with the point's number as %u
        const char16_t* segment; // with the segment's number as %u
        const char16_t* slope;
        const char16_t* offset;
    };
    static constexpr PHLines kEnglishPHLines{u"The sensor now holds:", u"Points:", u"Point %u:",
                                             u"Line Segment %u",       u"Slope:",  u"Offset:"};
    // The pH calibration the registers hold, as the box is to say it: the number of points, each point
    // counted, both segments.
    std::u16string HeldPHCalibration(const PHLines& lines)
    {
        const uint16_t countRegister = PHRegister(kPHPointCount);
        const uint16_t count = host.With([&](velsim::Instrument& i) { return i.Bank().Get(countRegister); });
        std::u16string held =
            FormatTextOf(u"%s\n%-16s\t%u", lines.heading, lines.points, static_cast<uint32_t>(count));
        for (uint16_t point = 0; point < count && point < 3; ++point) {
            const uint16_t at = static_cast<uint16_t>(kPHPoints + 6 * point);
            held += FormatTextOf(u"\n%-16s\t%0.4f pH\t%0.4f mV\t%0.4f C",
                                 FormatTextOf(lines.point, static_cast<uint32_t>(point + 1)),
                                 F32(PHRegister(at)), F32(PHRegister(static_cast<uint16_t>(at + 2))),
                                 F32(PHRegister(static_cast<uint16_t>(at + 4))));
        }
        for (uint16_t segment = 0; segment < 2; ++segment) {
            const uint16_t at = static_cast<uint16_t>(kPHSegments + 4 * segment);
            held += FormatTextOf(u"\n%s\n%-16s\t%0.4f pH/mV\n%-16s\t%0.4f pH",
                                 FormatTextOf(lines.segment, static_cast<uint32_t>(segment + 1)), lines.slope,
                                 F32(PHRegister(at)), lines.offset,
                                 F32(PHRegister(static_cast<uint16_t>(at + 2))));
        }
        return held;
    }

    std::unique_ptr<FakeHomePollClock> m_clock;
    uint64_t m_start = 0;
    uint64_t m_end = 0;
    int m_readBack = 0;
    int m_unknown = 0;
};

// The conductivity sonde (type 10) reading 1400 µS/cm at 25.0 °C against the 1413 µS/cm standard; the
// old calibration a cell constant of 1.25 and an offset of 0.5.
TEST_F(CalibrationCommitFaultTest, EveryConductivityCommitBoxSaysWhatTheSensorHoldsOrThatItIsUnknown)
{
    constexpr uint16_t kCellOffsetRegister = 40128;
    constexpr uint16_t kCellConstantRegister = 40130;
    velsim::InstrumentDescription desc = velsim::InstrumentDescription::Defaults(10);
    std::vector<velsim::ParameterDescription>& p = desc.sensors[0].parameters;
    p[0].value = 1400.0f;
    p[1].value = 25.0f;
    p[2].value = 1400.0f;
    Connect(desc);
    const float newConstant = 1413.0f / 1400.0f;
    const auto run = [&](const std::string& fault, uint64_t n, Outcome& outcome) {
        SetF32(kCellConstantRegister, 1.25f);
        SetF32(kCellOffsetRegister, 0.5f);
        CalibrateRow<CDlgWizFrame_CalConductivity>(0, [&](CDlgWizFrame_CalConductivity& wizard) {
            Deliver();
            wizard.NextButton().click();
            if (wizard.GetActivePage() == &wizard.Step2()) {
                CommitWith(wizard, fault, n, outcome);
            }
        });
    };
    const auto check = [&](const Outcome& outcome) {
        const float constant = F32(kCellConstantRegister);
        const float offset = F32(kCellOffsetRegister);
        const QString held = Held(FormatTextOf(u"The sensor now holds:\n%-16s\t%0.4f\n%-16s\t%0.4f",
                                               u"Cell Constant:", constant, u"Cell Offset:", offset));
        CheckRow(outcome, held, constant == 1.25f && offset == 0.5f,
                 std::abs(constant - newConstant) < 1e-5f && offset == 0.0f);
    };
    RunTable(run, check);
}

// The multi-sensor sonde's ORP sensor (port 4) against ZoBell's solution; the old calibration a slope
// of 1 and an offset of 16.5 mV.
TEST_F(CalibrationCommitFaultTest, EveryORPCommitBoxSaysWhatTheSensorHoldsOrThatItIsUnknown)
{
    Connect(velsim::InstrumentDescription::Defaults(18));
    const uint16_t pointRegister = static_cast<uint16_t>(SensorBase(kPHORPPort) + 145);
    const uint16_t slopeRegister = static_cast<uint16_t>(SensorBase(kPHORPPort) + 151);
    const uint16_t offsetRegister = static_cast<uint16_t>(SensorBase(kPHORPPort) + 153);
    const auto point = [&] {
        return std::array<float, 3>{F32(pointRegister), F32(static_cast<uint16_t>(pointRegister + 2)),
                                    F32(static_cast<uint16_t>(pointRegister + 4))};
    };
    // The old point: a standard of 200 mV read as 180 mV at 21 C.
    const std::array<float, 3> oldPoint{200.0f, 180.0f, 21.0f};
    std::optional<float> newOffset;
    std::optional<std::array<float, 3>> newPoint;
    const auto run = [&](const std::string& fault, uint64_t n, Outcome& outcome) {
        for (uint16_t k = 0; k < 3; ++k) {
            SetF32(static_cast<uint16_t>(pointRegister + 2 * k), oldPoint[k]);
        }
        SetF32(slopeRegister, 1.0f);
        SetF32(offsetRegister, 16.5f);
        CalibratePHORP(
            CDlgWizPage_CalPHORPSelect::kORPRadio, [](CDlgWizFrame_CalPHORP&) {}, fault, n, outcome,
            [&](CDlgWizFrame_CalPHORP& wizard) {
                if (!newOffset) {
                    newOffset = wizard.PHORPEngine().GetOffset(0);
                    newPoint = point();
                }
            });
    };
    const auto check = [&](const Outcome& outcome) {
        const std::array<float, 3> held3 = point();
        const float slope = F32(slopeRegister);
        const float offset = F32(offsetRegister);
        const QString held = Held(FormatTextOf(
            u"The sensor now holds:\n%-16s\t%0.4f mV\t%0.4f mV\t%0.4f C\n%-16s\t%0.4f\n%-16s\t%0.4f mV",
            u"Point 1:", held3[0], held3[1], held3[2], u"Slope:", slope, u"Offset:", offset));
        ASSERT_TRUE(newOffset.has_value());
        // The slope of a one-point calibration stays 1: the point and the offset tell old from new.
        CheckRow(outcome, held, held3 == oldPoint && slope == 1.0f && offset == 16.5f,
                 held3 == *newPoint && slope == 1.0f && offset == *newOffset);
    };
    RunTable(run, check);
}

// The multi-sensor sonde's pH sensor (port 4), one point in the pH 7 buffer; the old calibration two
// points and two line segments.
TEST_F(CalibrationCommitFaultTest, EveryPHCommitBoxSaysWhatTheSensorHoldsOrThatItIsUnknown)
{
    Connect(velsim::InstrumentDescription::Defaults(18));
    const velsim::Bytes old = SetOldPHCalibration();
    std::optional<velsim::Bytes> written;
    const auto run = [&](const std::string& fault, uint64_t n, Outcome& outcome) {
        ASSERT_EQ(SetOldPHCalibration(), old);
        CalibratePH7(fault, n, outcome);
        if (!written && outcome.committed) {
            written = PHCalibration();
        }
    };
    const auto check = [&](const Outcome& outcome) {
        ASSERT_TRUE(written.has_value());
        const velsim::Bytes now = PHCalibration();
        CheckRow(outcome, Held(HeldPHCalibration(kEnglishPHLines)), now == old, now == *written);
    };
    RunTable(run, check);
}

// A failed commit in German: the box's read-back lines are German, their numbers with its decimal comma.
TEST_F(CalibrationCommitFaultTest, AFailedCommitInGermanSaysWhatTheSensorHoldsInGerman)
{
    const ScopedLanguage german(kTestLanguages[2]);
    Connect(velsim::InstrumentDescription::Defaults(18));
    SetOldPHCalibration();
    // The point is written, the first slope is refused; the read-back gets through.
    Outcome outcome;
    CalibratePH7("exception:4,times=1", 4, outcome);
    ASSERT_FALSE(outcome.committed);
    ASSERT_EQ(outcome.boxes.size(), 1u);
    const QString& box = outcome.boxes[0];
    const PHLines germanLines{u"Der Sensor enthält jetzt:", u"Punkte:",   u"Punkt %u:",
                              u"Geradenabschnitt %u",       u"Steigung:", u"Offset:"};
    const QString held = Held(HeldPHCalibration(germanLines));
    EXPECT_TRUE(box.contains(QStringLiteral("\n\n") + held + QStringLiteral("\n\n"))) << box.toStdString();
    EXPECT_TRUE(held.contains(QStringLiteral("-0,0200 pH/mV"))) << held.toStdString();
    EXPECT_TRUE(
        box.endsWith(QStringLiteral("Der Sensor ist möglicherweise nur teilweise kalibriert: Kalibrieren "
                                    "Sie ihn erneut.")))
        << box.toStdString();
}

// A pH calibration cancelled on its stabilisation page while the instrument refuses or does not answer
// one write of putting it back as it was (calibration mode off, the cache time-out, the end-of-message
// time-out): one box tells it with the instrument's error, whether the sensor stays in calibration mode
// and, for a time-out, what the instrument now holds of it; the other writes of the put-back go. A sensor
// left in calibration mode is out of it after the next connect.
TEST_F(CalibrationCommitFaultTest, ARefusedPutBackAfterCancelIsTold)
{
    struct Row
    {
        const char* fault;           // counted from the put-back's first write
        const char* error;           // the box's line of the instrument's error
        const char* calibrationMode; // what the box says of calibration mode (none: null)
        const char16_t* heldLine;    // the end-of-message time-out read back, as %u (none: null)
    };
    constexpr const char* kRefused = "Original Error: [81010004] Modbus Exception - Slave device failure.";
    constexpr Row kRows[] = {
        {"exception:4,from=0,times=1", kRefused,
         "The sensor stays in calibration mode: the next connection to the instrument takes it out of it.",
         nullptr},
        {"silence,from=0,times=2", "Original Error: [81000006] SerialComm - read timeout",
         "The sensor may still be in calibration mode: calibrate it again once the instrument answers.",
         nullptr},
        {"exception:4,from=2,times=1", kRefused, nullptr, u"The end-of-message time-out now reads %u ms."},
    };
    constexpr uint16_t kCacheTimeoutRegister = 49463;
    constexpr uint16_t kEosRegister = 49203;
    Connect(velsim::InstrumentDescription::Defaults(18));
    const auto registerValue = [&](uint16_t address) {
        return host.With([&](velsim::Instrument& i) { return i.Bank().Get(address); });
    };
    const uint16_t originalCacheTimeout = registerValue(kCacheTimeoutRegister);
    const uint16_t originalEos = registerValue(kEosRegister);
    ASSERT_NE(originalEos, kCalibrationEosMs);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.fault);
        size_t before = 0;
        CalibrateRow<CDlgWizFrame_CalPHORP>(kPHORPRow, [&](CDlgWizFrame_CalPHORP& wizard) {
            ASSERT_NO_FATAL_FAILURE(ReachOnePointPH7Reading(wizard));
            before = prompts.Boxes().size();
            AddFaultFromNow(host, row.fault);
            wizard.reject();
        });
        host.Faults().Clear();
        const bool leftInCalibration = row.calibrationMode != nullptr;
        EXPECT_EQ(SensorCalibrating(), leftInCalibration);
        EXPECT_EQ(registerValue(kCacheTimeoutRegister), originalCacheTimeout);
        const uint16_t eos = registerValue(kEosRegister);
        EXPECT_EQ(eos, row.heldLine ? kCalibrationEosMs : originalEos);
        const std::vector<QString> all = BoxTexts();
        ASSERT_EQ(all.size(), before + 1);
        QString expected =
            QStringLiteral("The instrument's settings for the calibration could not all be put back.\n") +
            QString::fromUtf8(row.error);
        if (row.calibrationMode) {
            expected += QStringLiteral("\n\n") + QString::fromUtf8(row.calibrationMode);
        }
        if (row.heldLine) {
            expected += QStringLiteral("\n\n") + Held(FormatTextOf(row.heldLine, uint32_t{eos}));
        }
        EXPECT_EQ(all.back(), expected) << all.back().toStdString();
        if (leftInCalibration) {
            facade.Disconnect();
            ConnectWithDefault();
            facade.EnableHeartbeatPolling(false);
            EXPECT_FALSE(SensorCalibrating());
        }
        // Set straight again for the next row, as a user would in the Modbus settings (the program's
        // copy of the end-of-message time-out does not see it: the row that leaves it comes last).
        host.With([&](velsim::Instrument& i) { i.Bank().Set(kEosRegister, originalEos); });
    }
}

// A pH calibration committed, then Finish on its summary while the instrument refuses calibration mode off:
// the box says the sensor stays in calibration mode, and the next connect takes it out.
TEST_F(CalibrationCommitFaultTest, ASensorLeftInCalibrationModeAfterACommitIsTold)
{
    Connect(velsim::InstrumentDescription::Defaults(18));
    size_t before = 0;
    Outcome outcome;
    CalibratePHORP(
        CDlgWizPage_CalPHORPSelect::kPHRadio,
        [&](CDlgWizFrame_CalPHORP& wizard) {
            Choose(&wizard.PHStep1(), CDlgWizPage_CalPHStep1::kBufferLists[0], kCalStandardPH7);
            Choose(&wizard.PHStep1(), CDlgWizPage_CalPHStep1::kBufferLists[1], kCalStandardNone);
        },
        "", 0, outcome,
        [&](CDlgWizFrame_CalPHORP& wizard) {
            ASSERT_EQ(wizard.GetActivePage(), &wizard.Summary());
            ASSERT_TRUE(wizard.FinishButton().isEnabled());
            before = prompts.Boxes().size();
            AddFaultFromNow(host, "exception:4,from=0,times=1");
            wizard.FinishButton().click();
            EXPECT_FALSE(wizard.isVisible());
        });
    host.Faults().Clear();
    ASSERT_TRUE(outcome.committed);
    EXPECT_TRUE(SensorCalibrating());
    const std::vector<QString> all = BoxTexts();
    ASSERT_EQ(all.size(), before + 1);
    EXPECT_EQ(all.back(),
              QStringLiteral("The instrument's settings for the calibration could not all be put back.\n"
                             "Original Error: [81010004] Modbus Exception - Slave device failure.\n\n"
                             "The sensor stays in calibration mode: the next connection to the instrument "
                             "takes it out of it."))
        << all.back().toStdString();
    facade.Disconnect();
    ConnectWithDefault();
    EXPECT_FALSE(SensorCalibrating());
}

// The put-back's calibration mode off refused in German: the box says in German that the sensor stays in
// calibration mode.
TEST_F(CalibrationCommitFaultTest, ASensorLeftInCalibrationModeIsToldInGerman)
{
    const ScopedLanguage german(kTestLanguages[2]);
    Connect(velsim::InstrumentDescription::Defaults(18));
    size_t before = 0;
    CalibrateRow<CDlgWizFrame_CalPHORP>(kPHORPRow, [&](CDlgWizFrame_CalPHORP& wizard) {
        ASSERT_NO_FATAL_FAILURE(ReachOnePointPH7Reading(wizard));
        before = prompts.Boxes().size();
        AddFaultFromNow(host, "exception:4,from=0,times=1");
        wizard.reject();
    });
    host.Faults().Clear();
    const std::vector<QString> all = BoxTexts();
    ASSERT_EQ(all.size(), before + 1);
    EXPECT_TRUE(all.back().endsWith(QStringLiteral(
        "\n\nDer Sensor bleibt im Kalibriermodus: Die nächste Verbindung mit dem Gerät beendet ihn.")))
        << all.back().toStdString();
}

// Cancel's put-back refused at one of its writes (calibration mode off, the cache time-out, the
// end-of-message time-out): the box says what the instrument now holds of the refused one, as its
// register reads afterwards.
TEST_F(CalibrationCommitFaultTest, ARefusedPutBackIsReadBack)
{
    struct Row
    {
        uint64_t transaction; // of the put-back, from 0
        uint16_t heldRegister;
        const char16_t* line;
        uint16_t calibrationValue; // what the calibration wrote there, which the refusal leaves
    };
    constexpr Row kRows[] = {
        {1, 49463, u"The measurement cache time-out now reads %u ms.", CCalDataPHORP::kCacheTimeoutMs},
        {2, 49203, u"The end-of-message time-out now reads %u ms.", kCalibrationEosMs},
    };
    Connect(velsim::InstrumentDescription::Defaults(18));
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.heldRegister);
        const auto registerValue = [&] {
            return host.With([&](velsim::Instrument& i) { return i.Bank().Get(row.heldRegister); });
        };
        const uint16_t original = registerValue();
        size_t before = 0;
        CalibrateRow<CDlgWizFrame_CalPHORP>(kPHORPRow, [&](CDlgWizFrame_CalPHORP& wizard) {
            ASSERT_NO_FATAL_FAILURE(ReachOnePointPH7Reading(wizard));
            before = prompts.Boxes().size();
            AddFaultFromNow(host, "exception:4,times=1,from=" + std::to_string(row.transaction));
            wizard.reject();
        });
        host.Faults().Clear();
        const uint16_t held = registerValue();
        EXPECT_EQ(held, row.calibrationValue);
        const std::vector<QString> all = BoxTexts();
        ASSERT_EQ(all.size(), before + 1);
        EXPECT_EQ(all.back(),
                  QStringLiteral("The instrument's settings for the calibration could not all be put back.\n"
                                 "Original Error: [81010004] Modbus Exception - Slave device failure.\n\n") +
                      Held(FormatTextOf(row.line, uint32_t{held})))
            << all.back().toStdString();
        // Set straight again for the next row, as a user would in the Modbus settings.
        host.With([&](velsim::Instrument& i) { i.Bank().Set(row.heldRegister, original); });
    }
}

// The line goes during a pH commit: the box says that the sensor may still be in calibration mode, for
// nothing takes it out over a lost line.
TEST_F(CalibrationCommitFaultTest, ACommitThatLostTheLineSaysTheSensorMayStayInCalibrationMode)
{
    Connect(velsim::InstrumentDescription::Defaults(18));
    SetOldPHCalibration();
    Outcome outcome;
    CalibratePH7("silence", 1, outcome);
    ASSERT_FALSE(outcome.committed);
    ASSERT_FALSE(outcome.boxes.empty());
    EXPECT_TRUE(outcome.boxes[0].startsWith(kFailed)) << outcome.boxes[0].toStdString();
    EXPECT_TRUE(outcome.boxes[0].contains(
        QStringLiteral("The sensor may still be in calibration mode: calibrate it again once the instrument "
                       "answers.")))
        << outcome.boxes[0].toStdString();
}

// The line goes during a pH commit and comes back: the next connect to the instrument takes the sensor
// out of calibration mode, so its readings no longer report calibrating, and gives it back the
// measurement cache and end-of-message time-outs it had before the calibration, without a box.
TEST_F(CalibrationCommitFaultTest,
       TheNextConnectTakesASensorLeftInCalibrationModeOutOfItAndPutsBackItsTimeOuts)
{
    constexpr uint16_t kCacheTimeoutRegister = 49463;
    constexpr uint16_t kEosRegister = 49203;
    Connect(velsim::InstrumentDescription::Defaults(18));
    const auto registerValue = [&](uint16_t address) {
        return host.With([&](velsim::Instrument& i) { return i.Bank().Get(address); });
    };
    const uint16_t originalCacheTimeout = registerValue(kCacheTimeoutRegister);
    const uint16_t originalEos = registerValue(kEosRegister);
    Outcome outcome;
    CalibratePH7("silence", 1, outcome);
    ASSERT_FALSE(outcome.committed);
    ASSERT_TRUE(SensorCalibrating());
    ASSERT_EQ(registerValue(kCacheTimeoutRegister), CCalDataPHORP::kCacheTimeoutMs);
    ASSERT_EQ(registerValue(kEosRegister), kCalibrationEosMs);
    if (facade.IsConnected()) {
        facade.Disconnect();
    }
    const size_t before = prompts.Boxes().size();
    ConnectWithDefault();
    EXPECT_FALSE(SensorCalibrating());
    EXPECT_EQ(registerValue(kCacheTimeoutRegister), originalCacheTimeout);
    EXPECT_EQ(registerValue(kEosRegister), originalEos);
    EXPECT_EQ(prompts.Boxes().size(), before);
}

// The dissolved-oxygen probe (type 12), one point at 100 % saturation at 1013.25 mbar; the old
// calibration readings 9.5 mg/L at 20 °C and 1000 mbar.
TEST_F(CalibrationCommitFaultTest, EveryDissolvedOxygenCommitBoxSaysWhatTheSensorHoldsOrThatItIsUnknown)
{
    constexpr uint16_t kDO100Register = 40126;
    constexpr uint16_t kTemperature100Register = 40128;
    constexpr uint16_t kPressure100Register = 40132;
    Connect(velsim::InstrumentDescription::Defaults(12));
    const auto old = [&] {
        return F32(kDO100Register) == 9.5f && F32(kTemperature100Register) == 20.0f &&
               F32(kPressure100Register) == 1000.0f;
    };
    std::optional<std::array<float, 3>> written;
    const auto run = [&](const std::string& fault, uint64_t n, Outcome& outcome) {
        SetF32(kDO100Register, 9.5f);
        SetF32(kTemperature100Register, 20.0f);
        SetF32(kPressure100Register, 1000.0f);
        CalibrateRow<CDlgWizFrame_CalOlvar>(0, [&](CDlgWizFrame_CalOlvar& wizard) {
            RowCycle();
            wizard.NextButton().click();
            if (wizard.GetActivePage() == &wizard.Step2()) {
                auto* pressure =
                    FindControl<QLineEdit>(&wizard.Step2(), CDlgWizPage_CalOlvarStep2_Baro::kPressureEdit);
                pressure->clear();
                QTest::keyClicks(pressure, "1013.25");
                wizard.NextButton().click();
            }
            if (wizard.GetActivePage() == &wizard.Step3()) {
                CommitWith(wizard, fault, n, outcome);
                if (!written && outcome.committed) {
                    written = std::array<float, 3>{F32(kDO100Register), F32(kTemperature100Register),
                                                   F32(kPressure100Register)};
                }
            }
        });
    };
    const auto check = [&](const Outcome& outcome) {
        const QString held = Held(
            FormatTextOf(u"The sensor now holds:\n%-28s\t%0.4f\n%-28s\t%0.4f\n%-28s\t%0.4f", u"DO (100%):",
                         F32(kDO100Register), u"Temperature (100%):", F32(kTemperature100Register),
                         u"Barometric Pressure (100%):", F32(kPressure100Register)));
        ASSERT_TRUE(written.has_value());
        const bool allNew = F32(kDO100Register) == (*written)[0] &&
                            F32(kTemperature100Register) == (*written)[1] &&
                            F32(kPressure100Register) == (*written)[2];
        CheckRow(outcome, held, old(), allNew);
    };
    RunTable(run, check);
}

} // namespace calibration_commit_faults
