// The diagnostics dialogs of each instrument family and the paged diagnostics dialog against the test
// instrument: which rows each type shows, values whose read failed left empty, the cache time-out's
// checks and writes, and pages read once on their first showing.
#include "controls/CDpiTools.h"
#include "controls/CTWBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "controls/IPromptSink.h"
#include "families/ISensor_Interface.h"
#include "support/RecordingMessageSink.h"
#include "support/ScopedLanguage.h"
#include "support/SimDeviceFixture.h"
#include "support/SimFaults.h"
#include "ui/setup/CCtrlPage_DiagsCond.h"
#include "ui/setup/CCtrlPage_DiagsOlvar.h"
#include "ui/setup/CCtrlPage_DiagsPHORP.h"
#include "ui/setup/CDlgFamilyDiagnosticsBase.h"
#include "ui/setup/CDlgPopUpDiagnostics.h"
#include "ui/setup/CDlgPopUpDiagnostics_OVR2.h"
#include "ui/setup/CDlgPopUpDiagnostics_Pellix.h"
#include "ui/setup/CDlgPopUpDiagnostics_Quenby.h"
#include "ui/setup/CDlgPopUpDiagnostics_Zephal.h"
#include "ui/setup/DiagnosticsFields.h"

#include "FaultPlan.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>

namespace {

using Pellix = CDlgPopUpDiagnostics_Pellix;
using Sonde = CDlgPopUpDiagnostics_OVR2;
using Zephal = CDlgPopUpDiagnostics_Zephal;
using Quenby = CDlgPopUpDiagnostics_Quenby;
using Paged = CDlgPopUpDiagnostics;

// These ids are looked up in the dialogs of several families, so one constant serves the logger,
// the probe and the control unit tests alike.
constexpr int kExternalVoltageEdit = 1453;
constexpr int kCacheEdit = 2048;

// Stores a float as two consecutive 16-bit registers, high word first. 1.02f has the bits
// 0x3F828F5C, so reg receives 0x3F82 and reg + 1 receives 0x8F5C. Swapping the halves would make
// the dialogs show an unrelated number.
void PutFloat(velsim::InstrumentDescription& desc, uint16_t reg, float value)
{
    // The bit pattern is taken over unchanged; a numeric cast would cut 1.02 down to 1.
    const auto bits = std::bit_cast<uint32_t>(value);
    desc.device.registers[reg] = static_cast<uint16_t>(bits >> 16);
    // reg + 1 is computed as an int, so the cast brings it back to the 16-bit width of a register
    // number.
    desc.device.registers[static_cast<uint16_t>(reg + 1)] = static_cast<uint16_t>(bits & 0xFFFF);
}

// Connects a dialog to the simulated instrument and records the message boxes it raises, so a test
// can count and read them. The dialogs are mostly driven without being shown: AttachDevice, then
// InitDialog, then text entry and clicks through the static helpers.
class DiagnosticsTest : public SimDeviceTest
{
protected:
    void SetUp() override
    {
        // The sink in force is kept before the recorder is made, because TearDown has to put that
        // one back.
        m_previous = SetPromptSink(nullptr);
        boxes.emplace(kMessageBoxIdOk);
    }
    void TearDown() override
    {
        // The recorder goes first and the former sink is set last, the reverse of SetUp, so
        // nothing the recorder does on its way out can replace the restored sink.
        boxes.reset();
        SetPromptSink(m_previous);
    }

    // Installs the described instrument, then connects through the device cache. Tests put their
    // registers, firmware and time-outs into desc before calling this, so that the first read
    // already meets them.
    std::shared_ptr<TWSystem::CDeviceComm> ConnectTo(const velsim::InstrumentDescription& desc)
    {
        Install(desc);
        return ConnectWithCache();
    }
    // Shortcut for tests that need nothing changed in the standard description of a type.
    std::shared_ptr<TWSystem::CDeviceComm> ConnectTo(uint16_t type) { return ConnectTo(Instrument(type)); }

    // Every request of the instrument from now on answers with exception 2 (illegal address).
    void FailEveryRequest() { AddFaultFromNow(host, "exception:2"); }

    // The instrument's cache time-out as the device reads it.
    static uint16_t CacheTimeout(TWSystem::CDeviceComm& device)
    {
        // A failed read is recorded as a test failure and gives 0. This read is a request like any
        // other, so tests that injected lasting faults clear them before calling it.
        uint16_t ms = 0;
        EXPECT_EQ(device.GetMeasurementCacheTimeout(ms), 0u);
        return ms;
    }
    // Looks into the simulated instrument's own register bank instead of asking through the
    // device, so it shows what a write really left there.
    uint16_t Register(uint16_t reg)
    {
        return host.With([reg](velsim::Instrument& i) { return i.Bank().Get(reg); });
    }
    // Builds the list anew from the boxes recorded so far. The count therefore grows within a
    // test, and a later check expects the earlier boxes as well, as in sizes 1, 2 and 3 for three
    // messages.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : boxes->Requests()) {
            texts.push_back(box.text.ToUtf8());
        }
        return texts;
    }
    // The control found is used without a null check, so the id must belong to a line edit of that
    // dialog.
    static QString Field(QWidget* d, int id) { return FindControl<QLineEdit>(d, id)->text(); }
    // Asks isHidden and not isVisible: the children of a dialog that was never shown are all
    // invisible, while isHidden is true just for those hidden explicitly.
    static bool Hidden(QWidget* d, int id) { return FindControl<QWidget>(d, id)->isHidden(); }
    // Replaces the whole text from code, without focus or key events. Nothing is sent to the
    // instrument until the matching Set button is clicked.
    static void Enter(QWidget* d, int id, const QString& text)
    {
        FindControl<QLineEdit>(d, id)->setText(text);
    }
    // The button's handlers run before click returns, so the results can be checked on the next
    // line. A disabled button would ignore the click.
    static void Click(QWidget* d, int id) { FindControl<QPushButton>(d, id)->click(); }

    // Optional so that emplace can replace it in the middle of a test, which starts again with no
    // recorded boxes.
    std::optional<RecordingMessageSink> boxes;
    // The sink that was in force before the test, held just to be restored; it is not owned here.
    IPromptSink* m_previous = nullptr;
};

// Each row is checked both ways, so a row that wrongly appears fails just as one that is missing
// does.
TEST_F(DiagnosticsTest, EachLoggerTypeShowsOnlyTheRowsItHas)
{
    struct Case
    {
        uint16_t type;
        bool level, cache, externalVoltage;
    };
    // Type 1 has level rows but no cache row, type 9 the reverse, and either is enough to keep the
    // settings group. Type 3 has neither, so false || false expects the group hidden.
    for (const Case& c : {Case{1, true, false, true}, Case{3, false, false, true}, Case{6, true, true, false},
                          Case{9, false, true, false}, Case{17, false, true, false}}) {
        auto device = ConnectTo(c.type);
        ASSERT_TRUE(device);
        Pellix dialog;
        // The device has to be attached before InitDialog, which fills the rows from it. A result
        // of 0 means the dialog accepted the instrument.
        ASSERT_EQ(dialog.AttachDevice(device), 0u);
        ASSERT_TRUE(dialog.InitDialog());
        EXPECT_EQ(!Hidden(&dialog, Pellix::kSpecificGravityEdit), c.level) << c.type;
        EXPECT_EQ(!Hidden(&dialog, 2046), c.level) << c.type;
        EXPECT_EQ(!Hidden(&dialog, kCacheEdit), c.cache) << c.type;
        // The Set button goes with the cache row: a type without the row has nothing for it to
        // write.
        EXPECT_EQ(!Hidden(&dialog, kDiagnosticsSetButton), c.cache) << c.type;
        EXPECT_EQ(!Hidden(&dialog, kExternalVoltageEdit), c.externalVoltage) << c.type;
        // A barometric logger without a cache row has nothing left in its settings group.
        EXPECT_EQ(!Hidden(&dialog, kDiagnosticsSettingsGroup), c.level || c.cache) << c.type;
        EXPECT_EQ(dialog.windowTitle().endsWith(QStringLiteral(" Diagnostics")), true);
        // The gravity text is compared just for types whose row is shown.
        if (c.level) {
            EXPECT_EQ(Field(&dialog, Pellix::kSpecificGravityEdit), QStringLiteral("1"));
        }
        // Every type in the table must fill this field, whichever optional rows it has.
        EXPECT_EQ(Field(&dialog, 1451), QStringLiteral("1000000")) << c.type;
    }
}

// In Russian, whose system table keeps the diagnostics rows in English, the dialog speaks Russian: its
// title, its rows and its settings group.
TEST_F(DiagnosticsTest, ARussianLoggerDialogShowsItsTitleAndRowsInRussian)
{
    // The language is switched after connecting but before the dialog is built, so the dialog
    // takes its texts under it. Being declared later, the dialog is also destroyed before the
    // language is switched back.
    auto device = ConnectTo(1);
    ASSERT_TRUE(device);
    const ScopedLanguage russian(kTestLanguages[3]);
    Pellix dialog;
    ASSERT_EQ(dialog.AttachDevice(device), 0u);
    ASSERT_TRUE(dialog.InitDialog());
    EXPECT_TRUE(dialog.windowTitle().endsWith(QStringLiteral(" Диагностика")))
        << dialog.windowTitle().toStdString();
    EXPECT_EQ(FindControl<QLabel>(&dialog, 2053)->text(), QStringLiteral("Доступный заряд батареи"));
    EXPECT_EQ(FindControl<QLabel>(&dialog, 2044)->text(), QStringLiteral("Смещение давления"));
    // The group is searched by its title among all group boxes, so the test does not depend on
    // their order; the check before it makes an empty dialog fail plainly.
    const QList<QGroupBox*> groups = dialog.findChildren<QGroupBox*>();
    ASSERT_FALSE(groups.isEmpty());
    EXPECT_TRUE(std::any_of(groups.begin(), groups.end(), [](const QGroupBox* group) {
        return group->title() == QStringLiteral("Настройки устройства");
    }));
}

// Both sonde types use one dialog class, and the type alone decides whether the level rows appear.
TEST_F(DiagnosticsTest, TheSondeShowsTheLevelRowsAndTheDynamicGravityOfTypeFiveOnly)
{
    struct Case
    {
        uint16_t type;
        float factor;
        const char* shown;
    };
    // A stored factor of 0 is shown as the word Disabled and not as a number, while 1.02 is shown
    // as it stands. Type 10 has a null text because its row is hidden, so there is no value to
    // compare.
    for (const Case& c : {Case{5, 0.0f, "Disabled"}, Case{5, 1.02f, "1.02"}, Case{10, 1.0f, nullptr}}) {
        velsim::InstrumentDescription desc = Instrument(c.type);
        // The factor occupies registers 40154 and 40155 and must be in the description before the
        // connection is made.
        PutFloat(desc, 40154, c.factor);
        auto device = ConnectTo(desc);
        ASSERT_TRUE(device);
        Sonde dialog;
        ASSERT_EQ(dialog.AttachDevice(device), 0u);
        ASSERT_TRUE(dialog.InitDialog());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ovrin Diagnostics"));
        // For type 5 each of these must be showing, for type 10 each must be hidden; the id in the
        // message tells which row broke.
        for (const int id : {1455, 1456, 1457, 1458, 2046, 2019, 2049, 2050, 2051, 2052}) {
            EXPECT_EQ(Hidden(&dialog, id), c.type == 10) << c.type << " " << id;
        }
        if (c.shown) {
            EXPECT_EQ(Field(&dialog, Sonde::kDynamicGravityEdit).toStdString(), c.shown);
        }
        // These two rows hold a value for both types, so hiding the level part must not stop the
        // rest from being filled.
        EXPECT_FALSE(Field(&dialog, Sonde::kCellConstantEdit).isEmpty());
        EXPECT_FALSE(Field(&dialog, Sonde::kReferenceTemperatureEdit).isEmpty());
    }
}

// Tests both sides of the limit: 5001 is refused before anything is sent, and 5000 itself is still
// allowed.
TEST_F(DiagnosticsTest, TheSondeRefusesACacheTimeOutAbove5000AndWritesOneAtIt)
{
    auto device = ConnectTo(5);
    ASSERT_TRUE(device);
    Sonde dialog;
    ASSERT_EQ(dialog.AttachDevice(device), 0u);
    ASSERT_TRUE(dialog.InitDialog());
    const uint16_t before = CacheTimeout(*device);
    // Drops the requests made while connecting and filling the dialog, so the check below sees
    // just what the Set click caused.
    line->ClearRequests();
    Enter(&dialog, kCacheEdit, QStringLiteral("5001"));
    Click(&dialog, kDiagnosticsSetButton);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "The Ovrin cache timeout value must be between 0 and 5000 ms");
    // 6 and 16 are the Modbus functions that write one register and several. Both must be absent,
    // since a refused value may not reach the instrument by either way.
    EXPECT_TRUE(RequestsOf(6).empty() && RequestsOf(16).empty());
    EXPECT_EQ(CacheTimeout(*device), before);

    Enter(&dialog, kCacheEdit, QStringLiteral("5000"));
    Click(&dialog, kDiagnosticsSetButton);
    EXPECT_EQ(CacheTimeout(*device), 5000);
    // The count is still 1 from the refusal: an accepted value is written without a message.
    EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_F(DiagnosticsTest, ALoggerCacheWriteThatFailsSaysSoAndPutsTheOldValueBack)
{
    velsim::InstrumentDescription desc = Instrument(6);
    // A distinct starting value makes a restored field recognisable: 250 cannot be mistaken for
    // the 900 entered later.
    desc.device.cacheTimeoutMs = 250;
    auto device = ConnectTo(desc);
    ASSERT_TRUE(device);
    Pellix dialog;
    ASSERT_EQ(dialog.AttachDevice(device), 0u);
    ASSERT_TRUE(dialog.InitDialog());
    EXPECT_EQ(Field(&dialog, kCacheEdit), QStringLiteral("250"));
    // The faults start after InitDialog, which had to read the 250 successfully. From here neither
    // the write nor any read can succeed.
    FailEveryRequest();
    Enter(&dialog, kCacheEdit, QStringLiteral("900"));
    Click(&dialog, kDiagnosticsSetButton);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind("Failed to set cache time out. Error: ", 0), 0u) << BoxTexts()[0];
    // With every request failing, this 250 cannot have been freshly read from the instrument; it
    // is the value known before the attempt, put back in place of the 900.
    EXPECT_EQ(Field(&dialog, kCacheEdit), QStringLiteral("250"));
    // The check that follows asks the instrument itself and would otherwise meet the same fault.
    // It proves that the refused 900 was not stored.
    host.Faults().Clear();
    EXPECT_EQ(CacheTimeout(*device), 250);
}

TEST_F(DiagnosticsTest, TheDoProbeSetsItsCurrentLoopIntervalByFirmwareAfterAGoodCacheWrite)
{
    // The two versions are neighbours on either side of the change: firmware 113 gets an interval
    // of 60, firmware 114 gets 1.
    for (const auto& [firmware, interval] : {std::pair<uint16_t, uint16_t>{113, 60}, {114, 1}}) {
        velsim::InstrumentDescription desc = Instrument(12);
        desc.device.firmware = firmware;
        auto device = ConnectTo(desc);
        ASSERT_TRUE(device);
        Zephal dialog;
        ASSERT_EQ(dialog.AttachDevice(device), 0u);
        ASSERT_TRUE(dialog.InitDialog());
        // The register starts at 0, so a 60 or a 1 found later can come just from the Set click.
        EXPECT_EQ(Register(47002), 0);
        Enter(&dialog, kCacheEdit, QStringLiteral("1500"));
        Click(&dialog, kDiagnosticsSetButton);
        EXPECT_EQ(CacheTimeout(*device), 1500);
        EXPECT_EQ(Register(47002), interval) << firmware;
    }
}

// The interval the probe refuses after a good cache write is told; the probe keeps its former one.
TEST_F(DiagnosticsTest, TheDoProbeSaysWhenItRefusesItsCurrentLoopInterval)
{
    // Two writes follow one click, and here the first succeeds while the second fails. The rule
    // counts from the next request: number 0, the cache time-out, passes, number 1 is refused
    // once, and later ones are answered again.
    auto device = ConnectTo(12);
    ASSERT_TRUE(device);
    Zephal dialog;
    ASSERT_EQ(dialog.AttachDevice(device), 0u);
    ASSERT_TRUE(dialog.InitDialog());
    // The cache time-out's write is answered; the interval's after it is refused.
    AddFaultFromNow(host, "exception:4,from=1,times=1");
    Enter(&dialog, kCacheEdit, QStringLiteral("1500"));
    Click(&dialog, kDiagnosticsSetButton);
    host.Faults().Clear();
    // The good first write stands: a refusal of the interval does not undo the new cache time-out.
    EXPECT_EQ(CacheTimeout(*device), 1500);
    EXPECT_EQ(Register(47002), 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    // The code in the message ends in 4, the exception the fault injected, so the instrument's own
    // answer reaches the user.
    EXPECT_EQ(BoxTexts()[0].rfind("Failed to set the loop sample interval.\nError: 81010004", 0), 0u)
        << BoxTexts()[0];
    EXPECT_NE(BoxTexts()[0].find("The instrument refused the new loop sample interval: it keeps its "
                                 "former one."),
              std::string::npos)
        << BoxTexts()[0];
}

TEST_F(DiagnosticsTest, TheDoProbeWritesItsDefaultBarometricPressureAndSalinity)
{
    auto device = ConnectTo(12);
    ASSERT_TRUE(device);
    Zephal dialog;
    ASSERT_EQ(dialog.AttachDevice(device), 0u);
    ASSERT_TRUE(dialog.InitDialog());
    // The status sits in a plain text box and not a line edit, because some of its texts have two
    // lines.
    EXPECT_EQ(FindControl<QPlainTextEdit>(&dialog, Zephal::kCapStatusEdit)->toPlainText(),
              QStringLiteral("Normal"));
    // Each value has its own Set button, so one click writes one value and leaves the other alone.
    Enter(&dialog, Zephal::kDefaultBaroEdit, QStringLiteral("1001.5"));
    Click(&dialog, Zephal::kSetDefaultBaroButton);
    Enter(&dialog, Zephal::kDefaultSalinityEdit, QStringLiteral("12.5"));
    Click(&dialog, Zephal::kSetDefaultSalinityButton);
    // Success is silent, so a box here would mean that one of the two writes failed.
    EXPECT_TRUE(BoxTexts().empty());
    float baro = 0.0f;
    float salinity = 0.0f;
    // The values are read back through the sensor interface and not from the dialog's fields,
    // which would show the entered text even if nothing had been written.
    auto* sensor = device->GetZephalInterface();
    ASSERT_EQ(sensor->GetDefaultBarometricPressure(baro), 0u);
    ASSERT_EQ(sensor->GetDefaultSalinity(salinity), 0u);
    EXPECT_FLOAT_EQ(baro, 1001.5f);
    EXPECT_FLOAT_EQ(salinity, 12.5f);

    // From here the write of 20 fails, and the field must return to the 12.5 set earlier in this
    // test, not to the value the dialog opened with.
    FailEveryRequest();
    Enter(&dialog, Zephal::kDefaultSalinityEdit, QStringLiteral("20"));
    Click(&dialog, Zephal::kSetDefaultSalinityButton);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind("Failed to set default salinity value.\nError: ", 0), 0u);
    EXPECT_EQ(Field(&dialog, Zephal::kDefaultSalinityEdit), QStringLiteral("12.5"));
}

TEST(DiagnosticsCapStatus, EachStateHasItsText)
{
    // This test has no device fixture, so it installs the text tables itself before asking for the
    // texts.
    InstallBuiltInTextTables();
    // States 0 to 4 have texts of their own. 5 and 7 both give Unknown, which shows that a number
    // beyond the known states gets a text too and not an empty one.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "Normal"},
        {1, "Wear indicated\r\nReplace cap"},
        {2, "Expired\r\nReplace cap"},
        {3, "Possibly damaged\r\nReplace cap"},
        {4, "Not detected"},
        {5, "Unknown"},
        {7, "Unknown"},
    };
    for (const auto& [state, text] : cases) {
        EXPECT_EQ(CapStatusText(state).toStdString(), text) << state;
    }
}

TEST_F(DiagnosticsTest, AValueWhoseReadFailsShowsAnEmptyField)
{
    {
        // The inner block ends the first dialog and device before the second instrument is
        // installed.
        auto device = ConnectTo(12);
        ASSERT_TRUE(device);
        Zephal dialog;
        ASSERT_EQ(dialog.AttachDevice(device), 0u);
        // Attaching has to succeed first; the faults are added between it and InitDialog, so it is
        // the filling of the rows that fails.
        FailEveryRequest();
        // Unreadable values do not stop the dialog from opening: InitDialog still returns true and
        // leaves the fields empty, where a 0 could pass for a real reading.
        ASSERT_TRUE(dialog.InitDialog());
        for (const int id : {Zephal::kDefaultBaroEdit, Zephal::kCalSlopeEdit, Zephal::kCal0TemperatureEdit,
                             kExternalVoltageEdit, kCacheEdit}) {
            EXPECT_EQ(Field(&dialog, id), QString()) << id;
        }
        EXPECT_EQ(FindControl<QPlainTextEdit>(&dialog, Zephal::kCapStatusEdit)->toPlainText(), QString());
        // Removes the faults so that the next connection can be made.
        host.Faults().Clear();
    }
    {
        // Without the device cache, so that every value is read from the instrument.
        Install(Instrument(0x8000));
        auto device = Connect();
        ASSERT_TRUE(device);
        Quenby dialog;
        ASSERT_EQ(dialog.AttachDevice(device), 0u);
        FailEveryRequest();
        ASSERT_TRUE(dialog.InitDialog());
        // Covers the counters and the cache row as well as the plain values, so no kind of row may
        // fall back to a number.
        for (const int id :
             {1451, 1452, kExternalVoltageEdit, 1461, 1462, 1463, 1464, 1465, 1466, kCacheEdit}) {
            EXPECT_EQ(Field(&dialog, id), QString()) << id;
        }
        host.Faults().Clear();
    }
}

TEST_F(DiagnosticsTest, ResetClearsTheMessageCountersAndShowsThemAgain)
{
    struct Case
    {
        uint16_t type;
        // A plain function pointer is enough because the lambdas below capture nothing. Each call
        // makes a new dialog of the family's class, which lets one loop test them through their
        // common base.
        std::unique_ptr<CDlgFamilyDiagnosticsBase> (*open)();
        const char* title;
    };
    // A null title means that the title is not compared for that family.
    const Case cases[] = {
        {1, [] { return std::unique_ptr<CDlgFamilyDiagnosticsBase>(new Pellix); }, nullptr},
        {5, [] { return std::unique_ptr<CDlgFamilyDiagnosticsBase>(new Sonde); }, "Ovrin Diagnostics"},
        {12, [] { return std::unique_ptr<CDlgFamilyDiagnosticsBase>(new Zephal); }, nullptr},
        {0x8001, [] { return std::unique_ptr<CDlgFamilyDiagnosticsBase>(new Quenby); },
         "Quenby AC Diagnostics"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto device = ConnectTo(c.type);
        ASSERT_TRUE(device);
        const std::unique_ptr<CDlgFamilyDiagnosticsBase> dialog = c.open();
        ASSERT_EQ(dialog->AttachDevice(device), 0u);
        ASSERT_TRUE(dialog->InitDialog());
        if (c.title) {
            EXPECT_EQ(dialog->windowTitle(), QString::fromLatin1(c.title));
        }
        const uint32_t before = Field(dialog.get(), 1463).toUInt();
        // Connecting and filling the dialog must already have counted more than three messages.
        // With a smaller count, the few messages after a clear could bring the counter back to it
        // and the last comparison would prove nothing.
        EXPECT_GT(before, 3u);
        Click(dialog.get(), kDiagnosticsResetButton);
        // Asks the simulated instrument which device commands reached it; the newest must be the
        // clear, 0xD006.
        const std::vector<uint16_t> commands =
            host.With([](velsim::Instrument& i) { return i.DeviceCommandsSeen(); });
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.back(), 0xD006);
        // The count is expected to be lower and not zero, since messages exchanged after the clear
        // may be counted again before the field is read.
        EXPECT_LT(Field(dialog.get(), 1463).toUInt(), before);
    }
}

// A Reset the instrument refuses is told, with its code, over the counters read after it (still
// uncleared); a line that answers nothing leaves them empty.
TEST_F(DiagnosticsTest, AFailedResetIsToldOverTheCountersReadAfterIt)
{
    struct Case
    {
        uint16_t type;
        std::unique_ptr<CDlgFamilyDiagnosticsBase> (*open)();
    };
    const Case cases[] = {
        {1, [] { return std::unique_ptr<CDlgFamilyDiagnosticsBase>(new Pellix); }},
        {5, [] { return std::unique_ptr<CDlgFamilyDiagnosticsBase>(new Sonde); }},
        {12, [] { return std::unique_ptr<CDlgFamilyDiagnosticsBase>(new Zephal); }},
        {0x8001, [] { return std::unique_ptr<CDlgFamilyDiagnosticsBase>(new Quenby); }},
    };
    for (const Case& c : cases) {
        // Each family runs twice: once with just the clear refused, and once with the reads after
        // it refused as well.
        for (const bool lasting : {false, true}) {
            SCOPED_TRACE(std::to_string(c.type) + (lasting ? " lasting" : " once"));
            // A new recorder for each run, so that the check for exactly one box is not upset by
            // the run before.
            boxes.emplace(kMessageBoxIdOk);
            auto device = ConnectTo(c.type);
            ASSERT_TRUE(device);
            const std::unique_ptr<CDlgFamilyDiagnosticsBase> dialog = c.open();
            ASSERT_EQ(dialog->AttachDevice(device), 0u);
            ASSERT_TRUE(dialog->InitDialog());
            const uint32_t before = Field(dialog.get(), 1463).toUInt();
            // The rule begins at the number of transactions so far, which makes the next request
            // the first to fail: after 40 of them, numbered from 0, it starts at number 40. That
            // request is the clear, as nothing is sent between here and the click.
            velsim::FaultRule rule;
            rule.kind = velsim::FaultKind::Exception;
            rule.value = 4;
            rule.from = host.Faults().Transactions();
            // With times at 1 the reads after the clear are answered. Without it the rule holds
            // until the faults are cleared.
            if (!lasting) {
                rule.times = 1;
            }
            host.Faults().Add(rule);
            Click(dialog.get(), kDiagnosticsResetButton);
            host.Faults().Clear();
            // One box even in the lasting run, where the reads fail too: the user is told of the
            // failed clear and not of each later failure.
            ASSERT_EQ(BoxTexts().size(), 1u);
            EXPECT_EQ(BoxTexts()[0].rfind("Failed to clear message counters.\nError: 81010004", 0), 0u)
                << BoxTexts()[0];
            if (lasting) {
                EXPECT_EQ(Field(dialog.get(), 1463), QString());
            } else {
                // Nothing was cleared, so the counter can have stayed or risen through the extra
                // messages, but not fallen.
                EXPECT_GE(Field(dialog.get(), 1463).toUInt(), before);
            }
        }
    }
}

// A Reset that cleared the counters but whose reads of them then get no answer: the counters stay
// empty, and one box says they were cleared but could not be read again.
TEST_F(DiagnosticsTest, CountersUnreadAfterAResetAreEmptyAndTold)
{
    boxes.emplace(kMessageBoxIdOk);
    auto device = ConnectTo(0x8001);
    ASSERT_TRUE(device);
    Quenby dialog;
    ASSERT_EQ(dialog.AttachDevice(device), 0u);
    ASSERT_TRUE(dialog.InitDialog());
    // The field must hold a count beforehand, or finding it empty at the end would say nothing
    // about the reset.
    ASSERT_NE(Field(&dialog, 1463), QString());
    // The clear is a write; the reads after it get no answer.
    AddFaultFromNow(host, "silence,startfn=3");
    Click(&dialog, kDiagnosticsResetButton);
    host.Faults().Clear();
    // The command did arrive, so the empty field below comes from the lost reads and not from a
    // clear that failed.
    const std::vector<uint16_t> commands =
        host.With([](velsim::Instrument& i) { return i.DeviceCommandsSeen(); });
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), 0xD006);
    EXPECT_EQ(Field(&dialog, 1463), QString());
    // Comparing the whole list checks the text and also that no second box was raised.
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{
                  "The instrument cleared its message counters, but they could not be read again."});
}

TEST_F(DiagnosticsTest, EachFamilyDialogRefusesAnotherFamily)
{
    // A type 1 logger belongs to the first dialog's family, so it is offered to the other three,
    // while that dialog and the paged one are tested with no device at all.
    auto logger = ConnectTo(1);
    ASSERT_TRUE(logger);
    EXPECT_EQ(Sonde().AttachDevice(logger), Sonde::kAttachFailed);
    EXPECT_EQ(Zephal().AttachDevice(logger), Zephal::kAttachFailed);
    EXPECT_EQ(Quenby().AttachDevice(logger), Quenby::kAttachFailed);
    EXPECT_EQ(Pellix().AttachDevice(nullptr), Pellix::kAttachFailed);
    EXPECT_EQ(Paged().AttachDevice(nullptr), Paged::kAttachFailed);
    // A dialog that holds nothing ends before it shows.
    Sonde unattached;
    // exec must return by itself here: nothing in the test would close the dialog, and a modal
    // loop would wait for ever.
    EXPECT_EQ(unattached.exec(), QDialog::Rejected);
}

// The paged dialog ---------------------------------------------------------------------------------

TEST(PagedDiagnosticsLayout, ThePageAreaMarginsFollowTheScreen)
{
    // The margins at 96 dpi are the base and grow with the resolution: 144 / 96 is 1.5, which
    // turns 10, 40 and 180 into 15, 60 and 270.
    EXPECT_EQ(Paged::PageMargins(96), QMargins(10, 40, 10, 180));
    EXPECT_EQ(Paged::PageMargins(144), QMargins(15, 60, 15, 270));
}

TEST(PagedDiagnosticsLayout, APhSensorShowsThePointsAndSegmentsItUses)
{
    struct Case
    {
        int count, points, segments;
    };
    // Points follow the count up to 3, so a count of 5 still shows 3. Segments lie between points,
    // which gives 2 for three points, but a single point also has one segment.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 2, 1}, Case{3, 3, 2}, Case{5, 3, 2}}) {
        EXPECT_EQ(CCtrlPage_DiagsPHORP::ShownPoints(c.count), c.points) << c.count;
        EXPECT_EQ(CCtrlPage_DiagsPHORP::ShownSegments(c.count), c.segments) << c.count;
    }
}

// Adds to the common fixture just what the page buttons need; connection, faults and recorded
// boxes work as above.
class PagedDiagnosticsTest : public DiagnosticsTest
{
protected:
    // The flags come in the order of kPageButtons, whose index is also the page number, so
    // position 1 answers for kConductivityPage.
    static std::vector<bool> EnabledButtons(Paged& d)
    {
        std::vector<bool> enabled;
        for (const int id : Paged::kPageButtons) {
            enabled.push_back(FindControl<QWidget>(&d, id)->isEnabled());
        }
        return enabled;
    }
};

TEST_F(PagedDiagnosticsTest, EachFamilyGetsItsPagesAndOpensOnItsFirst)
{
    struct Case
    {
        uint16_t type;
        std::vector<bool> enabled;
        int first;
    };
    // The opening page is the first enabled one: type 5 has its flags at positions 1 and 2 and
    // opens on page 1, while type 1 has just position 2 and opens there.
    for (const Case& c : {Case{18, {true, true, true, true}, Paged::kOlvarPage},
                          Case{5, {false, true, true, false}, Paged::kConductivityPage},
                          Case{10, {false, true, false, false}, Paged::kConductivityPage},
                          Case{12, {true, false, false, false}, Paged::kOlvarPage},
                          Case{1, {false, false, true, false}, Paged::kLevelPage}}) {
        auto device = ConnectTo(c.type);
        ASSERT_TRUE(device);
        Paged dialog;
        ASSERT_EQ(dialog.AttachDevice(device), 0u) << c.type;
        // The paged dialog is set up with Create, after the device is attached, and the null
        // argument gives it no parent.
        ASSERT_TRUE(dialog.Create(nullptr));
        EXPECT_EQ(EnabledButtons(dialog), c.enabled) << c.type;
        EXPECT_EQ(dialog.CurrentPage(), c.first) << c.type;
        // The message counters belong to the dialog and not to a page, so they are filled for
        // every family.
        EXPECT_FALSE(Field(&dialog, Paged::kGoodMessagesEdit).isEmpty());
    }
}

TEST_F(PagedDiagnosticsTest, APageIsReadOnceAndItsButtonStaysPressedWhileShown)
{
    auto device = ConnectTo(18);
    ASSERT_TRUE(device);
    Paged dialog;
    ASSERT_EQ(dialog.AttachDevice(device), 0u);
    ASSERT_TRUE(dialog.Create(nullptr));
    // Creating the dialog reads its opening page; this one waits until somebody asks for it.
    EXPECT_FALSE(dialog.ConductivityPage()->IsLoaded());
    FindControl<QPushButton>(&dialog, Paged::kPageButtons[Paged::kConductivityPage])->click();
    EXPECT_EQ(dialog.CurrentPage(), Paged::kConductivityPage);
    EXPECT_TRUE(dialog.ConductivityPage()->IsLoaded());
    EXPECT_FALSE(dialog.ConductivityPage()->ValueText(CCtrlPage_DiagsCond::kCellConstantEdit).isEmpty());
    // Another page is shown in between, so that the return is a real change of page. The log is
    // emptied after that page has done its own reading.
    dialog.ShowPage(Paged::kLevelPage);
    line->ClearRequests();
    dialog.ShowPage(Paged::kConductivityPage);
    // The second showing uses the values already in the fields: not one request may go out.
    EXPECT_TRUE(line->Requests().empty());
    EXPECT_EQ(dialog.CurrentPage(), Paged::kConductivityPage);
    // The pages are numbered 0 to 3, so 4 names none of them, and the dialog then reports -1 for
    // no current page.
    dialog.ShowPage(4);
    EXPECT_EQ(dialog.CurrentPage(), -1);
}

TEST_F(PagedDiagnosticsTest, ThePhPageFillsOnlyThePointsAndSegmentsInUse)
{
    // The second case has more calibration points than the page can show: a count of 5 fills three
    // points and two segments.
    for (const auto& [count, points, segments] : {std::tuple{2, 2, 1}, std::tuple{5, 3, 2}}) {
        velsim::InstrumentDescription desc = Instrument(18);
        // The count lies at register 43717, 117 past the start of the block, and is set before
        // connecting.
        desc.device.registers[43600 + 117] = static_cast<uint16_t>(count);
        auto device = ConnectTo(desc);
        ASSERT_TRUE(device);
        Paged dialog;
        ASSERT_EQ(dialog.AttachDevice(device), 0u);
        ASSERT_TRUE(dialog.Create(nullptr));
        dialog.ShowPage(Paged::kPhOrpPage);
        CCtrlPage_DiagsPHORP* page = dialog.PhOrpPage();
        // The count field shows the number as stored, 5 in the second case, and is not cut down to
        // the three points on the page.
        EXPECT_EQ(page->ValueText(CCtrlPage_DiagsPHORP::kPointCountEdit), QString::number(count));
        // Comparing with p < points checks both directions: with a count of 2, points 0 and 1 must
        // be filled and point 2 must stay empty.
        for (int p = 0; p < 3; ++p) {
            for (const int id : CCtrlPage_DiagsPHORP::kPointEdits[p]) {
                EXPECT_EQ(!page->ValueText(id).isEmpty(), p < points) << count << " point " << p;
            }
        }
        // The same for the segments: with a count of 2, segment 0 is filled and segment 1 stays
        // empty.
        for (int s = 0; s < 2; ++s) {
            for (const int id : CCtrlPage_DiagsPHORP::kSegmentEdits[s]) {
                EXPECT_EQ(!page->ValueText(id).isEmpty(), s < segments) << count << " segment " << s;
            }
        }
        // The ORP solution shares its id with a page button: it is found in the page.
        EXPECT_EQ(FindControl<QLineEdit>(page, CCtrlPage_DiagsPHORP::kOrpSolutionEdit)->text(),
                  page->ValueText(CCtrlPage_DiagsPHORP::kOrpSolutionEdit));
        EXPECT_FALSE(page->ValueText(CCtrlPage_DiagsPHORP::kOrpSlopeEdit).isEmpty());
    }
}

TEST_F(PagedDiagnosticsTest, FailedPageReadsShowEmptyFieldsAndResetReportsItsFailure)
{
    auto device = ConnectTo(18);
    ASSERT_TRUE(device);
    Paged dialog;
    ASSERT_EQ(dialog.AttachDevice(device), 0u);
    ASSERT_TRUE(dialog.Create(nullptr));
    // The opening page was read by Create while the line still worked, so the failures below
    // concern a page read later.
    EXPECT_FALSE(dialog.OlvarPage()->ValueText(2185).isEmpty());
    FailEveryRequest();
    dialog.ShowPage(Paged::kConductivityPage);
    for (const int id : {CCtrlPage_DiagsCond::kCellOffsetEdit, CCtrlPage_DiagsCond::kAlphaEdit,
                         CCtrlPage_DiagsCond::kFirstBetaEdit}) {
        EXPECT_EQ(dialog.ConductivityPage()->ValueText(id), QString()) << id;
    }
    // One box tells that the page's values could not be read.
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind("Unable to read the instrument's settings.\nError: ", 0), 0u)
        << BoxTexts()[0];
    FindControl<QPushButton>(&dialog, Paged::kResetButton)->click();
    // The first box is still in the list, so the failed reset adds the second.
    ASSERT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(BoxTexts()[1].rfind("Failed to clear message counters.\nError: ", 0), 0u) << BoxTexts()[1];
    EXPECT_EQ(Field(&dialog, Paged::kGoodMessagesEdit), QString());
    // The same dialog has to recover: once the instrument answers again, the next Reset succeeds,
    // says so in a third box and fills the counters.
    host.Faults().Clear();
    FindControl<QPushButton>(&dialog, Paged::kResetButton)->click();
    ASSERT_EQ(BoxTexts().size(), 3u);
    EXPECT_EQ(BoxTexts()[2], "Message counters cleared.");
    EXPECT_FALSE(Field(&dialog, Paged::kGoodMessagesEdit).isEmpty());
}

// A clear that took, whose counters get no answer after it: they stay empty and its one box says so.
TEST_F(PagedDiagnosticsTest, CountersUnreadAfterAResetAreEmptyAndToldInTheResetsBox)
{
    auto device = ConnectTo(18);
    ASSERT_TRUE(device);
    Paged dialog;
    ASSERT_EQ(dialog.AttachDevice(device), 0u);
    ASSERT_TRUE(dialog.Create(nullptr));
    // Proves that the counters were readable before the reset, so their emptiness afterwards is
    // its result.
    ASSERT_NE(Field(&dialog, Paged::kGoodMessagesEdit), QString());
    // The clear is a write; the reads after it get no answer.
    AddFaultFromNow(host, "silence,startfn=3");
    FindControl<QPushButton>(&dialog, Paged::kResetButton)->click();
    host.Faults().Clear();
    EXPECT_EQ(Field(&dialog, Paged::kGoodMessagesEdit), QString());
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{
                  "The instrument cleared its message counters, but they could not be read again."});
}

} // namespace
