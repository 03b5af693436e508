// The sensor set-up dialog against the test instrument: the port's parameters, a unit written at once,
// the sentinel value written only when it changed, the enabling rule and the Configure dispatch.
#include "ProbeSetupFixture.h"

#include "controls/CComboBoxExt.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "services/FakeHomePollClock.h"
#include "services/GraphTemplate.h"
#include "support/LineAtBoxes.h"
#include "support/ScopedLanguage.h"
#include "support/ShortLineTimeOuts.h"
#include "support/SimFaults.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/home/CDlgMainHome.h"
#include "ui/setup/CDlgPopupEditSalinity.h"
#include "ui/setup/CDlgPopupSensorAdditional.h"
#include "ui/setup/CDlgPopupSensorSetup.h"
#include "ui/setup/CDlgWizardLevelSetupBase.h"
#include "ui/setup/CDlgWizardTdsSetupBase.h"

#include "SensorBank.h"

#include <QLineEdit>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using SensorSetupDialog = CDlgPopupSensorSetup;

// The level logger's port 1: pressure, temperature, depth.
constexpr int kSetupPressure = 0;
constexpr int kSetupTemperature = 1;
constexpr int kSetupDepth = 2;
constexpr uint16_t kSetupPortBlock = 43000 + 37;
constexpr uint16_t kSetupPsi = 17;
constexpr uint16_t kSetupKiloPascal = 19;

class SensorSetupTest : public ProbeSetupTest
{
protected:
    void SetUp() override
    {
        ProbeSetupTest::SetUp();
        BuildParameterDigitSettings();
    }
    // A level logger whose pressure may also be given in kPa.
    void ServeLevelLogger()
    {
        velsim::InstrumentDescription desc = Instrument(1);
        desc.sensors[0].parameters[kSetupPressure].unitsMask = 0x0005;
        desc.sensors[0].parameters[kSetupPressure].sentinel = -99999.0f;
        ServeWith(desc);
    }
    std::unique_ptr<SensorSetupDialog> Open(uint16_t port = 1)
    {
        auto dialog = std::make_unique<SensorSetupDialog>(facade);
        dialog->SetPortNumber(port);
        dialog->show();
        return dialog;
    }
    static CComboBoxExt& Combo(SensorSetupDialog& d, int id) { return *FindControl<CComboBoxExt>(&d, id); }
    static QAbstractButton& Button(SensorSetupDialog& d, int id)
    {
        return *FindControl<QAbstractButton>(&d, id);
    }
    static QLineEdit& Sentinel(SensorSetupDialog& d)
    {
        return *FindControl<QLineEdit>(&d, SensorSetupDialog::kSentinelEdit);
    }
    static void Choose(SensorSetupDialog& d, int comboId, int index)
    {
        CComboBoxExt& combo = Combo(d, comboId);
        combo.setCurrentIndex(index);
        emit combo.activated(index);
    }
    // Whether the unit list, the sentinel edit, Set, Configure and Additional settings are enabled.
    static std::vector<bool> SetupControls(SensorSetupDialog& d)
    {
        return {Combo(d, SensorSetupDialog::kUnitCombo).isEnabled(), Sentinel(d).isEnabled(),
                Button(d, SensorSetupDialog::kSetButton).isEnabled(),
                Button(d, SensorSetupDialog::kConfigureButton).isEnabled(),
                Button(d, SensorSetupDialog::kAdditionalButton).isEnabled()};
    }
    uint16_t Word(uint16_t reg)
    {
        return host.With([&](velsim::Instrument& i) { return i.Bank().Get(reg); });
    }
};

TEST_F(SensorSetupTest, TheLevelSensorListsItsParametersAndOnlyTheLevelOneHasASetup)
{
    ServeLevelLogger();
    auto dialog = Open();
    CComboBoxExt& parameters = Combo(*dialog, SensorSetupDialog::kParameterCombo);
    ASSERT_EQ(parameters.count(), 3);
    EXPECT_EQ(parameters.itemData(kSetupDepth).toInt(), 3); // the parameter number
    EXPECT_EQ(SetupControls(*dialog), (std::vector<bool>{true, true, true, false, false}));
    Choose(*dialog, SensorSetupDialog::kParameterCombo, kSetupTemperature);
    EXPECT_EQ(SetupControls(*dialog), (std::vector<bool>{true, true, true, false, false}));
    Choose(*dialog, SensorSetupDialog::kParameterCombo, kSetupDepth);
    EXPECT_EQ(SetupControls(*dialog), (std::vector<bool>{true, true, true, true, false}));

    // Configure opens the level set-up wizard, and the list is filled again afterwards.
    bool opened = false;
    ModalDialogDriver<CDlgWizardLevelSetupBase> driver([&](CDlgWizardLevelSetupBase& wizard) {
        opened = true;
        wizard.reject();
    });
    Button(*dialog, SensorSetupDialog::kConfigureButton).click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(parameters.currentIndex(), kSetupDepth);
    EXPECT_EQ(parameters.count(), 3);
}

TEST_F(SensorSetupTest, AChosenUnitIsWrittenAtOnceAndTheSentinelReadAgain)
{
    ServeLevelLogger();
    auto dialog = Open();
    CComboBoxExt& units = Combo(*dialog, SensorSetupDialog::kUnitCombo);
    ASSERT_EQ(units.count(), 2);
    EXPECT_EQ(units.GetSelectedItemData(), kSetupPsi);
    // The instrument reports the sentinel in the new unit.
    host.With([](velsim::Instrument& i) { i.Bank().SetF32(kSetupPortBlock + 5, -689.5f); });
    const std::size_t before = BoxTexts().size();
    Choose(*dialog, SensorSetupDialog::kUnitCombo, units.findData(kSetupKiloPascal));
    EXPECT_EQ(Word(kSetupPortBlock + 3), kSetupKiloPascal);
    EXPECT_TRUE(Sentinel(*dialog).text().startsWith(QStringLiteral("-689.5")))
        << Sentinel(*dialog).text().toStdString();
    ASSERT_EQ(BoxTexts().size(), before + 1);
    EXPECT_EQ(BoxTexts().back(), Text(SensorSetupDialog::kUnitSetText));
}

// The units list holds the units the instrument offers for the parameter with the one it holds
// selected, also where its offered units leave the held one out; a unit chosen is what the instrument
// then holds, and the list shows it when the set-up opens again.
TEST_F(SensorSetupTest, TheUnitsListShowsTheHeldUnitAmongTheOfferedOnesAndAChosenOneIsHeld)
{
    constexpr uint16_t kMillimetres = 33, kCentimetres = 34, kMetres = 35, kInches = 37, kFeet = 38;
    constexpr uint16_t kPartsPerMillion = 113, kPartsPerThousand = 114;
    struct Case
    {
        const char* name;
        uint16_t type;
        uint16_t port;
        int parameter; // index in the port's list
        uint16_t mask; // 0: the model's own
        std::vector<qlonglong> listed;
        uint16_t held;
        uint16_t chosen;
    };
    const Case cases[] = {
        {"LevelLoggerDepth",
         1,
         1,
         kSetupDepth,
         0,
         {kMillimetres, kCentimetres, kMetres, kInches, kFeet},
         kMetres,
         kFeet},
        {"SondeTds", 18, 2, 4, 0, {kPartsPerMillion, kPartsPerThousand}, kPartsPerThousand, kPartsPerMillion},
        {"HeldUnitLeftOutOfTheMask",
         1,
         1,
         kSetupDepth,
         0x0001,
         {kMillimetres, kMetres},
         kMetres,
         kMillimetres},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velsim::InstrumentDescription desc = Instrument(c.type);
        velsim::SensorDescription& sensor = desc.sensors[c.port - 1];
        ASSERT_EQ(sensor.port, c.port);
        if (c.mask != 0) {
            sensor.parameters[c.parameter].unitsMask = c.mask;
        }
        ServeOnPtyWith(desc);
        const uint16_t unitRegister = host.With([&](velsim::Instrument& i) {
            return static_cast<uint16_t>(i.Sensors().BaseOf(c.port) + velsim::SensorBank::kHeaderSize +
                                         velsim::SensorBank::kParameterBlockSize * c.parameter + 3);
        });
        ASSERT_EQ(Word(unitRegister), c.held);
        const auto listed = [&](SensorSetupDialog& d) {
            std::vector<qlonglong> units;
            for (int k = 0; k < Combo(d, SensorSetupDialog::kUnitCombo).count(); ++k) {
                units.push_back(Combo(d, SensorSetupDialog::kUnitCombo).itemData(k).toLongLong());
            }
            return units;
        };
        {
            auto dialog = Open(c.port);
            Choose(*dialog, SensorSetupDialog::kParameterCombo, c.parameter);
            CComboBoxExt& units = Combo(*dialog, SensorSetupDialog::kUnitCombo);
            EXPECT_EQ(listed(*dialog), c.listed);
            EXPECT_EQ(units.GetSelectedItemData(), c.held);
            EXPECT_EQ(units.currentText().toStdString(), GetUnitName(c.held).ToUtf8());
            Choose(*dialog, SensorSetupDialog::kUnitCombo, units.findData(c.chosen));
            EXPECT_EQ(Word(unitRegister), c.chosen);
        }
        auto again = Open(c.port);
        Choose(*again, SensorSetupDialog::kParameterCombo, c.parameter);
        EXPECT_EQ(Combo(*again, SensorSetupDialog::kUnitCombo).GetSelectedItemData(), c.chosen);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Text(SensorSetupDialog::kUnitSetText)});
        again.reset();
        facade.Disconnect();
        server.Stop();
        panel.reset();
        boxes.emplace(kMessageBoxIdOk);
    }
}

// A unit chosen with the line faulted from each transaction of its write and the reads after it: the list
// shows the unit the instrument's register holds, with the unit-set box when that is the chosen one and
// otherwise one box that says the held unit, or that it is unknown where the line gave nothing to read.
// On the serial line in memory.
class SensorSetupFaultTest : public WithShortLineTimeOuts<SensorSetupTest>
{
protected:
    SensorSetupFaultTest() { onMemoryLine = true; }
};

TEST_F(SensorSetupFaultTest, TheListShowsTheUnitTheInstrumentHoldsAndOneBoxSaysWhatHappened)
{
    const std::string unknown =
        "The parameter's unit could not be read back: whether the instrument took the new unit is unknown.";
    CWideString failure;
    failure.Format(LoadMessageText(365).GetBuffer(), 1);
    const std::string failed = failure.ToUtf8() + "\nOriginal Error: [";
    int takenAfterLostAnswer = 0;
    int heldOld = 0;
    struct Row
    {
        uint64_t transaction;
        const char* fault;
    };
    std::vector<Row> rows;
    for (const char* fault : {"silence", "silence,times=1", "delay:300,times=1", "badcrc,times=1",
                              "drop:3,times=1", "busy", "exception:4,times=1"}) {
        rows.push_back({0, fault});
    }
    // The reads of the header and the parameter block after the write.
    for (const uint64_t transaction : {1, 2}) {
        for (const char* fault : {"silence,times=1", "badcrc,times=1", "exception:4,times=1"}) {
            rows.push_back({transaction, fault});
        }
    }
    for (const auto& [transaction, fault] : rows) {
        SCOPED_TRACE(std::to_string(transaction) + ": " + fault);
        ServeLevelLogger();
        auto dialog = Open();
        CComboBoxExt& units = Combo(*dialog, SensorSetupDialog::kUnitCombo);
        ASSERT_EQ(units.GetSelectedItemData(), kSetupPsi);
        const std::size_t before = BoxTexts().size();
        std::optional<LineAtBoxes<RecordingMessageSink>> line;
        line.emplace(*boxes, MemoryLineSilent(ShortLineTimeOuts::kTimeOutMs));
        velsim::FaultRule rule;
        std::string error;
        ASSERT_TRUE(velsim::FaultPlan::Parse(fault, rule, error)) << error;
        rule.from = host.Faults().Transactions() + transaction;
        host.Faults().Add(rule);
        Choose(*dialog, SensorSetupDialog::kUnitCombo, units.findData(kSetupKiloPascal));
        host.Faults().Clear();
        memoryLine->Settle();
        const bool silentAtBox = line->SilentAtOnlyBox();
        line.reset();
        const uint16_t held = Word(kSetupPortBlock + 3);
        const qlonglong shownUnit = units.currentIndex() < 0 ? -1 : units.GetSelectedItemData();
        const std::vector<std::string> all = BoxTexts();
        const std::vector<std::string> shown(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        dialog.reset();
        panel.reset();
        DisconnectFromLine();
        ASSERT_EQ(shown.size(), 1u);
        if (shown[0] == Text(SensorSetupDialog::kUnitSetText)) {
            EXPECT_EQ(held, kSetupKiloPascal);
            EXPECT_EQ(shownUnit, kSetupKiloPascal);
            const std::string f(fault);
            takenAfterLostAnswer += transaction == 0 && (f.find("badcrc") == 0 || f.find("drop") == 0);
            continue;
        }
        EXPECT_EQ(shown[0].rfind(failed, 0), 0u) << shown[0];
        if (shown[0].find(unknown) != std::string::npos) {
            EXPECT_TRUE(silentAtBox) << "unknown, but the line answered: " << shown[0];
            EXPECT_EQ(shownUnit, -1) << "the list shows a unit that was not read back";
            continue;
        }
        if (shown[0].find("The instrument refused the read-back of what it now holds.") !=
            std::string::npos) {
            EXPECT_FALSE(silentAtBox) << shown[0];
            EXPECT_EQ(shownUnit, -1);
            continue;
        }
        EXPECT_NE(held, kSetupKiloPascal) << "the box says the write failed while the instrument took it";
        heldOld += held == kSetupPsi;
        EXPECT_EQ(shownUnit, held);
        const std::string holds = "The parameter's unit is now " + GetUnitName(held).ToUtf8() + ".";
        EXPECT_NE(shown[0].find(holds), std::string::npos) << shown[0] << "\n--- the instrument: " << holds;
        boxes.emplace(kMessageBoxIdOk);
    }
    EXPECT_GT(takenAfterLostAnswer, 0);
    EXPECT_GT(heldOld, 0);
}

// Set with the line faulted from the sentinel's write: no box where the instrument took the value, else
// one box that says the value the instrument's register holds, or that it is unknown where the line gave
// nothing to read back.
TEST_F(SensorSetupFaultTest, AFailedSentinelWriteSaysTheValueTheInstrumentHolds)
{
    constexpr float kTyped = -1234.5f;
    const std::string unknown =
        "The parameter's sentinel value could not be read back: whether the instrument "
        "took the new value is unknown.";
    CWideString failure;
    failure.Format(LoadMessageText(617).GetBuffer(), 1);
    const std::string failed = failure.ToUtf8() + "\nOriginal Error: [";
    int takenAfterLostAnswer = 0;
    int heldOld = 0;
    for (const char* fault : {"silence", "silence,times=1", "delay:300,times=1", "badcrc,times=1",
                              "drop:3,times=1", "exception:4,times=1"}) {
        SCOPED_TRACE(fault);
        ServeLevelLogger();
        auto dialog = Open();
        const std::size_t before = BoxTexts().size();
        std::optional<LineAtBoxes<RecordingMessageSink>> line;
        line.emplace(*boxes, MemoryLineSilent(ShortLineTimeOuts::kTimeOutMs));
        Sentinel(*dialog).setText(QStringLiteral("-1234.5"));
        AddFaultFromNow(host, fault);
        Button(*dialog, SensorSetupDialog::kSetButton).click();
        host.Faults().Clear();
        memoryLine->Settle();
        const bool silentAtBox = line->SilentAtOnlyBox();
        line.reset();
        const float held =
            host.With([](velsim::Instrument& i) { return i.Bank().GetF32(kSetupPortBlock + 5); });
        const std::vector<std::string> all = BoxTexts();
        const std::vector<std::string> shown(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        const std::string field = Sentinel(*dialog).text().toStdString();
        dialog.reset();
        panel.reset();
        DisconnectFromLine();
        if (shown.empty()) {
            EXPECT_EQ(held, kTyped) << "no box, but the instrument holds " << held;
            const std::string f(fault);
            takenAfterLostAnswer += f.find("badcrc") == 0 || f.find("drop") == 0;
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind(failed, 0), 0u) << shown[0];
        if (shown[0].find(unknown) != std::string::npos) {
            EXPECT_TRUE(silentAtBox) << "unknown, but the line answered: " << shown[0];
            continue;
        }
        if (shown[0].find("The instrument refused the read-back of what it now holds.") !=
            std::string::npos) {
            EXPECT_FALSE(silentAtBox) << shown[0];
            continue;
        }
        EXPECT_NE(held, kTyped) << "the box says the write failed while the instrument took it";
        heldOld += held == -99999.0f;
        EXPECT_NE(shown[0].find("The parameter's sentinel value is now -99999"), std::string::npos)
            << shown[0];
        // After the box the field shows the value the box named, not the refused one typed.
        EXPECT_NE(shown[0].find("The parameter's sentinel value is now " + field + "."), std::string::npos)
            << field << " / " << shown[0];
    }
    EXPECT_GT(takenAfterLostAnswer, 0);
    EXPECT_GT(heldOld, 0);
}

// A unit the instrument took, with the line faulted at the read of the sentinel value that follows it:
// the sentinel field is empty where that read failed (silent, refused or garbled), and one box says the
// value could not be read, rather than the field keeping the value in the former unit; Set then writes
// what the user types, also the number the field showed before. Where the read gets its answer, the
// field shows the value in the new unit.
TEST_F(SensorSetupFaultTest, ASentinelNotReadAfterAUnitChangeIsNotShownInTheFormerUnit)
{
    CWideString failure;
    failure.Format(LoadMessageText(617).GetBuffer(), 1);
    const std::string readFailed = failure.ToUtf8() + "\nOriginal Error: [";
    struct Row
    {
        // From the unit's write (0): the reads after it (1, 2), the unit's read-back (3, 4), the
        // sentinel's read.
        uint64_t transaction;
        const char* fault;
        bool sentinelRead;
    };
    const Row rows[] = {{4, "silence,times=2", false},
                        {3, "exception:4,times=2", false},
                        {4, "badcrc,times=2", false},
                        {5, "silence,times=4", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.transaction) + ": " + row.fault);
        ServeLevelLogger();
        auto dialog = Open();
        CComboBoxExt& units = Combo(*dialog, SensorSetupDialog::kUnitCombo);
        ASSERT_EQ(units.GetSelectedItemData(), kSetupPsi);
        const QString former = Sentinel(*dialog).text();
        // The instrument reports the sentinel in the new unit.
        host.With([](velsim::Instrument& i) { i.Bank().SetF32(kSetupPortBlock + 5, -689.5f); });
        const std::size_t before = BoxTexts().size();
        velsim::FaultRule rule;
        std::string error;
        ASSERT_TRUE(velsim::FaultPlan::Parse(row.fault, rule, error)) << error;
        rule.from = host.Faults().Transactions() + row.transaction;
        host.Faults().Add(rule);
        Choose(*dialog, SensorSetupDialog::kUnitCombo, units.findData(kSetupKiloPascal));
        host.Faults().Clear();
        EXPECT_EQ(Word(kSetupPortBlock + 3), kSetupKiloPascal);
        EXPECT_EQ(units.GetSelectedItemData(), kSetupKiloPascal);
        const std::vector<std::string> all = BoxTexts();
        const std::vector<std::string> told(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        if (row.sentinelRead) {
            EXPECT_TRUE(Sentinel(*dialog).text().startsWith(QStringLiteral("-689.5")))
                << Sentinel(*dialog).text().toStdString();
            EXPECT_EQ(told, std::vector<std::string>{Text(SensorSetupDialog::kUnitSetText)});
        } else {
            EXPECT_EQ(Sentinel(*dialog).text().toStdString(), "");
            ASSERT_EQ(told.size(), 2u);
            EXPECT_EQ(told[0].rfind(readFailed, 0), 0u) << told[0];
            EXPECT_EQ(told[1], Text(SensorSetupDialog::kUnitSetText));
            Sentinel(*dialog).setText(former);
            Button(*dialog, SensorSetupDialog::kSetButton).click();
            EXPECT_FLOAT_EQ(
                host.With([](velsim::Instrument& i) { return i.Bank().GetF32(kSetupPortBlock + 5); }),
                -99999.0f);
        }
        dialog.reset();
        panel.reset();
        DisconnectFromLine();
        boxes.emplace(kMessageBoxIdOk);
    }
}

// A TDS write the instrument refuses: after its box and the TDS set-up have closed, the sensor set-up
// is the active window again, so that its keys (Escape) work without a click.
TEST_F(SensorSetupTest, AfterAFailedTdsWriteTheSetUpIsTheActiveWindowAgain)
{
    ServeOnPtyWith(Instrument(5));
    facade.EnableHeartbeatPolling(false);
    std::unique_ptr<SensorSetupDialog> dialog;
    int tds = -1;
    for (uint16_t port = 1; port <= 4 && tds < 0; ++port) {
        dialog = Open(port);
        tds = Combo(*dialog, SensorSetupDialog::kParameterCombo).findText(MessageText(10311));
    }
    ASSERT_GE(tds, 0);
    Choose(*dialog, SensorSetupDialog::kParameterCombo, tds);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    bool finished = false;
    ModalDialogDriver<CDlgWizardTdsSetupBase> driver([&](CDlgWizardTdsSetupBase& wizard) {
        AddFaultFromNow(host, "exception:4,fn=16");
        FindControl<QAbstractButton>(&wizard, CDlgWizardTdsSetupBase::kFinishButton)->click();
        host.Faults().Clear();
        finished = !wizard.isVisible();
    });
    Button(*dialog, SensorSetupDialog::kConfigureButton).click();
    ASSERT_TRUE(driver.Acted());
    EXPECT_TRUE(finished);
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back().rfind("Failed to write TDS factor.", 0), 0u) << BoxTexts().back();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), dialog.get());
}

// A write of the additional settings the instrument refuses, after the user entered a new salinity: one
// box names the value and what the instrument holds of each value OK was to write, and after it the
// sensor set-up is the active window again.
TEST_F(SensorSetupTest, AfterAFailedAdditionalSettingsWriteTheSetUpIsTheActiveWindowAgain)
{
    ServeOnPtyWith(Instrument(18));
    facade.EnableHeartbeatPolling(false);
    auto dialog = Open(1);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    bool closed = false;
    std::string salinity;
    std::string barometric;
    ModalDialogDriver<CDlgPopupSensorAdditional> driver([&](CDlgPopupSensorAdditional& additional) {
        salinity =
            FindControl<QLineEdit>(&additional, CDlgPopupSensorAdditional::kRow1Value)->text().toStdString();
        barometric =
            FindControl<QLineEdit>(&additional, CDlgPopupSensorAdditional::kRow2Value)->text().toStdString();
        ModalDialogDriver<CDlgPopupEditSalinity> entry([](CDlgPopupEditSalinity& s) {
            auto* edit = FindControl<QLineEdit>(&s, CDlgPopupEditSalinity::kSalinityEdit);
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("35"));
            FindControl<QAbstractButton>(&s, kIdOk)->click();
        });
        FindControl<QAbstractButton>(&additional, CDlgPopupSensorAdditional::kRow1Edit)->click();
        EXPECT_TRUE(entry.Acted());
        AddFaultFromNow(host, "exception:4,fn=16");
        FindControl<QAbstractButton>(&additional, kIdOk)->click();
        host.Faults().Clear();
        closed = !additional.isVisible();
    });
    const std::size_t before = BoxTexts().size();
    Button(*dialog, SensorSetupDialog::kAdditionalButton).click();
    ASSERT_TRUE(driver.Acted());
    EXPECT_TRUE(closed);
    ASSERT_EQ(BoxTexts().size(), before + 1);
    ASSERT_FALSE(salinity.empty());
    ASSERT_FALSE(barometric.empty());
    EXPECT_EQ(BoxTexts().back(),
              "The barometric value could not be written to the instrument.\nOriginal Error: "
              "[81010004] Modbus Exception - Slave device failure.\n\nThe instrument now holds:"
              "\nCurrent barometric value (mbar):\t" +
                  barometric + "\nCurrent salinity value (PSU):\t" + salinity +
                  "\nEnable automatic salinity correction from the conductivity sensor:\tOff");
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), dialog.get());
}

TEST_F(SensorSetupTest, SetWritesOnlyANumberThatDiffersFromTheShownValue)
{
    ServeLevelLogger();
    auto dialog = Open();
    facade.StopHeartbeat(); // no reading of its own meanwhile
    const QString shown = Sentinel(*dialog).text();
    ASSERT_NE(shown, QStringLiteral("Error"));

    // Not a number: the prompt, nothing sent.
    uint64_t frames = host.Frames();
    Sentinel(*dialog).setText(QStringLiteral("abc"));
    std::size_t before = BoxTexts().size();
    Button(*dialog, SensorSetupDialog::kSetButton).click();
    EXPECT_EQ(BoxTexts().size(), before + 1);
    EXPECT_EQ(BoxTexts().back(), "Please enter a number.");
    EXPECT_EQ(host.Frames(), frames);

    // The value already shown: nothing sent.
    Sentinel(*dialog).setText(shown);
    Button(*dialog, SensorSetupDialog::kSetButton).click();
    EXPECT_EQ(host.Frames(), frames);

    // A new value is written.
    Sentinel(*dialog).setText(QStringLiteral("-1234.5"));
    Button(*dialog, SensorSetupDialog::kSetButton).click();
    EXPECT_GT(host.Frames(), frames);
    EXPECT_FLOAT_EQ(host.With([](velsim::Instrument& i) { return i.Bank().GetF32(kSetupPortBlock + 5); }),
                    -1234.5f);
}

// The sentinel is typed with the language's decimal sign or "."; a text that is not wholly a number
// gets the prompt and sends nothing.
TEST_F(SensorSetupTest, TheSentinelIsReadInTheLanguagesSignAndEveryOtherTextIsRefused)
{
    ServeLevelLogger();
    auto dialog = Open();
    facade.StopHeartbeat();
    const auto stored = [&] {
        return host.With([](velsim::Instrument& i) { return i.Bank().GetF32(kSetupPortBlock + 5); });
    };
    float written = -2.0f;
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        const QString sign(QChar(language.sign));
        struct Case
        {
            QString text;
            bool passes;
        };
        const Case cases[] = {{"-12345" + sign + "5", true}, {"-1234.5", true}, {"7,2,5", false},
                              {"7x", false},                 {"", false}};
        for (const Case& c : cases) {
            const uint64_t frames = host.Frames();
            const std::size_t before = BoxTexts().size();
            Sentinel(*dialog).setText(c.text);
            Button(*dialog, SensorSetupDialog::kSetButton).click();
            if (c.passes) {
                written = c.text.startsWith(QStringLiteral("-1234.")) ? -1234.5f : -12345.5f;
                EXPECT_EQ(BoxTexts().size(), before) << c.text.toStdString();
                // What the dialog shows it reads back unchanged: Set sends nothing.
                const QString shown = Sentinel(*dialog).text();
                EXPECT_TRUE(shown.contains(sign)) << shown.toStdString();
                const uint64_t sent = host.Frames();
                Button(*dialog, SensorSetupDialog::kSetButton).click();
                EXPECT_EQ(host.Frames(), sent) << shown.toStdString();
            } else {
                ASSERT_EQ(BoxTexts().size(), before + 1) << c.text.toStdString();
                EXPECT_EQ(BoxTexts().back(), ShownProgramText(u"Please enter a number."));
                EXPECT_EQ(host.Frames(), frames) << c.text.toStdString();
            }
            EXPECT_FLOAT_EQ(stored(), written) << c.text.toStdString();
        }
    }
}

TEST_F(SensorSetupTest, AValueTheInstrumentRefusedIsSentAgainBySet)
{
    ServeLevelLogger();
    auto dialog = Open();
    facade.StopHeartbeat();
    const float stored = host.With([](velsim::Instrument& i) { return i.Bank().GetF32(kSetupPortBlock + 5); });
    AddFaultFromNow(host, "exception:4,fn=16");
    Sentinel(*dialog).setText(QStringLiteral("-1234.5"));
    Button(*dialog, SensorSetupDialog::kSetButton).click();
    EXPECT_FLOAT_EQ(host.With([](velsim::Instrument& i) { return i.Bank().GetF32(kSetupPortBlock + 5); }),
                    stored);
    // After the box the field shows the value the instrument holds, not the refused one.
    EXPECT_NE(Sentinel(*dialog).text(), QStringLiteral("-1234.5"));

    // The instrument answers again: the same number typed again is written.
    host.Faults().Clear();
    const uint64_t frames = host.Frames();
    Sentinel(*dialog).setText(QStringLiteral("-1234.5"));
    Button(*dialog, SensorSetupDialog::kSetButton).click();
    EXPECT_GT(host.Frames(), frames);
    EXPECT_FLOAT_EQ(host.With([](velsim::Instrument& i) { return i.Bank().GetF32(kSetupPortBlock + 5); }),
                    -1234.5f);
}

TEST_F(SensorSetupTest, OnlyTheMultiSensorSondesOpticalSensorHasAdditionalSettings)
{
    ServeOnPtyWith(Instrument(18));
    auto oxygen = Open(1);
    EXPECT_TRUE(Button(*oxygen, SensorSetupDialog::kAdditionalButton).isEnabled());
    auto level = Open(3);
    EXPECT_FALSE(Button(*level, SensorSetupDialog::kAdditionalButton).isEnabled());
}

TEST_F(SensorSetupTest, AdditionalSettingsOpensTheOpticalSettingsOfThePortsSensor)
{
    ServeOnPtyWith(Instrument(18));
    auto oxygen = Open(1);
    QString shownCheck;
    ModalDialogDriver<CDlgPopupSensorAdditional> driver([&](CDlgPopupSensorAdditional& additional) {
        // The DO sensor's settings: the automatic-correction switch is there to tick.
        if (auto* check = FindControl<QAbstractButton>(&additional, CDlgPopupSensorAdditional::kAutomaticCorrectionCheck)) {
            shownCheck = check->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden");
        }
        additional.reject();
    });
    Button(*oxygen, SensorSetupDialog::kAdditionalButton).click();
    EXPECT_TRUE(driver.Acted());
    EXPECT_EQ(shownCheck, QStringLiteral("shown"));
}

TEST_F(SensorSetupTest, HomePollingDisablesEverySetupControl)
{
    ServeLevelLogger();
    {
        FakeHomePollClock clock{1709294400};
        CDlgMainHome home(facade, Settings(), nullptr, &clock);
        ASSERT_EQ(home.StartPolling(), 0u);
        auto dialog = Open();
        EXPECT_EQ(SetupControls(*dialog), (std::vector<bool>(5, false)));
        EXPECT_TRUE(Combo(*dialog, SensorSetupDialog::kParameterCombo).isEnabled());
        home.StopPolling();
    }
}

} // namespace
