// The 4-20 mA output set-up dialog over the real instrument facade: equal scale values refused, a
// reversed output written, the optical DO probe's lock-up question, and the Holds.
#include "ProbeSetupFixture.h"

#include "support/LineAtBoxes.h"
#include "support/ShortLineTimeOuts.h"
#include "support/SimFaults.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/setup/CDlgPopupSetupAnalog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>
#include <optional>

namespace {

using Analog = CDlgPopupSetupAnalog;
// Compared with the recorded box text as a whole, so a change to the wording or the line breaks in
// the dialog has to be made here too.
constexpr char kLockUpQuestion[] =
    "The Zephal probe with firmware less than 1.19 may lock up if communication with analog is enabled while "
    "communication via RS485 is active.\nYou may wish to return the unit to Tarnix for a firmware update.\n"
    "Proceed?";

// Runs the dialog modally against a simulated instrument. A test works the dialog through `facade`
// and checks the outcome through `host`, which reaches the instrument's registers directly.
class AnalogSetupTest : public ProbeSetupTest
{
protected:
    // `exec()` blocks, so the driver has to exist before it and run `act` while the dialog is up.
    // `act` has to leave the dialog closed, by OK, `reject()` or Escape, for `exec()` to return
    // its result.
    int RunDialog(const std::function<void(Analog&)>& act)
    {
        Analog dialog(facade);
        ModalDialogDriver<Analog> driver([&](Analog& shown) { act(shown); });
        const int result = dialog.exec();
        // The expectations of a test sit inside `act`. Without this check a dialog that was never
        // driven would skip them all and the test could still pass.
        EXPECT_TRUE(driver.Acted());
        return result;
    }
    // The default `QWidget` is enough for checks such as `isEnabled()`; a caller that needs text,
    // a tick or an index names the concrete type.
    template <class T = QWidget> static T* Item(Analog& d, int id) { return FindControl<T>(&d, id); }
    static void ClickOk(Analog& d) { Item<QAbstractButton>(d, kIdOk)->click(); }
    // Reads the word from the simulated instrument's own bank and not through the facade, so a
    // facade that misreports the state cannot hide a wrong write.
    uint16_t DisabledWord()
    {
        return host.With([](velsim::Instrument& i) { return i.Bank().Get(kOutputDisabledRegister); });
    }
    // Holds 1 while the output is switched off and 0 while it is on.
    static constexpr uint16_t kOutputDisabledRegister = 49507;
};

TEST_F(AnalogSetupTest, TheRadiosShowTheDisabledWordAndOkWritesZeroForEnabledAndOneForDisabled)
{
    struct Case
    {
        uint16_t before;
        int clicked;
        uint16_t after;
    };
    // Both rows flip the state: 0 with a click on disable must end as 1, and 1 with a click on
    // enable must end as 0. A dialog that writes nothing fails both.
    for (const Case& c : {Case{0, Analog::kDisableOutput, 1}, Case{1, Analog::kEnableOutput, 0}}) {
        SCOPED_TRACE(c.before);
        velsim::InstrumentDescription desc = Instrument();
        // Set before the instrument is served, so the word is in place when the dialog opens and
        // picks its radio.
        desc.device.registers[kOutputDisabledRegister] = c.before;
        ServeOnPtyWith(desc);
        const int result = RunDialog([&](Analog& d) {
            EXPECT_EQ(Item<QRadioButton>(d, Analog::kEnableOutput)->isChecked(), c.before == 0);
            EXPECT_EQ(Item<QRadioButton>(d, Analog::kDisableOutput)->isChecked(), c.before != 0);
            Item<QRadioButton>(d, c.clicked)->click();
            ClickOk(d);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(DisabledWord(), c.after);
        // Neither 0 nor 1, so a call that reports success without filling in the value is caught
        // by the comparison below.
        uint32_t disabled = 99;
        EXPECT_EQ(facade.GetAnalogOutputState(disabled), 0u);
        EXPECT_EQ(disabled, c.after);
        EXPECT_TRUE(BoxTexts().empty());
        // Both rows share one fixture, so the connection, the server and the panel are taken down
        // by hand before the next round serves a new instrument.
        facade.Disconnect();
        server.Stop();
        panel.reset();
    }
}

// A firmware that cannot answer the "disabled" word: neither radio is ticked, OK after a change of the
// scaling alone leaves the switched-off output as it was, and a radio the user ticks is written.
TEST_F(AnalogSetupTest, AnUnreadStateShowsNeitherRadioAndIsWrittenOnlyWhenChosen)
{
    struct Case
    {
        const char* name;
        int clicked; // 0: the user only changes the scaling
        // The word holds 1 when OK is clicked. "ScalingOnly" must leave it at 1, while "Enabled"
        // must bring it to 0, which takes a real write.
        uint16_t after;
    };
    for (const Case& c : {Case{"ScalingOnly", 0, 1}, Case{"Enabled", Analog::kEnableOutput, 0},
                          Case{"Disabled", Analog::kDisableOutput, 1}}) {
        SCOPED_TRACE(c.name);
        velsim::InstrumentDescription desc = Instrument();
        desc.device.registers[kOutputDisabledRegister] = 1;
        ServeOnPtyWith(desc);
        // Removed after the connection is up and before the dialog opens, so it is the dialog's
        // own read of the state that fails.
        host.With([](velsim::Instrument& i) { i.Bank().Remove(kOutputDisabledRegister, 1); });
        const int result = RunDialog([&](Analog& d) {
            EXPECT_FALSE(Item<QRadioButton>(d, Analog::kEnableOutput)->isChecked());
            EXPECT_FALSE(Item<QRadioButton>(d, Analog::kDisableOutput)->isChecked());
            // The word answers again, holding the output switched off.
            host.With([](velsim::Instrument& i) {
                // The register has to be defined again before it can hold a value. From here on a
                // write of the word can succeed, so an unwanted one would show in the bank.
                i.Bank().Define(kOutputDisabledRegister, 1, true);
                i.Bank().Set(kOutputDisabledRegister, 1);
            });
            if (c.clicked != 0) {
                Item<QRadioButton>(d, c.clicked)->click();
            }
            // Gives OK a changed scaling to write in every row, including the one where no radio
            // is clicked.
            Item<QLineEdit>(d, Analog::kFullScaleEdit)->setText("25");
            ClickOk(d);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(DisabledWord(), c.after);
        // The single box belongs to the failed read at opening; OK must not add a second one.
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_TRUE(BoxTexts()[0].starts_with("Unable to get Analog Output state.")) << BoxTexts()[0];
        facade.Disconnect();
        server.Stop();
        panel.reset();
        // A new recorder starts with no boxes. With the old one the next round would count two
        // texts and fail the check for exactly one.
        boxes.emplace(kMessageBoxIdOk);
    }
}

TEST_F(AnalogSetupTest, AnOutputOnAPortOfNoSensorWaitsForAChoiceBeforeOkAndTheHolds)
{
    velsim::InstrumentDescription desc = Instrument();
    // The register of the output's sensor number. No sensor in the list has 99, so the dialog has
    // nothing to select and shows index -1.
    desc.device.registers[49501] = 99;
    ServeOnPtyWith(desc);
    const int result = RunDialog([&](Analog& d) {
        EXPECT_EQ(Item<QComboBox>(d, Analog::kSensorList)->currentIndex(), -1);
        for (int id : {kIdOk, Analog::kHoldZeroScale, Analog::kHoldFullScale}) {
            EXPECT_FALSE(Item(d, id)->isEnabled()) << id;
        }
        auto* sensors = Item<QComboBox>(d, Analog::kSensorList);
        sensors->setCurrentIndex(0);
        // Qt emits `activated` for a choice made by the user, not for `setCurrentIndex()`, so the
        // test emits it to have the dialog react as it would to a real selection.
        emit sensors->activated(0);
        for (int id : {kIdOk, Analog::kHoldZeroScale, Analog::kHoldFullScale}) {
            EXPECT_TRUE(Item(d, id)->isEnabled()) << id;
        }
        ClickOk(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    uint16_t port = 0;
    uint16_t parameter = 0;
    ASSERT_EQ(facade.GetAnalogParameterNumber(port, parameter), 0u);
    // The facade reads the port back from the instrument: anything but 99 shows that OK replaced
    // the port with that of the chosen sensor.
    EXPECT_NE(port, 99);
}

// One dialog session covers both halves. Zero 0 with full 0 is refused and the dialog stays up;
// changing zero to 10 leaves it above full scale 0, which is a valid reversed output.
TEST_F(AnalogSetupTest, EqualScaleValuesAreRefusedAndAReversedOutputIsWritten)
{
    ServeOnPtyWith(Instrument());
    const int result = RunDialog([&](Analog& d) {
        Item<QLineEdit>(d, Analog::kZeroScaleEdit)->setText("0");
        Item<QLineEdit>(d, Analog::kFullScaleEdit)->setText("0");
        ClickOk(d);
        EXPECT_TRUE(d.isVisible());
        Item<QLineEdit>(d, Analog::kZeroScaleEdit)->setText("10");
        ClickOk(d);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Exactly one text is expected: the first OK raised it, and the second one, with 10 and 0,
    // went through without a box.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text(625)});
    // The start values differ from the expected 0 and 10, so an output argument left unfilled is
    // noticed. The facade takes full scale first, then zero scale.
    float fullScale = -1.0f;
    float zeroScale = -1.0f;
    ASSERT_EQ(facade.GetAnalogScaling(fullScale, zeroScale), 0u);
    EXPECT_EQ(zeroScale, 10.0f);
    EXPECT_EQ(fullScale, 0.0f);
}

TEST_F(AnalogSetupTest, OnlyAnOpticalDoProbeBelowFirmware119AsksBeforeEnablingAndNoKeepsItOpen)
{
    struct Case
    {
        uint16_t type, firmware;
        bool asks;
    };
    // Type 12 is tried on both sides of the limit: 118 asks, 119 does not. Type 1 at 100 is below
    // the limit as well and must not ask, so the firmware alone does not decide.
    for (const Case& c : {Case{12, 118, true}, Case{12, 119, false}, Case{1, 100, false}}) {
        SCOPED_TRACE(std::to_string(c.type) + " at " + std::to_string(c.firmware));
        velsim::InstrumentDescription desc = Instrument(c.type);
        desc.device.firmware = c.firmware;
        ServeOnPtyWith(desc);
        // The output must be off before the dialog opens, so that ticking enable is a real change
        // and the word tells afterwards whether it was written.
        ASSERT_EQ(facade.DisableAnalogOutput(), 0u);
        // Set in each round, because the recorder created at the end of the previous round answers
        // OK.
        boxes->SetAnswer(kMessageBoxIdNo);
        bool stayedOpen = false;
        RunDialog([&](Analog& d) {
            EXPECT_FALSE(Item<QRadioButton>(d, Analog::kEnableOutput)->isChecked());
            Item<QRadioButton>(d, Analog::kEnableOutput)->click();
            ClickOk(d);
            stayedOpen = d.isVisible();
            // After the refused question the dialog is still open and has to be rejected for
            // `exec()` to return. In the other rows OK has already closed it.
            if (stayedOpen) {
                d.reject();
            }
        });
        EXPECT_EQ(stayedOpen, c.asks);
        EXPECT_EQ(BoxTexts(),
                  c.asks ? std::vector<std::string>{kLockUpQuestion} : std::vector<std::string>{});
        // The instrument's word says "disabled": the asked-and-refused output stays off.
        EXPECT_EQ(DisabledWord(), c.asks ? 1 : 0);
        facade.Disconnect();
        server.Stop();
        panel.reset();
        boxes.emplace(kMessageBoxIdOk);
    }
}

// The Hold button is a toggle: the first click starts the hold and the second releases it. In
// between, even OK and Cancel are disabled, so the user cannot leave with the output held.
TEST_F(AnalogSetupTest, AHeldOutputDisablesEverythingElseAndTheDialogStaysOpenUntilReleased)
{
    ServeOnPtyWith(Instrument());
    const int result = RunDialog([&](Analog& d) {
        auto* hold = Item<QPushButton>(d, Analog::kHoldZeroScale);
        hold->click();
        ASSERT_TRUE(hold->isChecked());
        for (int id : {Analog::kSensorList, CDlgPopupSetupAnalog::kParameterList, Analog::kZeroScaleEdit,
                       Analog::kFullScaleEdit, Analog::kHoldFullScale, kIdOk, kIdCancel}) {
            EXPECT_FALSE(Item(d, id)->isEnabled()) << id;
        }
        // Disabling Cancel does not cover these two: Escape and closing the window reach the
        // dialog without that button, so both are tried during the hold.
        QTest::keyClick(&d, Qt::Key_Escape);
        d.close();
        EXPECT_TRUE(d.isVisible());
        hold->click();
        EXPECT_TRUE(Item(d, kIdCancel)->isEnabled());
        EXPECT_TRUE(Item(d, Analog::kHoldFullScale)->isEnabled());
        // The same key that was ignored during the hold now closes the dialog, which gives the
        // `Rejected` result checked below.
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(BoxTexts().empty());
}

// A Hold whose full scale write is refused after its zero scale went to the end of its range: the hold
// is taken back at once, the button comes up again, and one box says the hold failed and what the
// output now holds.
TEST_F(AnalogSetupTest, AHoldRefusedPartWayIsTakenBackAndItsBoxSaysWhatTheOutputHolds)
{
    constexpr uint16_t kFullScaleRegister = 49503;
    constexpr uint16_t kZeroScaleRegister = 49505;
    ServeOnPtyWith(Instrument());
    // Known scale values, different from each other, so the checks after the failed hold can tell
    // a restored scaling from one left half changed or swapped.
    host.With([&](velsim::Instrument& i) {
        i.Bank().SetF32(kFullScaleRegister, 50.0f);
        i.Bank().SetF32(kZeroScaleRegister, 4.0f);
    });
    // The fault below is placed by counting transactions. A heartbeat in between would take one of
    // the numbers and move the fault to another step, so polling is stopped and the line awaited
    // first.
    facade.EnableHeartbeatPolling(false);
    ASSERT_TRUE(facade.WaitForLineAfterHeartbeat());
    RunDialog([&](Analog& d) {
        auto* hold = Item<QPushButton>(d, Analog::kHoldZeroScale);
        // The hold writes the output's sensor and parameter, reads the scaling, writes the zero scale
        // away and then the full scale.
        AddFaultFromNow(host, "exception:4,from=4,times=1");
        // Counted from 0 at this click, the sensor is 0, the parameter 1, the scaling read 2, the
        // zero scale 3 and the full scale 4, which is the refused one. With `times=1` the writes
        // that take the hold back get through.
        hold->click();
        EXPECT_FALSE(hold->isChecked());
        EXPECT_TRUE(Item(d, kIdCancel)->isEnabled());
        d.reject();
    });
    // Both registers must be back at their values from before the click, although the zero scale
    // had already been moved.
    EXPECT_EQ(host.With([&](velsim::Instrument& i) { return i.Bank().GetF32(kFullScaleRegister); }), 50.0f);
    EXPECT_EQ(host.With([&](velsim::Instrument& i) { return i.Bank().GetF32(kZeroScaleRegister); }), 4.0f);
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Unable to Hold Analog Zero Scale."), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("81010004"), std::string::npos) << texts[0];
    // The box must quote the restored values, 4 and 50, and not the end of the range that the zero
    // scale was moved to for a moment.
    EXPECT_NE(texts[0].find("with zero scale 4 and full scale 50."), std::string::npos) << texts[0];
}

// The output's parameter and scaling unreadable at open (the instrument answers again while the dialog
// is up): the dialog shows none of them, and OK writes nothing the user has not chosen or typed.
TEST_F(AnalogSetupTest, WhatCouldNotBeReadIsNeitherShownNorWritten)
{
    constexpr uint16_t kSensorNumberRegister = 49501;
    constexpr uint16_t kParameterRegister = 49502;
    constexpr uint16_t kFullScaleRegister = 49503;
    constexpr uint16_t kZeroScaleRegister = 49505;
    struct Case
    {
        const char* name;
        bool parameterUnread;
    };
    for (const Case& c : {Case{"ParameterAndScaling", true}, Case{"ScalingOnly", false}}) {
        SCOPED_TRACE(c.name);
        ServeOnPtyWith(Instrument());
        const uint16_t parameter = host.With([&](velsim::Instrument& i) {
            i.Bank().SetF32(kFullScaleRegister, 80.25f);
            i.Bank().SetF32(kZeroScaleRegister, 4.5f);
            if (c.parameterUnread) {
                // Two registers from 49501 on: the sensor number and the parameter number.
                i.Bank().Remove(kSensorNumberRegister, 2);
            }
            // Each scale value is a float over two registers, so four from 49503 on take away both
            // the full scale and the zero scale.
            i.Bank().Remove(kFullScaleRegister, 4);
            return i.Bank().Get(kParameterRegister);
        });
        RunDialog([&](Analog& d) {
            // The registers return with the earlier values while the dialog is up. A write by OK
            // would now be accepted, so the unchanged values checked at the end mean that none was
            // made, not that one failed.
            host.With([&](velsim::Instrument& i) {
                i.Bank().Define(kSensorNumberRegister, 2, true);
                i.Bank().Set(kSensorNumberRegister, 1);
                i.Bank().Set(kParameterRegister, parameter);
                i.Bank().Define(kFullScaleRegister, 4, true);
                i.Bank().SetF32(kFullScaleRegister, 80.25f);
                i.Bank().SetF32(kZeroScaleRegister, 4.5f);
            });
            EXPECT_TRUE(Item<QLineEdit>(d, Analog::kZeroScaleEdit)->text().isEmpty());
            EXPECT_TRUE(Item<QLineEdit>(d, Analog::kFullScaleEdit)->text().isEmpty());
            EXPECT_EQ(Item<QComboBox>(d, Analog::kParameterList)->currentIndex() < 0, c.parameterUnread);
            EXPECT_EQ(Item(d, kIdOk)->isEnabled(), !c.parameterUnread);
            // With the parameter unread OK is disabled and the click has no effect. With only the
            // scaling unread the click goes through and is stopped by the empty scale fields.
            // Either way the dialog stays open.
            ClickOk(d);
            EXPECT_TRUE(d.isVisible());
            d.reject();
        });
        const std::vector<std::string> texts = BoxTexts();
        ASSERT_FALSE(texts.empty());
        // One box says what could not be read.
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const std::string& text) {
                                    return text.find("Failed to read analog settings from device") !=
                                           std::string::npos;
                                }),
                  1);
        if (!c.parameterUnread) {
            // The last box comes from the click on OK, after the one about the failed read at
            // opening.
            EXPECT_EQ(texts.back(), "Please enter a number.");
        }
        host.With([&](velsim::Instrument& i) {
            EXPECT_EQ(i.Bank().GetF32(kFullScaleRegister), 80.25f);
            EXPECT_EQ(i.Bank().GetF32(kZeroScaleRegister), 4.5f);
            EXPECT_EQ(i.Bank().Get(kParameterRegister), parameter);
        });
        facade.Disconnect();
        server.Stop();
        panel.reset();
        boxes.emplace(kMessageBoxIdOk);
    }
}

TEST_F(AnalogSetupTest, WithoutASwitchableOutputTheRadiosAreDisabled)
{
    velsim::InstrumentDescription desc = Instrument();
    // With this configuration the dialog offers no switching of the output, so both radios must be
    // disabled.
    desc.device.ioConfig = 0x0005;
    ServeOnPtyWith(desc);
    RunDialog([&](Analog& d) {
        EXPECT_FALSE(Item(d, Analog::kEnableOutput)->isEnabled());
        EXPECT_FALSE(Item(d, Analog::kDisableOutput)->isEnabled());
        d.reject();
    });
}

} // namespace

namespace analog_setup_faults {

// OK of the analog output set-up with a fault from the n-th transaction of its write on (sensor number,
// parameter number, the zero scale put out of the way, full scale, zero scale, the "disabled" word): no
// box when the instrument holds what was written; otherwise one box that says what the instrument's
// registers then hold, or that this is unknown. On the serial line in memory.
class AnalogOutputFaultTest : public WithShortLineTimeOuts<ProbeSetupTest>
{
protected:
    // Set in the constructor, which GoogleTest runs before `SetUp()`, so the choice of line is
    // made before the fixture is set up.
    AnalogOutputFaultTest() { onMemoryLine = true; }

    static constexpr uint16_t kFullScaleRegister = 49503;
    static constexpr uint16_t kZeroScaleRegister = 49505;
    static constexpr uint16_t kDisabledRegister = 49507;

    // Each row on a connection of its own: a row that loses the line leaves the next one unharmed.
    // The heartbeat stopped: the table counts the transactions of the write alone.
    void Connect() { ServeWith(Instrument()); }
    void Disconnect()
    {
        panel.reset();
        DisconnectFromLine();
    }
    // Places the fault relative to the transactions already made: after 40 of them, a row with 3
    // gets `from` 43, and 0 hits the very next one. It returns void because `ASSERT_TRUE` needs
    // that; a description that does not parse adds no rule.
    void AddFaultFrom(uint64_t transaction, const std::string& description)
    {
        velsim::FaultRule rule;
        std::string error;
        ASSERT_TRUE(velsim::FaultPlan::Parse(description, rule, error)) << error;
        rule.from = host.Faults().Transactions() + transaction;
        host.Faults().Add(rule);
    }
    // What the instrument's registers hold after a row, taken from its bank as the truth that the
    // box text is measured against.
    struct Held
    {
        float fullScale, zeroScale;
        uint16_t disabled;
    };
    Held HeldOutput()
    {
        return host.With([](velsim::Instrument& i) {
            return Held{i.Bank().GetF32(kFullScaleRegister), i.Bank().GetF32(kZeroScaleRegister),
                        i.Bank().Get(kDisabledRegister)};
        });
    }
    // `%g` drops trailing zeros: 21.0 becomes "21" and 4.5 stays "4.5". The same text is typed
    // into the full scale field and looked for in the boxes, so it has to match the dialog's
    // number format.
    static std::string ValueText(float value)
    {
        return CWideString(u"%g", static_cast<double>(value)).ToUtf8();
    }
    struct Row
    {
        // Counted from 0 at the click on OK.
        uint64_t transaction;
        const char* fault;
    };
    // Writes the table's rows; the number of boxes with a read-back.
    int RunTable(const std::vector<Row>& rows)
    {
        const std::string unknown = "The instrument's analog output could not be read back: whether it took "
                                    "the new settings is unknown.";
        int readBack = 0;
        int number = 0;
        for (const Row& row : rows) {
            SCOPED_TRACE(std::to_string(row.transaction) + ": " + row.fault);
            // Each row writes another full scale and switches the output off: what the instrument holds
            // afterwards tells whether it took the write.
            Connect();
            host.With([](velsim::Instrument& i) { i.Bank().Set(kDisabledRegister, 0); });
            // The first row writes 21, the second 22 and so on, so a value left from another row
            // cannot pass for this row's write.
            const float full = static_cast<float>(20 + ++number);
            // The recorder is kept for the whole table, so the boxes of this row are those from
            // this index on. With three recorded earlier, `shown` starts at index 3.
            const std::size_t before = boxes->Requests().size();
            // Notes whether the line was silent when a box came up. It has to be in place before
            // `exec()`, as that moment cannot be reconstructed afterwards.
            LineAtBoxes<RecordingMessageSink> line(*boxes, MemoryLineSilent(ShortLineTimeOuts::kTimeOutMs));
            CDlgPopupSetupAnalog dialog(facade);
            ModalDialogDriver<CDlgPopupSetupAnalog> driver([&](CDlgPopupSetupAnalog& d) {
                FindControl<QLineEdit>(&d, CDlgPopupSetupAnalog::kZeroScaleEdit)->setText("2");
                FindControl<QLineEdit>(&d, CDlgPopupSetupAnalog::kFullScaleEdit)
                    ->setText(QString::fromStdString(ValueText(full)));
                FindControl<QRadioButton>(&d, CDlgPopupSetupAnalog::kDisableOutput)->click();
                // Added right before OK, so the reads made while the dialog opened are neither
                // counted nor disturbed.
                AddFaultFrom(row.transaction, row.fault);
                FindControl<QAbstractButton>(&d, kIdOk)->click();
                // OK closes the dialog when the write succeeds. After a failure it is still open
                // and must be rejected, or `exec()` would not return.
                if (d.isVisible()) {
                    d.reject();
                }
            });
            dialog.exec();
            EXPECT_TRUE(driver.Acted());
            // The registers are read after the faults are cleared and the line has settled, so the
            // verdict rests on where the output ended up and not on a passing state.
            host.Faults().Clear();
            memoryLine->Settle();
            const std::vector<std::string> all = BoxTexts();
            const std::vector<std::string> shown(all.begin() + static_cast<std::ptrdiff_t>(before),
                                                 all.end());
            const Held held = HeldOutput();
            Disconnect();
            // All three parts must have arrived; a partly written output counts as not taken.
            // Comparing the floats exactly works because the rows type small whole numbers.
            const bool took = held.fullScale == full && held.zeroScale == 2.0f && held.disabled == 1;
            // Silence is a claim of success: without a box the instrument must hold the complete
            // new settings.
            if (shown.empty()) {
                EXPECT_TRUE(took) << "no box, but the instrument holds zero " << held.zeroScale << ", full "
                                  << held.fullScale << ", disabled " << held.disabled;
                continue;
            }
            EXPECT_EQ(shown.size(), 1u) << shown.back();
            // "Unknown" is accepted as an answer only if the line really was silent when the box
            // came up. Such rows do not count as a read-back.
            if (shown[0].find(unknown) != std::string::npos) {
                EXPECT_TRUE(line.SilentAtOnlyBox()) << "unknown, but the line answered: " << shown[0];
                continue;
            }
            if (shown[0].find("The instrument refused the read-back of what it now holds.\nError: 8101") !=
                std::string::npos) {
                // The instrument answers: its refusal as it gave it.
                EXPECT_FALSE(line.SilentAtOnlyBox()) << shown[0];
                continue;
            }
            // What is left is a box that claims to know the state, so its wording is checked
            // against the registers.
            ++readBack;
            EXPECT_FALSE(took) << "the box says the write failed while the instrument took it: " << shown[0];
            // For zero scale 2, full scale 21 and word 0 the box must contain "with zero scale 2
            // and full scale 21; it is switched on."
            const std::string holds = "with zero scale " + ValueText(held.zeroScale) + " and full scale " +
                                      ValueText(held.fullScale) +
                                      (held.disabled != 0 ? "; it is switched off." : "; it is switched on.");
            EXPECT_NE(shown[0].find(holds), std::string::npos)
                << shown[0] << "\n--- the instrument: " << holds;
        }
        return readBack;
    }
};

TEST_F(AnalogOutputFaultTest, EveryBoxSaysWhatTheInstrumentsOutputHoldsOrThatItIsUnknown)
{
    std::vector<Row> rows;
    // Transactions 0 and 1 write the sensor and parameter numbers, so these faults strike before
    // the scaling is touched.
    for (uint64_t t : {0, 1}) {
        for (const char* fault : {"silence", "delay:200,times=2", "badcrc", "busy", "exception:4"}) {
            rows.push_back({t, fault});
        }
    }
    // Faults that pass after one or two transactions. The same four for transaction 0 have a test
    // of their own below.
    for (uint64_t t : {1}) {
        for (const char* fault :
             {"silence,times=2", "drop:3,times=2", "badcrc,times=2", "exception:4,times=1"}) {
            rows.push_back({t, fault});
        }
    }
    // From the zero scale put out of the way (2) to the "disabled" word (5). Earlier writes have
    // already landed here, so the output can hold a mixture that the box has to describe.
    for (uint64_t t : {2, 3, 4, 5}) {
        for (const char* fault : {"silence,times=1", "silence", "exception:4,times=1"}) {
            rows.push_back({t, fault});
        }
    }
    // At least one box must have quoted values. Otherwise a dialog that answered "unknown" or a
    // refusal each time would pass without its values ever being compared.
    EXPECT_GT(RunTable(rows), 0);
}

// A passing fault on the first transaction of OK, which the switch the user chose must not depend on.
TEST_F(AnalogOutputFaultTest, APassingFaultOnTheFirstWriteEndsWithNoFalseSuccess)
{
    // The returned count is not checked, since these faults pass and a row may end without a box.
    // The checks on each row are made inside `RunTable()`.
    RunTable(
        {{0, "silence,times=2"}, {0, "drop:3,times=2"}, {0, "badcrc,times=2"}, {0, "exception:4,times=1"}});
}

} // namespace analog_setup_faults
