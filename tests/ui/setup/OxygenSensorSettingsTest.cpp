// The optical DO additional settings and the probe set-up against the test instrument: what is read
// and shown per device and sensor type, the row rule of the sonde's automatic correction, and what OK
// writes to the instrument's registers.
#include "ProbeSetupFixture.h"

#include "support/ScopedLanguage.h"
#include "support/ShortLineTimeOuts.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/setup/CDlgPopupEditSalinity.h"
#include "ui/setup/CDlgPopupSensorAdditional.h"
#include "ui/setup/CDlgPopup_SensorSetup_Zephal.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>

namespace {

using Additional = CDlgPopupSensorAdditional;
using ProbeSetup = CDlgPopup_SensorSetup_Zephal;

// The sensor types handed to LoadFromDevice; they choose which rows and which correction switch
// the dialog shows.
constexpr uint16_t kOxygenSensor = 42;
constexpr uint16_t kPressureSensor = 32;

// Values are set up and checked in the instrument's register bank through host, not through the
// facade, so a check sees what really arrived at the instrument and a setting puts no request on
// the line.
class OxygenSensorSettingsTest : public ProbeSetupTest
{
protected:
    void Serve(uint16_t typeId)
    {
        ServeOnPtyWith(Instrument(typeId));
        // Without heartbeats the requests on the line are those of the dialogs, which the tests
        // that place a fault by transaction number depend on.
        facade.EnableHeartbeatPolling(false);
    }
    uint16_t Register(uint16_t reg)
    {
        return host.With([reg](velsim::Instrument& i) { return i.Bank().Get(reg); });
    }
    // A float takes two registers from reg on, which is why the values below lie two apart and are
    // removed and defined with a length of 2.
    float Float(uint16_t reg)
    {
        return host.With([reg](velsim::Instrument& i) { return i.Bank().GetF32(reg); });
    }
    void SetRegister(uint16_t reg, uint16_t value)
    {
        host.With([reg, value](velsim::Instrument& i) { i.Bank().Set(reg, value); });
    }
    void SetFloat(uint16_t reg, float value)
    {
        host.With([reg, value](velsim::Instrument& i) { i.Bank().SetF32(reg, value); });
    }
    // Loads for the sensor type and runs the dialog, acting on it once it is up.
    int RunAdditional(uint16_t sensorType, const std::function<void(Additional&)>& act)
    {
        // Loading comes before exec(), because a dialog that was not loaded ends at once. The
        // driver is set up before exec() as well, since that call blocks until the dialog closes.
        Additional dialog(facade);
        EXPECT_TRUE(dialog.LoadFromDevice(facade.GetDevice(), sensorType));
        ModalDialogDriver<Additional> driver([&](Additional& shown) { act(shown); });
        const int result = dialog.exec();
        // The expectations inside act count only if it ran; without this check a dialog that
        // closed too early would let them pass unseen.
        EXPECT_TRUE(driver.Acted());
        return result;
    }
    template <class T = QWidget> static T* Control(QWidget& w, int id) { return FindControl<T>(&w, id); }
    static void Click(QWidget& w, int id) { Control<QAbstractButton>(w, id)->click(); }
    // Asks for the control's own hidden state and not isVisible(), which would also be false when
    // only a parent is not on screen.
    static bool Shown(QWidget& w, int id) { return !Control(w, id)->isHidden(); }
    static bool Enabled(QWidget& w, int id) { return Control(w, id)->isEnabled(); }
};

TEST_F(OxygenSensorSettingsTest, AProbeShowsBothValuesAndOkWritesTheTickedDefaultOnly)
{
    Serve(12);
    // Four different values, so a mix-up shows: 40118 and 40122 hold the current salinity and
    // barometric value, 40120 and 40124 their power-on defaults. The rows show the current ones
    // with four decimals, 12.0 as 12.0000.
    SetFloat(40118, 12.0f);
    SetFloat(40122, 1000.5f);
    SetFloat(40120, 11.0f);
    SetFloat(40124, 990.0f);
    const int result = RunAdditional(kOxygenSensor, [&](Additional& d) {
        EXPECT_FALSE(Shown(d, Additional::kAutomaticCorrectionCheck));
        EXPECT_TRUE(Shown(d, Additional::kRow2Value));
        EXPECT_EQ(Control<QLabel>(d, Additional::kRow1Label)->text(),
                  QStringLiteral("Current salinity value (PSU):"));
        EXPECT_EQ(Control<QLineEdit>(d, Additional::kRow1Value)->text(), QStringLiteral("12.0000"));
        EXPECT_EQ(Control<QLineEdit>(d, Additional::kRow2Value)->text(), QStringLiteral("1000.5000"));
        // Waits for the inner dialog before the click below opens it, because that click returns
        // only when the inner dialog has closed.
        ModalDialogDriver<CDlgPopupEditSalinity> salinity([&](CDlgPopupEditSalinity& s) {
            auto* edit = Control<QLineEdit>(s, CDlgPopupEditSalinity::kSalinityEdit);
            EXPECT_EQ(edit->text(), QStringLiteral("12.0000"));
            // Selected first so that the typed 35 replaces 12.0000; otherwise it would be added to
            // the text already there.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("35"));
            Click(s, CDlgPopupEditSalinity::kPowerOnDefaultCheck);
            Click(s, kIdOk);
        });
        Click(d, Additional::kRow1Edit);
        EXPECT_TRUE(salinity.Acted());
        // The row takes the new value as soon as the inner dialog is accepted; the registers are
        // checked only after the outer OK.
        EXPECT_EQ(Control<QLineEdit>(d, Additional::kRow1Value)->text(), QStringLiteral("35.0000"));
        Click(d, kIdOk);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FLOAT_EQ(Float(40118), 35.0f);
    EXPECT_FLOAT_EQ(Float(40122), 1000.5f);
    // The ticked box sends 35 to the salinity default too. The barometric default keeps 990
    // although the current value is 1000.5, so the current value was not copied into a default
    // nobody ticked.
    EXPECT_FLOAT_EQ(Float(40120), 35.0f);
    EXPECT_FLOAT_EQ(Float(40124), 990.0f);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(OxygenSensorSettingsTest, OnTheSondeTheSalinityCorrectionSwitchesTheSalinityRow)
{
    Serve(18);
    SetRegister(47001, 1);
    const int result = RunAdditional(kOxygenSensor, [&](Additional& d) {
        auto* box = Control<QCheckBox>(d, Additional::kAutomaticCorrectionCheck);
        EXPECT_TRUE(Shown(d, Additional::kAutomaticCorrectionCheck));
        EXPECT_EQ(box->text(),
                  QStringLiteral("Enable automatic salinity correction\nfrom the conductivity sensor"));
        EXPECT_TRUE(box->isChecked());
        // With the switch on, the salinity row is locked as a whole, label included, while the
        // barometric row's button stays usable.
        for (int id : {Additional::kRow1Label, Additional::kRow1Value, Additional::kRow1Edit}) {
            EXPECT_FALSE(Enabled(d, id)) << id;
        }
        EXPECT_TRUE(Enabled(d, Additional::kRow2Edit));
        // Unticking frees the row at once, before anything is written; OK then stores the 0 in
        // 47001.
        box->click();
        EXPECT_TRUE(Enabled(d, Additional::kRow1Edit));
        Click(d, kIdOk);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Register(47001), 0);
    EXPECT_EQ(Register(47002), 0);
    EXPECT_TRUE(BoxTexts().empty());
}

// Each sensor's settings set its own correction switch: the other one, which its dialog does not show,
// keeps what the instrument holds.
TEST_F(OxygenSensorSettingsTest, OnTheSondeEachSensorsSettingsLeaveTheOtherSensorsSwitchAsItIs)
{
    struct Case
    {
        uint16_t sensor;
        uint16_t shownSwitch;
        uint16_t otherSwitch;
    };
    // The two rounds swap the registers: the oxygen sensor shows 47001, the pressure sensor 47002.
    for (const Case& c : {Case{kOxygenSensor, 47001, 47002}, Case{kPressureSensor, 47002, 47001}}) {
        SCOPED_TRACE(c.sensor);
        Serve(18);
        SetRegister(c.shownSwitch, 0);
        // The hidden switch starts at 1 and the shown one at 0. If OK also wrote the hidden one as
        // unticked, its 1 would become 0 and the check below would fail.
        SetRegister(c.otherSwitch, 1);
        const int result = RunAdditional(c.sensor, [&](Additional& d) {
            Click(d, Additional::kAutomaticCorrectionCheck);
            Click(d, kIdOk);
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(Register(c.shownSwitch), 1);
        EXPECT_EQ(Register(c.otherSwitch), 1);
        EXPECT_TRUE(BoxTexts().empty());
        // Each round serves a new instrument, so the line of this one is taken down first. The box
        // recorder can stay, since no round may add a box.
        facade.Disconnect();
        server.Stop();
        panel.reset();
    }
}

TEST_F(OxygenSensorSettingsTest, OnTheSondeAPressureSensorShowsOnlyTheBarometricRow)
{
    Serve(18);
    SetRegister(47002, 1);
    const int result = RunAdditional(kPressureSensor, [&](Additional& d) {
        EXPECT_EQ(Control<QCheckBox>(d, Additional::kAutomaticCorrectionCheck)->text(),
                  QStringLiteral("Enable automatic barometric\ncompensation"));
        EXPECT_TRUE(Control<QCheckBox>(d, Additional::kAutomaticCorrectionCheck)->isChecked());
        // The second row is hidden, and the first, which holds the salinity for an oxygen sensor,
        // carries the barometric value here.
        EXPECT_FALSE(Shown(d, Additional::kRow2Label));
        EXPECT_FALSE(Shown(d, Additional::kRow2Value));
        EXPECT_FALSE(Shown(d, Additional::kRow2Edit));
        EXPECT_EQ(Control<QLabel>(d, Additional::kRow1Label)->text(),
                  QStringLiteral("Current barometric value (mbar):"));
        // Unlike the salinity row under its own correction, this row can still be edited while its
        // switch is ticked.
        EXPECT_TRUE(Enabled(d, Additional::kRow1Edit));
        Click(d, kIdOk);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(Register(47001), 0);
    EXPECT_EQ(Register(47002), 1);
}

TEST_F(OxygenSensorSettingsTest, OtherDevicesAndSensorsEndTheDialogAtOnceWithoutABox)
{
    Serve(5);
    Additional dialog(facade);
    EXPECT_FALSE(dialog.LoadFromDevice(facade.GetDevice(), kOxygenSensor));
    // No driver is there to close the dialog, so exec() has to come back by itself; 0 is also the
    // value of QDialog::Rejected.
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_FALSE(dialog.isVisible());
    // A missing device is refused in the same way, by the return value and not by a box.
    EXPECT_FALSE(Additional(facade).LoadFromDevice(nullptr, kOxygenSensor));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(OxygenSensorSettingsTest, AnUnknownSensorTypeOnAProbeIsRefusedSilently)
{
    Serve(12);
    Additional dialog(facade);
    // The same device type loads with sensor type 42 in the tests above, so it is the type 16 that
    // is refused here.
    EXPECT_FALSE(dialog.LoadFromDevice(facade.GetDevice(), 16));
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(OxygenSensorSettingsTest, TheProbeSetupShowsAndWritesThePowerOnDefaults)
{
    Serve(12);
    // Only the power-on defaults matter to this dialog. It shows them without padding, 12.5 and
    // not 12.5000 as the additional settings would.
    SetFloat(40120, 12.5f);
    SetFloat(40124, 1001.5f);
    ProbeSetup dialog(facade);
    ModalDialogDriver<ProbeSetup> driver([&](ProbeSetup& d) {
        auto* barometric = Control<QLineEdit>(d, ProbeSetup::kBarometricEdit);
        auto* salinity = Control<QLineEdit>(d, ProbeSetup::kSalinityEdit);
        EXPECT_EQ(barometric->text(), QStringLiteral("1001.5"));
        EXPECT_EQ(salinity->text(), QStringLiteral("12.5"));
        barometric->setText(QStringLiteral("980.25"));
        salinity->setText(QStringLiteral("30"));
        Click(d, kIdOk);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(Float(40120), 30.0f);
    EXPECT_FLOAT_EQ(Float(40124), 980.25f);
}

// The probe set-up names its two defaults in the selected language.
TEST_F(OxygenSensorSettingsTest, TheProbeSetupNamesItsDefaultsInTheLanguage)
{
    struct Case
    {
        TestLanguage language;
        const char* barometric;
        const char* salinity;
    };
    const Case cases[] = {
        {{0, u'.', "English"}, "Default Barometric Value:", "Default Salinity Value:"},
        {{1, u'.', "Japanese"}, "既定の気圧値:", "既定の塩分値:"},
        {{5, u',', "German"}, "Standard-Luftdruckwert:", "Standard-Salinitätswert:"},
        {{14, u',', "Russian"}, "Барометрическое значение по умолчанию:", "Значение солености по умолчанию:"},
    };
    for (const Case& c : cases) {
        // The language is in force before the dialog is made, since the labels are read without
        // showing it. No instrument is served either: the names do not depend on one.
        const ScopedLanguage language(c.language);
        ProbeSetup dialog(facade);
        QStringList labels;
        // The labels are compared by text among all of the dialog's labels, so the test does not
        // depend on their ids or order.
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            labels << label->text();
        }
        EXPECT_TRUE(labels.contains(QString::fromUtf8(c.barometric))) << c.language.name;
        EXPECT_TRUE(labels.contains(QString::fromUtf8(c.salinity))) << c.language.name;
    }
}

TEST_F(OxygenSensorSettingsTest, AFailedSalinityWriteSaysSoAndKeepsTheProbeSetupOpen)
{
    Serve(12);
    SetFloat(40124, 1001.5f);
    ProbeSetup dialog(facade);
    bool stayed = false;
    ModalDialogDriver<ProbeSetup> driver([&](ProbeSetup& d) {
        Control<QLineEdit>(d, ProbeSetup::kBarometricEdit)->setText(QStringLiteral("980"));
        Control<QLineEdit>(d, ProbeSetup::kSalinityEdit)->setText(QStringLiteral("30"));
        // Function 16 is the Modbus write of several registers, so reads still work and each float
        // write is refused until the fault is cleared.
        AddFault("exception:2,fn=16");
        Click(d, kIdOk);
        // The click runs the whole OK before it returns, so visibility can be read straight away.
        // The second click, on the cleared line, must succeed with the same texts still in the
        // edits.
        stayed = d.isVisible();
        host.Faults().Clear();
        Click(d, kIdOk);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(stayed);
    // The barometric write would have been refused as well, so a single box naming the salinity
    // shows that the first failure ends the attempt.
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "Failed to set the salinity value in the Olvar unit");
    EXPECT_FLOAT_EQ(Float(40120), 30.0f);
    EXPECT_FLOAT_EQ(Float(40124), 980.0f);
}

TEST_F(OxygenSensorSettingsTest, ANumberTheProbeSetupCannotReadIsAskedForAgain)
{
    Serve(12);
    SetFloat(40120, 12.5f);
    ProbeSetup dialog(facade);
    bool stayed = false;
    ModalDialogDriver<ProbeSetup> driver([&](ProbeSetup& d) {
        Control<QLineEdit>(d, ProbeSetup::kSalinityEdit)->setText(QStringLiteral("abc"));
        Click(d, kIdOk);
        stayed = d.isVisible();
        // The refused OK leaves the dialog open, so it is rejected here to let exec() return. The
        // register must then still hold its 12.5.
        d.reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "Please enter a number.");
    EXPECT_FLOAT_EQ(Float(40120), 12.5f);
}

// A power-on default whose register does not answer at start: its edit stays empty, one box names it,
// and OK writes nothing over it until the user types one.
TEST_F(OxygenSensorSettingsTest, ADefaultTheProbeSetupCouldNotReadIsNeitherShownNorWritten)
{
    // Each case takes one default away and expects only its edit to be empty; the other default
    // must still be read and shown.
    struct Case
    {
        uint16_t unread;
        int emptyEdit;
        int readEdit;
        const char* box;
    };
    const Case cases[] = {
        {40120, ProbeSetup::kSalinityEdit, ProbeSetup::kBarometricEdit,
         "Failed to read the salinity value from the Olvar unit\nOriginal Error: [81010002]"},
        {40124, ProbeSetup::kBarometricEdit, ProbeSetup::kSalinityEdit,
         "Failed to read the barometric value from the Olvar unit\nOriginal Error: [81010002]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unread);
        Serve(12);
        SetFloat(40120, 12.5f);
        SetFloat(40124, 1001.5f);
        // Both registers of the float are removed before the dialog is made, so its read is
        // refused with the code 81010002 that the box quotes.
        host.With([&](velsim::Instrument& i) { i.Bank().Remove(c.unread, 2); });
        ProbeSetup dialog(facade);
        bool stayed = false;
        ModalDialogDriver<ProbeSetup> driver([&](ProbeSetup& d) {
            // The register answers again, holding what it held.
            host.With([&](velsim::Instrument& i) {
                // The register has to exist again before OK is pressed: if it were still missing,
                // a wrong write would be refused and leave no trace to check.
                i.Bank().Define(c.unread, 2, true);
                i.Bank().SetF32(c.unread, c.unread == 40120 ? 12.5f : 1001.5f);
            });
            EXPECT_TRUE(Control<QLineEdit>(d, c.emptyEdit)->text().isEmpty());
            EXPECT_FALSE(Control<QLineEdit>(d, c.readEdit)->text().isEmpty());
            // The empty edit is not taken as zero. OK asks for a number and writes neither value,
            // the one that was read included.
            Click(d, kIdOk);
            stayed = d.isVisible();
            d.reject();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_TRUE(stayed);
        const std::vector<std::string> texts = BoxTexts();
        // The first box comes from the failed read, the second from pressing OK on the empty edit.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_TRUE(texts[0].starts_with(c.box)) << texts[0];
        EXPECT_EQ(texts[1], "Please enter a number.");
        EXPECT_FLOAT_EQ(Float(40120), 12.5f);
        EXPECT_FLOAT_EQ(Float(40124), 1001.5f);
        facade.Disconnect();
        server.Stop();
        panel.reset();
        // The next round counts its boxes from zero again; with the old recorder it would find
        // four in place of two.
        boxes.emplace(kMessageBoxIdOk);
    }
}

} // namespace

namespace oxygen_read_faults {

using Additional = CDlgPopupSensorAdditional;

// The silence rows below let a request run until it times out, so the short time-outs keep the
// test quick. All the helpers come from the base fixture.
class AdditionalReadFaultTest : public WithShortLineTimeOuts<OxygenSensorSettingsTest>
{
};

// The DO settings with the line faulted from each read (the probe's two values, the sonde's switch):
// the dialog opens all the same, each value shows what its register holds or is empty, one box names
// what could not be read, and OK writes only what was read (the registers changed behind the dialog
// keep their new values where unread).
TEST_F(AdditionalReadFaultTest, AValueThatCouldNotBeReadShowsEmptyIsNamedInOneBoxAndIsNotWritten)
{
    constexpr uint16_t kSalinity = 40118, kBarometric = 40122, kCorrection = 47001;
    // The order is that of known[] below: 0 barometric, 1 salinity, 2 correction. It is not the
    // order of the dialog's rows, where the salinity comes first.
    const std::string names[] = {"The barometric value could not be read from the instrument.",
                                 "The salinity value could not be read from the instrument.",
                                 "The automatic correction setting could not be read from the instrument."};
    struct Row
    {
        uint16_t device;
        uint64_t transaction;
        const char* fault;
    };
    // The probe reads its two values; the sonde reads its two switches after them.
    const Row rows[] = {{12, 0, "silence"},
                        {12, 0, "exception:4,times=1"},
                        {12, 0, "badcrc,times=1"},
                        {12, 1, "exception:4,times=1"},
                        {12, 1, "badcrc,times=1"},
                        {18, 2, "silence"},
                        {18, 2, "exception:4,times=1"},
                        {18, 3, "badcrc,times=1"}};
    int rowsWithUnread = 0;
    for (const Row& row : rows) {
        const char* fault = row.fault;
        SCOPED_TRACE(std::to_string(row.device) + " " + std::to_string(row.transaction) + ": " + fault);
        const bool sonde = row.device == 18;
        const uint64_t transaction = row.transaction;
        Serve(row.device);
        SetFloat(kSalinity, 12.0f);
        SetFloat(kBarometric, 1000.5f);
        SetRegister(kCorrection, 1);
        // The recorder is kept across the rows, so the boxes of this row are those after this
        // count.
        const std::size_t before = BoxTexts().size();
        velsim::FaultRule rule;
        std::string error;
        ASSERT_TRUE(velsim::FaultPlan::Parse(fault, rule, error)) << error;
        // Counted from the transactions so far: with 9 behind it, a row with transaction 1 starts
        // at 10 and lets the first read through. This holds only because nothing else uses the
        // line between here and the load.
        rule.from = host.Faults().Transactions() + transaction;
        host.Faults().Add(rule);
        Additional dialog(facade);
        // A failed read does not fail the load; the dialog still opens with that value marked as
        // unknown.
        EXPECT_TRUE(dialog.LoadFromDevice(facade.GetDevice(), kOxygenSensor));
        // Taken away before the dialog runs, so that the writes of OK meet a working line and only
        // the reads were disturbed.
        host.Faults().Clear();
        // Filled from what the dialog shows and not from the row, because a request that failed
        // once may still have succeeded on another try. The expected registers and box follow from
        // it.
        bool known[3] = {};
        ModalDialogDriver<Additional> driver([&](Additional& d) {
            const QString salinity = Control<QLineEdit>(d, Additional::kRow1Value)->text();
            const QString barometric = Control<QLineEdit>(d, Additional::kRow2Value)->text();
            const Qt::CheckState correction =
                Control<QCheckBox>(d, Additional::kAutomaticCorrectionCheck)->checkState();
            known[0] = !barometric.isEmpty();
            known[1] = !salinity.isEmpty();
            // The third state of the check box stands for a switch that was not read; ticked and
            // unticked are both real readings.
            known[2] = correction != Qt::PartiallyChecked;
            // The sonde keeps its values in its sensor's block: only the probe's are checked here.
            if (known[0] && !sonde) {
                EXPECT_EQ(barometric, QStringLiteral("1000.5000"));
            }
            if (known[1] && !sonde) {
                EXPECT_EQ(salinity, QStringLiteral("12.0000"));
            }
            if (known[2] && sonde) {
                EXPECT_EQ(correction, Qt::Checked);
            }
            // Behind the dialog the instrument takes other values: OK writes back only what it read.
            SetFloat(kSalinity, 20.0f);
            SetFloat(kBarometric, 900.0f);
            SetRegister(kCorrection, 0);
            Click(d, kIdOk);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_TRUE(driver.Acted());
        if (sonde) {
            // The switch was 1 when read and is 0 behind the dialog. If it was read, OK writes the
            // 1 back; if not, the 0 has to stay.
            EXPECT_EQ(Register(kCorrection), known[2] ? 1 : 0);
        } else {
            // In the same way a barometric value that was read goes back as 1000.5 over the 900,
            // and one that was not read leaves the 900 alone.
            EXPECT_FLOAT_EQ(Float(kBarometric), known[0] ? 1000.5f : 900.0f);
            EXPECT_FLOAT_EQ(Float(kSalinity), known[1] ? 12.0f : 20.0f);
        }
        const std::vector<std::string> all = BoxTexts();
        const std::vector<std::string> shown(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        const bool anyUnread = !known[0] || !known[1] || !known[2];
        rowsWithUnread += anyUnread ? 1 : 0;
        // Several unread values still share one box, and a row in which all were read after all
        // shows none.
        ASSERT_EQ(shown.size(), anyUnread ? 1u : 0u);
        // Skipped when nothing was unread, since shown is then empty. Otherwise each name,
        // followed by its error line, must be in the box exactly when its value is unknown, so a
        // value that was read may not be named.
        for (int k = 0; k < 3 && anyUnread; ++k) {
            EXPECT_EQ(shown[0].find(names[k] + "\nOriginal Error: [") != std::string::npos, !known[k])
                << k << ": " << shown[0];
        }
        facade.Disconnect();
        server.Stop();
        panel.reset();
    }
    // A row whose reads all succeed in the end passes with little checked, so at least one row
    // must really have left a value unread.
    EXPECT_GT(rowsWithUnread, 0);
}

} // namespace oxygen_read_faults
