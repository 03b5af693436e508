// The alarm set-up dialog over the real instrument facade: the limit check of each side, the settings
// kept per sensor while the user moves between sensors, and OK writing every sensor back.
#include "ProbeSetupFixture.h"

#include "controls/WidgetTexts.h"
#include "support/LineAtBoxes.h"
#include "support/ScopedLanguage.h"
#include "support/ShortLineTimeOuts.h"

#include "support/qt/ModalDialogDriver.h"
#include "ui/setup/CDlgPopupSetupAlarmConfiguration.h"

#include <QCheckBox>
#include <QLineEdit>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace {

using Alarm = CDlgPopupSetupAlarmConfiguration;

// Equal values are in order on both kinds of side: 5 / 5 for a low one and 10 / 10 for a high one.
// A low reset of 4 under a set point of 5 is refused, as is a high reset of 11 over 10.
TEST(AlarmLimits, ALowResetLiesAtOrAboveItsSetPointAndAHighResetAtOrBelow)
{
    struct Case
    {
        Alarm::Side side;
        float setPoint, reset;
        bool inOrder;
    };
    for (const Case& c : {Case{Alarm::kLowWarning, 5, 4, false}, Case{Alarm::kLowWarning, 5, 5, true},
                          Case{Alarm::kLowWarning, 5, 6, true}, Case{Alarm::kHighAlarm, 10, 11, false},
                          Case{Alarm::kHighAlarm, 10, 10, true}, Case{Alarm::kLowAlarm, 2, 1, false},
                          Case{Alarm::kHighWarning, 8, 9, false}}) {
        EXPECT_EQ(Alarm::LimitsInOrder(c.side, c.setPoint, c.reset), c.inOrder)
            << c.side << ": " << c.setPoint << " / " << c.reset;
    }
}

// Drives the dialog as a user would and reads the result back through the facade, so a check
// covers the way from the edit fields to the instrument.
class AlarmSetupTest : public ProbeSetupTest
{
protected:
    // Type 1 with a second sensor on port 2.
    void ServeTwoSensors()
    {
        velsim::InstrumentDescription desc = Instrument();
        // A copy, not a reference: push_back below may move the elements of the list. The port and
        // the serial number are changed so that the two sensors can be told apart.
        velsim::SensorDescription second = desc.sensors.at(0);
        second.port = 2;
        second.serial += 1;
        desc.sensors.push_back(second);
        ServeWith(desc);
    }

    // Runs a new dialog, acts on it while it is up; its result.
    int RunDialog(const std::function<void(Alarm&)>& act)
    {
        Alarm dialog(facade);
        // Has to exist before exec(), which blocks until the dialog closes; act must therefore end
        // by closing it.
        ModalDialogDriver<Alarm> driver([&](Alarm& shown) { act(shown); });
        const int result = dialog.exec();
        // Without this a dialog that closed by itself would skip all the checks inside act
        // unnoticed.
        EXPECT_TRUE(driver.Acted());
        return result;
    }

    static QLineEdit* Edit(Alarm& d, int id) { return FindControl<QLineEdit>(&d, id); }
    static void Enable(Alarm& d, Alarm::Side side, const QString& setPoint, const QString& reset)
    {
        // A click toggles, so it is made only when the box is not yet checked. Unlike
        // setChecked(), it also emits clicked(), as the user's mouse would.
        auto* box = FindControl<QCheckBox>(&d, Alarm::kSides[side].enableBox);
        if (!box->isChecked()) {
            box->click();
        }
        // The texts go in after the click, so whatever the dialog does to the edits on enabling
        // cannot replace them.
        Edit(d, Alarm::kSides[side].setPointEdit)->setText(setPoint);
        Edit(d, Alarm::kSides[side].resetEdit)->setText(reset);
    }
    static void Disable(Alarm& d, Alarm::Side side)
    {
        auto* box = FindControl<QCheckBox>(&d, Alarm::kSides[side].enableBox);
        // The same guard the other way round: a click on an unchecked box would turn the side on.
        if (box->isChecked()) {
            box->click();
        }
    }
    static void PickSensor(Alarm& d, int index)
    {
        auto* list = FindControl<QComboBox>(&d, Alarm::kSensorList);
        list->setCurrentIndex(index);
        // In Qt activated() follows a choice by the user and not setCurrentIndex(), so the signal
        // is sent by hand.
        emit list->activated(index);
    }
    static void ClickOk(Alarm& d) { FindControl<QAbstractButton>(&d, kIdOk)->click(); }

    // One sensor's alarms as the facade gives them. The values lie in pairs of set point and
    // reset, side after side: the low warning at 0 and 1, the high alarm at 6 and 7. The bits of
    // the enable word follow another order: bit 0 is the high alarm and bit 2 the low warning.
    struct Setup
    {
        uint32_t enableWord = 0;
        float values[8] = {};
    };
    // Asks for the settings by port, not by position in the dialog's list; the three words that no
    // test here looks at go into one unused variable.
    Setup Read(uint16_t port)
    {
        Setup s;
        uint32_t unused = 0;
        EXPECT_EQ(facade.GetAlarmSetup(port, unused, unused, unused, s.enableWord, s.values), 0u);
        return s;
    }
};

TEST_F(AlarmSetupTest, AResetOnTheWrongSideShowsItsBoxAndADisabledSideIsNeitherComparedNorParsed)
{
    ServeTwoSensors();
    const int result = RunDialog([&](Alarm& d) {
        // With these three off, the high alarm is the one side that OK compares, so the first box
        // can come from nothing else.
        for (Alarm::Side side : {Alarm::kLowWarning, Alarm::kHighWarning, Alarm::kLowAlarm}) {
            Disable(d, side);
        }
        Enable(d, Alarm::kHighAlarm, "10", "11");
        // Typed into a side that is off; if OK parsed it, the prompt for a number would turn up
        // among the boxes.
        Edit(d, Alarm::kSides[Alarm::kLowWarning].setPointEdit)->setText("not a number");
        ClickOk(d);
        EXPECT_TRUE(d.isVisible());
        Enable(d, Alarm::kLowWarning, "5", "4");
        // The high alarm becomes 10 / 10, which is in order, so the next box must come from the
        // low warning at 5 / 4.
        Edit(d, Alarm::kSides[Alarm::kHighAlarm].resetEdit)->setText("10");
        ClickOk(d);
        EXPECT_TRUE(d.isVisible());
        // The side is on now, so the text is parsed and the prompt appears.
        Edit(d, Alarm::kSides[Alarm::kLowWarning].setPointEdit)->setText("abc");
        ClickOk(d);
        EXPECT_TRUE(d.isVisible());
        // "abc" stays in the field; turning the side off is enough for OK to go through.
        Disable(d, Alarm::kLowWarning);
        ClickOk(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // One box for each refused OK, in order: high side, low side, no number. The accepted OK adds
    // none.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text(172), Text(169), "Please enter a number."}));
    const Setup written = Read(1);
    EXPECT_EQ(written.enableWord, 1u); // the high alarm alone
    EXPECT_EQ(written.values[6], 10.0f);
    EXPECT_EQ(written.values[7], 10.0f);
}

// Set points are typed with the language's decimal sign or "."; a text that is not wholly a number
// keeps the dialog with the prompt and writes nothing.
TEST_F(AlarmSetupTest, SetPointsAreReadInTheLanguagesSignAndEveryOtherTextIsRefused)
{
    ServeTwoSensors();
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        const QString sign(QChar(language.sign));
        // Each language is tried with its own sign and with "."; where the sign is "." both rounds
        // are the same.
        for (const QString& decimal : {sign, QStringLiteral(".")}) {
            const int result = RunDialog([&](Alarm& d) {
                for (Alarm::Side side : {Alarm::kLowWarning, Alarm::kHighWarning, Alarm::kLowAlarm}) {
                    Disable(d, side);
                }
                for (const char* refused : {"7,2,5", "7x", ""}) {
                    // The set point is good in every round, so the box must be about the reset.
                    Enable(d, Alarm::kHighAlarm, "25" + decimal + "5", QString::fromLatin1(refused));
                    const std::size_t boxes = BoxTexts().size();
                    ClickOk(d);
                    EXPECT_TRUE(d.isVisible()) << refused;
                    // Boxes from earlier rounds stay in the list, so the count must grow by
                    // exactly one before the last text is compared.
                    ASSERT_EQ(BoxTexts().size(), boxes + 1) << refused;
                    EXPECT_EQ(BoxTexts().back(), ShownProgramText(u"Please enter a number.")) << refused;
                }
                // 24.5 lies below 25.5, as a high side needs; the other way round OK would stop at
                // the limit check.
                Enable(d, Alarm::kHighAlarm, "25" + decimal + "5", "24" + decimal + "5");
                ClickOk(d);
            });
            EXPECT_EQ(result, QDialog::Accepted);
            const Setup written = Read(1);
            EXPECT_FLOAT_EQ(written.values[6], 25.5f);
            EXPECT_FLOAT_EQ(written.values[7], 24.5f);
            // The next opening shows them in the language's sign.
            RunDialog([&](Alarm& d) {
                // The value typed with "." in the second round must also come back with the
                // language's own sign.
                EXPECT_EQ(Edit(d, Alarm::kSides[Alarm::kHighAlarm].setPointEdit)->text(), "25" + sign + "5");
                d.reject();
            });
            // Clears port 1, so the next round cannot pass on values left by this one. The
            // temporary Setup, all zeros, lives until the end of the statement, long enough for
            // its array to be read.
            ASSERT_EQ(facade.SetAlarmSetup(1, 0, 0, 0, 0, Setup().values), 0u);
        }
    }
}

TEST_F(AlarmSetupTest, EachSensorKeepsItsSettingsAndOkWritesThemToItsOwnPort)
{
    ServeTwoSensors();
    // The second sensor is shown but not edited, so OK must leave it exactly as it is here.
    const Setup before2 = Read(2);
    const int result = RunDialog([&](Alarm& d) {
        Enable(d, Alarm::kLowWarning, "5", "6");
        PickSensor(d, 1);
        // Shows that the list really moved on: the 5 typed for the first sensor must not appear
        // for the second.
        EXPECT_NE(Edit(d, Alarm::kSides[Alarm::kLowWarning].setPointEdit)->text(), QStringLiteral("5"));
        PickSensor(d, 0);
        // Nothing has been written yet, so what is shown now can only come from what the dialog
        // kept for the first sensor.
        EXPECT_TRUE(FindControl<QCheckBox>(&d, Alarm::kSides[Alarm::kLowWarning].enableBox)->isChecked());
        EXPECT_EQ(Edit(d, Alarm::kSides[Alarm::kLowWarning].setPointEdit)->text(), QStringLiteral("5"));
        EXPECT_EQ(Edit(d, Alarm::kSides[Alarm::kLowWarning].resetEdit)->text(), QStringLiteral("6"));
        // Bad limits keep the list on this sensor.
        Edit(d, Alarm::kSides[Alarm::kLowWarning].resetEdit)->setText("4");
        PickSensor(d, 1);
        // PickSensor had already moved the list to 1, so the dialog must have set it back to 0
        // after refusing 5 / 4.
        EXPECT_EQ(FindControl<QComboBox>(&d, Alarm::kSensorList)->currentIndex(), 0);
        Edit(d, Alarm::kSides[Alarm::kLowWarning].resetEdit)->setText("6");
        ClickOk(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // One box, from the refused move; the other moves and OK show none.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text(169)});

    const Setup after1 = Read(1);
    // Bit 2 is the low warning; the other bits are left out because the test does not set those
    // sides.
    EXPECT_NE(after1.enableWord & (1u << 2), 0u);
    EXPECT_EQ(after1.values[0], 5.0f);
    EXPECT_EQ(after1.values[1], 6.0f);
    const Setup after2 = Read(2);
    EXPECT_EQ(after2.enableWord, before2.enableWord);
    EXPECT_TRUE(std::equal(std::begin(after2.values), std::end(after2.values), std::begin(before2.values)));

    // A new dialog holds nothing of the old one, so the 5 and 6 it shows have been written and
    // read back.
    RunDialog([&](Alarm& d) {
        EXPECT_TRUE(FindControl<QCheckBox>(&d, Alarm::kSides[Alarm::kLowWarning].enableBox)->isChecked());
        EXPECT_EQ(Edit(d, Alarm::kSides[Alarm::kLowWarning].setPointEdit)->text(), QStringLiteral("5"));
        EXPECT_EQ(Edit(d, Alarm::kSides[Alarm::kLowWarning].resetEdit)->text(), QStringLiteral("6"));
        d.reject();
    });
}

TEST_F(AlarmSetupTest, AnInstrumentWithoutSensorsOpensEmptyAndOkWritesNothing)
{
    velsim::InstrumentDescription desc = Instrument();
    // The logs are emptied along with the sensors, so the description has none for a sensor that
    // is gone.
    desc.sensors.clear();
    desc.logs.clear();
    ServeOnPtyWith(desc);
    const int result = RunDialog([&](Alarm& d) {
        EXPECT_EQ(FindControl<QComboBox>(&d, Alarm::kSensorList)->count(), 0);
        ClickOk(d);
    });
    // OK has no sensor to check, so it closes the dialog without a box.
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(BoxTexts().empty());
}

} // namespace

TEST_F(AlarmSetupTest, LimitsNeverSetShowEmptyAndOkKeepsThemUnset)
{
    ServeOnPtyWith(Instrument());
    // The instrument holds its limits never set: the largest or the lowest float.
    const Setup before = Read(1);
    // Compared with the absolute value further on, because the lowest float is this number with a
    // minus.
    const float unset = std::numeric_limits<float>::max();
    int unsetCount = 0;
    for (float value : before.values) {
        unsetCount += std::abs(value) == unset ? 1 : 0;
    }
    // Guards the test itself: with no limit unset, the checks below would say nothing about empty
    // fields.
    ASSERT_GT(unsetCount, 0) << before.values[0];
    const int result = RunDialog([&](Alarm& d) {
        for (int side = 0; side < Alarm::kSideCount; ++side) {
            const int edits[] = {Alarm::kSides[side].setPointEdit, Alarm::kSides[side].resetEdit};
            for (int row = 0; row < 2; ++row) {
                // Two values for each side, set point then reset; side 3 has its pair at 6 and 7.
                const float value = before.values[2 * side + row];
                const QString shown = std::abs(value) == unset ? QString() : QString::asprintf("%g", double(value));
                EXPECT_EQ(Edit(d, edits[row])->text(), shown) << edits[row];
            }
        }
        ClickOk(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    const Setup written = Read(1);
    // Compared exactly: an empty field must be written back as the same unset float, not as 0.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(written.values[i], before.values[i]) << i;
    }
}

namespace alarm_line_faults {

using Alarm = CDlgPopupSetupAlarmConfiguration;

// The dialog on two sensors whose alarms the instrument's registers hold behind what was read at connect,
// the line faulted from a transaction of its reads or of OK's writes: each sensor shows what its
// registers hold or nothing of them, one box names what could not be read, OK writes only what was
// read, and a write that fails says what the instrument then holds. On the serial line in memory.
class AlarmLineFaultTest : public WithShortLineTimeOuts<AlarmSetupTest>
{
protected:
    // Set in the constructor, so the choice of line is made before Connect starts the instrument.
    AlarmLineFaultTest() { onMemoryLine = true; }

    // Offsets from the sensor's first register. Each float takes two registers, so the set point
    // fills 21 and 22 and the reset starts at 23.
    static constexpr uint16_t kEnableOffset = 20;
    static constexpr uint16_t kHighAlarmSetOffset = 21;
    static constexpr uint16_t kHighAlarmResetOffset = 23;
    // In the order of the dialog's list: entry 0 is port 1 and entry 1 is port 2. The tests use
    // the index for both.
    static constexpr uint16_t kPorts[] = {1, 2};

    void Connect()
    {
        // Connects first and changes the registers afterwards, so a dialog that showed what was
        // read at connect would show the wrong numbers.
        ServeTwoSensors();
        // The high alarm of port p at 10 p, reset 10 p - 1: not what the connection read.
        for (const uint16_t port : kPorts) {
            host.With([&](velsim::Instrument& i) {
                const uint16_t base = i.Sensors().BaseOf(port);
                // 1 in the enable word turns on the high alarm alone.
                i.Bank().Set(static_cast<uint16_t>(base + kEnableOffset), 1);
                // Port 1 gets 10 with reset 9, port 2 gets 20 with reset 19. The limits are in
                // order, and the ports differ, so mixed-up sensors would be noticed.
                i.Bank().SetF32(static_cast<uint16_t>(base + kHighAlarmSetOffset), 10.0f * port);
                i.Bank().SetF32(static_cast<uint16_t>(base + kHighAlarmResetOffset), 10.0f * port - 1);
            });
        }
    }
    void Disconnect()
    {
        // The panel goes first, before the line it belongs to is taken down.
        panel.reset();
        DisconnectFromLine();
    }
    void AddFaultFrom(uint64_t transaction, const std::string& description)
    {
        velsim::FaultRule rule;
        std::string error;
        ASSERT_TRUE(velsim::FaultPlan::Parse(description, rule, error)) << error;
        // The transaction is counted from this call on: 0 is the next one on the line. So the call
        // has to come right before the action to be disturbed, since any traffic between them
        // shifts the fault.
        rule.from = host.Faults().Transactions() + transaction;
        host.Faults().Add(rule);
    }
    struct Held
    {
        uint16_t enable;
        float set, reset;
    };
    // Looks straight into the simulated registers and not over the line, so a fault that is still
    // active cannot change the answer.
    Held HeldHighAlarm(uint16_t port)
    {
        return host.With([&](velsim::Instrument& i) {
            const uint16_t base = i.Sensors().BaseOf(port);
            return Held{i.Bank().Get(static_cast<uint16_t>(base + kEnableOffset)),
                        i.Bank().GetF32(static_cast<uint16_t>(base + kHighAlarmSetOffset)),
                        i.Bank().GetF32(static_cast<uint16_t>(base + kHighAlarmResetOffset))};
        });
    }
    static QCheckBox* HighAlarmBox(Alarm& d)
    {
        return FindControl<QCheckBox>(&d, Alarm::kSides[Alarm::kHighAlarm].enableBox);
    }
    static QLineEdit* HighAlarmSet(Alarm& d)
    {
        return Edit(d, Alarm::kSides[Alarm::kHighAlarm].setPointEdit);
    }
    // Whole values come out without a decimal part, 11 as "11", so the result is the same in every
    // language.
    static QString Shown(float value) { return QString::asprintf("%g", double(value)); }
    std::vector<std::string> BoxesSince(std::size_t before) const
    {
        // One local copy for both iterators; taken from two separate calls they could belong to
        // different lists.
        const std::vector<std::string> all = BoxTexts();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }
    static std::size_t Count(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        // Goes on one character after each hit, so a name that occurs for two sensors is counted
        // twice.
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }
    struct Row
    {
        uint64_t transaction;
        const char* fault;
    };
    // Every transaction is combined with the seven faults: {0, 1} gives 14 rows. "times=1" limits
    // a fault to one transaction, which a retry can get past; "silence" and "busy" without it
    // carry no such limit, and the tests end them with Clear().
    static std::vector<Row> Rows(std::initializer_list<uint64_t> transactions)
    {
        std::vector<Row> rows;
        for (const uint64_t t : transactions) {
            for (const char* fault : {"silence", "silence,times=1", "delay:300,times=1", "badcrc,times=1",
                                      "drop:3,times=1", "busy", "exception:4,times=1"}) {
                rows.push_back({t, fault});
            }
        }
        return rows;
    }
    // The late answers still on their way arrive.
    void SettleLateAnswers() { memoryLine->Settle(); }
};

// The fault is set before the dialog is built, so it meets the dialog's own reads. Which sensors
// suffer is not fixed per row: the test notes what each one shows and derives the state of OK, the
// box and the registers from that.
TEST_F(AlarmLineFaultTest, ASensorWhoseSettingsCouldNotBeReadShowsNoneIsToldAndIsNotWritten)
{
    int unreadRows = 0;
    for (const Row& row : Rows({0, 1})) {
        SCOPED_TRACE(std::to_string(row.transaction) + ": " + row.fault);
        Connect();
        const std::size_t before = BoxTexts().size();
        // Has to follow Connect, whose traffic would otherwise use up the fault.
        AddFaultFrom(row.transaction, row.fault);
        std::vector<bool> read;
        bool okEnabled = false;
        const int result = RunDialog([&](Alarm& d) {
            // The reads are over once the dialog is up. The faults are removed and late answers
            // let in, so that the writes of OK run undisturbed.
            host.Faults().Clear();
            SettleLateAnswers();
            for (int entry = 0; entry < 2; ++entry) {
                PickSensor(d, entry);
                const float held = 10.0f * kPorts[entry];
                // A sensor that was read shows its high alarm as checked, since Connect turned it
                // on; the partial check mark stands for unread.
                const bool shown = HighAlarmBox(d)->checkState() == Qt::Checked;
                read.push_back(shown);
                if (shown) {
                    EXPECT_EQ(HighAlarmSet(d)->text(), Shown(held)) << entry;
                    // Typed one higher, 11 and 21, still above the resets of 9 and 19, so the
                    // limit check lets OK through.
                    HighAlarmSet(d)->setText(Shown(held + 1));
                } else {
                    EXPECT_EQ(HighAlarmBox(d)->checkState(), Qt::PartiallyChecked) << entry;
                    EXPECT_FALSE(HighAlarmBox(d)->isEnabled()) << entry;
                    EXPECT_TRUE(HighAlarmSet(d)->text().isEmpty()) << entry;
                    EXPECT_FALSE(HighAlarmSet(d)->isEnabled()) << entry;
                }
            }
            okEnabled = FindControl<QAbstractButton>(&d, kIdOk)->isEnabled();
            ClickOk(d);
            // With both sensors unread OK is disabled and the click does nothing; without this
            // reject() exec() would not return.
            if (d.isVisible()) {
                d.reject();
            }
        });
        ASSERT_EQ(read.size(), 2u);
        const int unread = (read[0] ? 0 : 1) + (read[1] ? 0 : 1);
        unreadRows += unread > 0 ? 1 : 0;
        // One sensor read is enough for OK: it is disabled only when both are unread.
        EXPECT_EQ(okEnabled, unread < 2);
        EXPECT_EQ(result, unread < 2 ? QDialog::Accepted : QDialog::Rejected);
        const std::vector<std::string> shown = BoxesSince(before);
        if (unread == 0) {
            // gtest evaluates the streamed part only on failure, so front() is not called on an
            // empty list.
            EXPECT_TRUE(shown.empty()) << shown.front();
        } else {
            ASSERT_EQ(shown.size(), 1u);
            // The second sensor was copied from the first, so one name is looked for on behalf of
            // both, and the count in the box must equal the number of unread sensors.
            const std::string name = ToQString(facade.GetSensorTextById(1)).toStdString();
            EXPECT_EQ(
                Count(shown[0], "The alarm settings of " + name + " could not be read.\nOriginal Error: ["),
                static_cast<std::size_t>(unread))
                << shown[0];
        }
        // A sensor read takes the typed set point; one not read keeps what it held.
        for (int entry = 0; entry < 2; ++entry) {
            const Held held = HeldHighAlarm(kPorts[entry]);
            EXPECT_EQ(held.enable, 1u) << entry;
            // For port 2 this is 21 if its settings were read and 20 if not.
            EXPECT_EQ(held.set, 10.0f * kPorts[entry] + (read[entry] ? 1 : 0)) << entry;
            EXPECT_EQ(held.reset, 10.0f * kPorts[entry] - 1) << entry;
        }
        Disconnect();
    }
    // Without this the test would also pass if retries saved every row and the unread state never
    // came up.
    EXPECT_GT(unreadRows, 0);
}

// The dialog opens undisturbed here and the faults meet the writes of OK. The truth is taken from
// the registers, and every box text is then checked against it.
TEST_F(AlarmLineFaultTest, AFailedWriteSaysWhatTheInstrumentHoldsOrThatItIsUnknown)
{
    const std::string unknown = "The alarm settings could not be read back: whether the instrument took them "
                                "is unknown.";
    const std::string nowShows = "The dialog now shows the alarm settings that the instrument holds for ";
    int readBack = 0;
    // Faults at OK's first and fourth transaction, plus two at the second: 16 rows in all.
    std::vector<Row> rows = Rows({0, 3});
    rows.push_back({1, "silence"});
    rows.push_back({1, "badcrc,times=1"});
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.transaction) + ": " + row.fault);
        Connect();
        const std::size_t before = BoxTexts().size();
        std::optional<LineAtBoxes<RecordingMessageSink>> line;
        std::vector<QString> shownAfter;
        bool stayed = false;
        RunDialog([&](Alarm& d) {
            for (int entry = 0; entry < 2; ++entry) {
                PickSensor(d, entry);
                HighAlarmSet(d)->setText(Shown(10.0f * kPorts[entry] + 1));
            }
            // Set up after typing and just before OK, so the one box it watches is OK's and not
            // one from the opening of the dialog.
            line.emplace(*boxes, MemoryLineSilent(ShortLineTimeOuts::kTimeOutMs));
            AddFaultFrom(row.transaction, row.fault);
            ClickOk(d);
            // Kept active until OK is done, so that they can also hit its read-back, and removed
            // before the dialog is looked at.
            host.Faults().Clear();
            SettleLateAnswers();
            stayed = d.isVisible();
            if (stayed) {
                for (int entry = 0; entry < 2; ++entry) {
                    PickSensor(d, entry);
                    // An empty text stands for a sensor not shown as switched on, matching the
                    // empty text used below for a disabled alarm.
                    shownAfter.push_back(
                        HighAlarmBox(d)->checkState() == Qt::Checked ? HighAlarmSet(d)->text() : QString());
                }
                d.reject();
            }
        });
        const std::vector<std::string> shown = BoxesSince(before);
        std::vector<Held> held;
        bool took = true;
        for (const uint16_t port : kPorts) {
            held.push_back(HeldHighAlarm(port));
            // True only if both ports hold the new set point with the alarm on; one port left
            // behind counts as a failed OK.
            took = took && held.back().set == 10.0f * port + 1 && held.back().enable == 1;
        }
        // Has to be asked before the watcher is let go in the next statement.
        const bool silentAtBox = line && line->SilentAtOnlyBox();
        line.reset();
        // Done ahead of the checks, because several of them leave the round by continue and would
        // skip it.
        Disconnect();
        if (shown.empty()) {
            // Without a box the user believes that all was written, so the registers must prove
            // it.
            EXPECT_TRUE(took) << "no box, but the instrument holds " << held[0].set << " and " << held[1].set;
            EXPECT_FALSE(stayed);
            continue;
        }
        EXPECT_EQ(shown.size(), 1u) << shown.back();
        EXPECT_FALSE(took) << "the box says the write failed while the instrument took it: " << shown[0];
        // rfind with position 0 finds the text only at the very start.
        EXPECT_EQ(shown[0].rfind("Failed to configure alarming.", 0), 0u) << shown[0];
        if (shown[0].find(unknown) != std::string::npos) {
            // "Unknown" is allowed only while the line was silent at the box; had it answered, the
            // read-back should have given a result.
            EXPECT_TRUE(silentAtBox) << "unknown, but the line answered: " << shown[0];
            continue;
        }
        if (shown[0].find(nowShows) != std::string::npos) {
            ++readBack;
            // The sensor whose write failed shows what its registers hold; one not written yet keeps what
            // the user typed.
            ASSERT_TRUE(stayed);
            ASSERT_EQ(shownAfter.size(), 2u);
            // The first sensor whose registers differ from the typed value is the one whose write
            // failed. If port 1 failed it holds 10 and must show "10" instead of "11"; port 2, not
            // written yet, may still show its typed "21" although it holds 20.
            bool failedOne = true;
            for (int entry = 0; entry < 2; ++entry) {
                const QString holds = held[entry].enable == 1 ? Shown(held[entry].set) : QString();
                const QString typed = Shown(10.0f * kPorts[entry] + 1);
                if (failedOne && holds != typed) {
                    EXPECT_EQ(shownAfter[entry], holds) << entry;
                    failedOne = false;
                } else {
                    EXPECT_TRUE(shownAfter[entry] == holds || shownAfter[entry] == typed)
                        << entry << ": " << shownAfter[entry].toStdString();
                }
            }
            continue;
        }
        // The instrument refused the read-back: the box names its answer.
        EXPECT_NE(shown[0].find("The instrument refused the read-back of what it now holds.\nError: 8101"),
                  std::string::npos)
            << shown[0];
        EXPECT_FALSE(silentAtBox) << shown[0];
    }
    // At least one row must have got as far as a good read-back, or the branch above was not
    // tested.
    EXPECT_GT(readBack, 0);
}

// OK with four requests refused from each of its transactions on: a write that went through without a
// box holds what was entered on both sensors; a failure is told in one box, and no enabled alarm is left
// with a set point or reset that nobody entered (the "never set" values written on the way, say).
using AlarmRefusalTest = AlarmLineFaultTest;

// Tries 64 rows, two fault strengths at 32 starting points, so refusals land at many places within
// OK. Where OK ends before the chosen transaction, the fault does not strike and the row must end
// without a box.
TEST_F(AlarmRefusalTest, RefusalsDuringOkAreToldAndLeaveNoAlarmWithAValueNobodyEntered)
{
    const std::string nowShows = "The dialog now shows the alarm settings that the instrument holds for ";
    const std::string refused = "The instrument refused the read-back of what it now holds.";
    int told = 0;
    // Four refusals in a row can outlast the failed request and reach what follows it, such as the
    // read-back; a single one lets the next request through.
    for (const char* fault : {"exception:4,times=4", "exception:4,times=1"}) {
        for (uint64_t transaction = 0; transaction < 32; ++transaction) {
            SCOPED_TRACE(std::string(fault) + " from transaction " + std::to_string(transaction));
            Connect();
            const std::size_t before = BoxTexts().size();
            bool stayed = false;
            RunDialog([&](Alarm& d) {
                for (int entry = 0; entry < 2; ++entry) {
                    PickSensor(d, entry);
                    HighAlarmSet(d)->setText(Shown(10.0f * kPorts[entry] + 1));
                }
                AddFaultFrom(transaction, fault);
                ClickOk(d);
                // Drops refusals not yet used up, so they do not meet the traffic that follows OK.
                host.Faults().Clear();
                stayed = d.isVisible();
                if (stayed) {
                    d.reject();
                }
            });
            SettleLateAnswers();
            const std::vector<std::string> shown = BoxesSince(before);
            bool took = true;
            for (const uint16_t port : kPorts) {
                const Held held = HeldHighAlarm(port);
                took = took && held.set == 10.0f * port + 1 && held.enable == 1;
                // A half-finished write is accepted as long as the alarm is off. While it is on,
                // port 1 may hold 10 or 11 with reset 9, and nothing else.
                if (held.enable == 1) {
                    EXPECT_TRUE(held.set == 10.0f * port || held.set == 10.0f * port + 1)
                        << "port " << port << ": an enabled alarm's set point " << held.set;
                    EXPECT_EQ(held.reset, 10.0f * port - 1)
                        << "port " << port << ": an enabled alarm's reset";
                }
            }
            // Comes before the checks for the same reason as above: a row without a box leaves by
            // continue.
            Disconnect();
            if (shown.empty()) {
                EXPECT_TRUE(took) << "no box, but the instrument does not hold what was entered";
                EXPECT_FALSE(stayed);
                continue;
            }
            ++told;
            ASSERT_EQ(shown.size(), 1u) << shown.back();
            // A failure must leave the dialog open, so that the user can see the values and try
            // again.
            EXPECT_TRUE(stayed);
            EXPECT_EQ(shown[0].rfind("Failed to configure alarming.", 0), 0u) << shown[0];
            // Either of the two endings is accepted, since the refusals may or may not reach the
            // read-back.
            EXPECT_TRUE(shown[0].find(nowShows) != std::string::npos ||
                        shown[0].find(refused) != std::string::npos)
                << shown[0];
        }
    }
    // Makes sure that some refusals really hit OK; otherwise every row could pass as an
    // undisturbed write.
    EXPECT_GT(told, 0);
}

} // namespace alarm_line_faults
