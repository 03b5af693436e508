// The device communication settings dialog: the checks in their order, what OK writes, and the
// question to store the new settings in the connection.
#include "ProbeSetupFixture.h"

#include "device/CDeviceComm.h"
#include "support/LineAtBoxes.h"
#include "support/ShortLineTimeOuts.h"
#include "ui/setup/CDlgPopupDeviceCommunicationSettings.h"

#include <QLineEdit>

#include <functional>
#include <optional>
#include <span>
#include <sstream>

namespace {

using Dialog = CDlgPopupDeviceCommunicationSettings;

class DeviceCommSettingsTest : public ProbeSetupTest
{
protected:
    void SetUp() override
    {
        ProbeSetupTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ServeWith(Instrument()));
        facade.EnableHeartbeatPolling(false);
        dialog = std::make_unique<Dialog>(facade, Settings());
    }
    void TearDown() override
    {
        dialog.reset();
        ProbeSetupTest::TearDown();
    }
    void Enter(int id, const QString& text) { FindControl<QLineEdit>(dialog.get(), id)->setText(text); }
    uint16_t Register(uint16_t reg)
    {
        return host.With([reg](velsim::Instrument& i) { return i.Bank().Get(reg); });
    }

    std::unique_ptr<Dialog> dialog;
};

TEST_F(DeviceCommSettingsTest, OpensWithTheInstrumentsSettings)
{
    EXPECT_EQ(FindControl<QLineEdit>(dialog.get(), Dialog::kAddressEdit)->text(), QStringLiteral("1"));
    EXPECT_EQ(FindControl<QLineEdit>(dialog.get(), Dialog::kEosEdit)->text(), QStringLiteral("5000"));
    EXPECT_EQ(FindControl<QComboBox>(dialog.get(), Dialog::kBaudList)->currentText(),
              QStringLiteral("19200"));
    EXPECT_EQ(FindControl<QComboBox>(dialog.get(), Dialog::kModeList)->currentText(),
              QStringLiteral("Modbus-RTU"));
    EXPECT_EQ(dialog->windowTitle().toStdString(), Text(1011));
}

TEST_F(DeviceCommSettingsTest, EachEntryIsCheckedWithItsOwnMessage)
{
    struct Case
    {
        const char* address;
        const char* eos;
        const char* eom;
        uint32_t message; // 0: accepted
    };
    const Case cases[] = {
        {"247", "5000", "1000", 0},     {"248", "5000", "1000", 293}, {"0", "5000", "1000", 293},
        {"65537", "5000", "1000", 293}, {"1a", "5000", "1000", 1324}, {"-1", "5000", "1000", 1324},
        {"", "5000", "1000", 1324},     {"1", "4999", "1000", 297},   {"1", "60001", "1000", 297},
        {"1", "60000", "5000", 0},      {"1", "5000", "999", 298},    {"1", "5000", "5001", 298},
        {"1", "x", "1000", 1327},       {"1", "5000", "1.5", 1328},
    };
    for (const Case& c : cases) {
        boxes.emplace(kMessageBoxIdOk);
        Enter(Dialog::kAddressEdit, QString::fromLatin1(c.address));
        Enter(Dialog::kEosEdit, QString::fromLatin1(c.eos));
        Enter(Dialog::kEomEdit, QString::fromLatin1(c.eom));
        EXPECT_EQ(dialog->ValidateSettings(), c.message == 0) << c.address << " " << c.eos << " " << c.eom;
        if (c.message == 0) {
            EXPECT_TRUE(boxes->Requests().empty());
            continue;
        }
        ASSERT_EQ(boxes->Requests().size(), 1u) << c.address;
        if (c.message == 298) {
            EXPECT_EQ(BoxTexts()[0], "Please enter a value for device EOM timeout between 1000 and 5000.");
        } else {
            EXPECT_EQ(BoxTexts()[0], Text(c.message)) << c.address << " " << c.eos << " " << c.eom;
        }
    }
}

TEST_F(DeviceCommSettingsTest, ChangingOnlyTheEndOfMessageWritesBothTimeOutsAndAsksToSaveAsDefault)
{
    Enter(Dialog::kEomEdit, QStringLiteral("2000"));
    boxes->SetAnswer(kMessageBoxIdYes);
    dialog->OnOK();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text(770), Text(771)}));
    EXPECT_EQ(Register(49202), 2000);
    EXPECT_EQ(Register(49203), 5000);
    EXPECT_EQ(Register(49200), 1);
    EXPECT_EQ(Register(49201), 0x0012);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(DeviceCommSettingsTest, NoToTheQuestionWritesNothing)
{
    Enter(Dialog::kEomEdit, QStringLiteral("2000"));
    boxes->SetAnswer(kMessageBoxIdNo);
    dialog->OnOK();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text(770)}));
    EXPECT_EQ(Register(49202), 0);
}

TEST_F(DeviceCommSettingsTest, AnAddressTheInstrumentRefusesIsNotOfferedForTheConnection)
{
    AddFault("exception:2,fn=6");
    AddFault("exception:2,fn=16");
    Enter(Dialog::kAddressEdit, QStringLiteral("9"));
    Enter(Dialog::kEomEdit, QStringLiteral("1000"));
    boxes->SetAnswer(kMessageBoxIdYes);
    dialog->OnOK();
    // No save question: the instrument took none of the changed settings.
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], Text(770));
    EXPECT_EQ(texts[1].rfind("Could not set device address!", 0), 0u) << texts[1];
    EXPECT_EQ(std::count(texts.begin(), texts.end(), Text(771)), 0);
    EXPECT_EQ(Settings().GetDefaultConnection().deviceAddress, 1);
}

TEST_F(DeviceCommSettingsTest, RtuWithSevenDataBitsIsRefusedOnlyWhenSomethingChanged)
{
    FindControl<QComboBox>(dialog.get(), Dialog::kDataBitsList)->setCurrentIndex(0);
    Enter(Dialog::kEomEdit, QStringLiteral("1000"));
    dialog->OnOK();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text(1341)}));
}

// The test instrument holds an end-of-message time-out of 0, outside the range a new one must keep. Left
// as it is, it stands: OK unchanged closes the dialog with nothing written, and a new end-of-session
// time-out is written beside it. A time-out the user types must keep the range, also 0 where the
// instrument holds another.
TEST_F(DeviceCommSettingsTest, ATimeOutLeftAsTheInstrumentHoldsItStandsAndATypedOneKeepsTheRange)
{
    struct Case
    {
        const char* name;
        uint16_t heldEom;
        const char* eos;
        const char* eom;
        std::vector<std::string> boxes;
        bool closes;
        uint16_t eosAfter;
        uint16_t eomAfter;
    };
    const std::string eomRange = "Please enter a value for device EOM timeout between 1000 and 5000.";
    const Case cases[] = {
        {"nothing changed", 0, "5000", "0", {}, true, 5000, 0},
        {"a new end-of-session time-out", 0, "6000", "0", {Text(770), Text(771)}, true, 6000, 0},
        {"999 typed over 0", 0, "5000", "999", {eomRange}, false, 5000, 0},
        {"0 typed over 1500", 1500, "5000", "0", {eomRange}, false, 5000, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.With([&](velsim::Instrument& i) {
            i.Bank().Set(49202, c.heldEom);
            i.Bank().Set(49203, 5000);
        });
        ASSERT_EQ(facade.GetDevice()->UpdateCache(), 0u);
        boxes.emplace(kMessageBoxIdYes);
        dialog = std::make_unique<Dialog>(facade, Settings());
        EXPECT_EQ(FindControl<QLineEdit>(dialog.get(), Dialog::kEomEdit)->text(), QString::number(c.heldEom));
        Enter(Dialog::kEosEdit, QString::fromLatin1(c.eos));
        Enter(Dialog::kEomEdit, QString::fromLatin1(c.eom));
        dialog->show();
        dialog->OnOK();
        EXPECT_EQ(BoxTexts(), c.boxes);
        EXPECT_EQ(dialog->isVisible(), !c.closes);
        EXPECT_EQ(Register(49203), c.eosAfter);
        EXPECT_EQ(Register(49202), c.eomAfter);
    }
}

TEST_F(DeviceCommSettingsTest, OkWaitsUntilEveryListHasASetting)
{
    // An instrument whose parity bits say none of the list's settings.
    host.With([](velsim::Instrument& i) { i.Bank().Set(49201, 0x0072); });
    ASSERT_EQ(facade.GetDevice()->UpdateCache(), 0u);
    Dialog unknownParity(facade, Settings());
    EXPECT_EQ(FindControl<QComboBox>(&unknownParity, Dialog::kParityList)->currentIndex(), -1);
    EXPECT_FALSE(FindControl<QWidget>(&unknownParity, kIdOk)->isEnabled());

    auto* ok = FindControl<QWidget>(dialog.get(), kIdOk);
    EXPECT_TRUE(ok->isEnabled());
    for (int id : {Dialog::kBaudList, Dialog::kParityList, Dialog::kModeList}) {
        auto* list = FindControl<QComboBox>(dialog.get(), id);
        const int chosen = list->currentIndex();
        list->setCurrentIndex(-1);
        EXPECT_FALSE(ok->isEnabled()) << id;
        list->setCurrentIndex(chosen);
        EXPECT_TRUE(ok->isEnabled()) << id;
    }
}

} // namespace

namespace device_comm_settings_faults {

// A change of the instrument's address (1 to 9), of its baud rate, of its time-outs, or of its address
// and end-of-message time-out at once, with a fault from its first write on, and from the next
// transaction with the kinds whose boxes differ: no failure box only when the instrument took the
// change and the program talks at it; otherwise one box that says what the instrument holds (as the
// test instrument then holds its address, communication register and time-outs) or that this is
// unknown, which it says only where the line is silent as the box shows. A lost line may add the
// lost-communications box after a change it took, or say alone, on a silent line, that it is lost.
// On the serial line in memory, which takes every rate, as a pseudo-terminal does.
class DeviceCommSettingsFaultTest : public WithShortLineTimeOuts<DeviceCommSettingsTest>
{
protected:
    DeviceCommSettingsFaultTest() { onMemoryLine = true; }

    static constexpr uint16_t kSerialSettingsRegister = 49201;
    static constexpr uint16_t kEomRegister = 49202;
    static constexpr uint16_t kEosRegister = 49203;

    // A fresh instrument at address 1, 19200 8E1, the program connected to it there, a new dialog.
    void Reconnect()
    {
        dialog.reset();
        panel.reset();
        DisconnectFromLine();
        ASSERT_NO_FATAL_FAILURE(ServeOnMemoryLine(Instrument()));
        // An end-of-message time-out the dialog takes as it stands: the rows change nothing else.
        host.With([](velsim::Instrument& i) { i.Bank().Set(kEomRegister, 1000); });
        StoreDefaultOnPty();
        ASSERT_EQ(facade.Connect(Settings().GetDefaultConnection()), 0u);
        ASSERT_NO_FATAL_FAILURE(StopHeartbeatOnceIdle());
        dialog = std::make_unique<Dialog>(facade, Settings());
    }
    // Faults of the plan's syntax, separated by ";", from the given transaction on.
    void AddFaults(const std::string& faults, uint64_t from)
    {
        std::stringstream list(faults);
        for (std::string fault; std::getline(list, fault, ';');) {
            velsim::FaultRule rule;
            std::string error;
            ASSERT_TRUE(velsim::FaultPlan::Parse(fault, rule, error)) << error;
            rule.from = from;
            host.Faults().Add(rule);
        }
    }
    struct Change
    {
        const char* name;
        // The failure box of each write the change makes, as it starts.
        std::vector<uint32_t> failureTexts;
        std::function<void(Dialog&)> enter;
        // Whether the instrument and the program's connection hold the change.
        std::function<bool()> instrumentHolds;
        std::function<bool(const CConnectionParams& now, const CConnectionParams& former)> connectionHolds;
        // What a box with a read-back must say the instrument holds.
        std::function<std::string(const std::string& box)> heldText;
    };
};

TEST_F(DeviceCommSettingsFaultTest, EveryBoxSaysWhatTheInstrumentHoldsOrThatItIsUnknown)
{
    const std::string notTaken =
        "The instrument still answers at its former settings: it has not taken the new ones.";
    const std::string unknown = "unknown";
    const std::string lost = "Lost communications";
    const std::string keptTimeOut = "The instrument refused the new time-out: it keeps the one it had.";
    int toldRefusals = 0;
    const auto address = [this] { return host.With([](velsim::Instrument& i) { return i.Address(); }); };
    const auto enterAddress = [](Dialog& d) {
        FindControl<QLineEdit>(&d, Dialog::kAddressEdit)->setText("9");
    };
    const auto sameConnection = [](const CConnectionParams&, const CConnectionParams&) { return true; };
    // Either time-out's box says the value the instrument holds of it.
    const auto timeOutHeld = [this](const std::string& box) {
        return box.rfind(Text(514), 0) == 0
                   ? "The instrument's end-of-message time-out is " + std::to_string(Register(kEomRegister)) +
                         " ms: it has not taken the new one."
                   : "The instrument's end-of-session time-out is " + std::to_string(Register(kEosRegister)) +
                         " ms: it has not taken the new one.";
    };
    const Change changes[] = {
        {"address",
         {523},
         enterAddress,
         [&] { return address() == 9; },
         [](const CConnectionParams& now, const CConnectionParams&) { return now.deviceAddress == 9; },
         [&](const std::string&) { return notTaken; }},
        {"baud",
         {521},
         [](Dialog& d) {
             auto* baud = FindControl<QComboBox>(&d, Dialog::kBaudList);
             baud->setCurrentIndex(baud->findText("9600"));
         },
         [this] { return Register(kSerialSettingsRegister) != 0x0012; },
         [](const CConnectionParams& now, const CConnectionParams& former) {
             return now.baudIndex != former.baudIndex;
         },
         [&](const std::string&) { return notTaken; }},
        {"end-of-message time-out",
         {514, 518},
         [](Dialog& d) { FindControl<QLineEdit>(&d, Dialog::kEomEdit)->setText("2000"); },
         [this] { return Register(kEomRegister) == 2000; },
         sameConnection,
         timeOutHeld},
        {"end-of-session time-out",
         {514, 518},
         [](Dialog& d) { FindControl<QLineEdit>(&d, Dialog::kEosEdit)->setText("6000"); },
         [this] { return Register(kEosRegister) == 6000; },
         sameConnection,
         timeOutHeld},
        {"address and end-of-message time-out",
         {523, 514, 518},
         [&](Dialog& d) {
             enterAddress(d);
             FindControl<QLineEdit>(&d, Dialog::kEomEdit)->setText("2000");
         },
         [&] { return address() == 9 && Register(kEomRegister) == 2000; },
         [](const CConnectionParams& now, const CConnectionParams&) { return now.deviceAddress == 9; },
         [&](const std::string& box) { return box.rfind(Text(523), 0) == 0 ? notTaken : timeOutHeld(box); }},
    };
    // The rows of each change: a fault from the transaction given on. The address and baud changes take
    // every kind; the time-outs the kinds whose boxes differ; each write of the combined change a short
    // bad CRC, and every write answered with a bad CRC at once.
    struct Row
    {
        uint64_t transaction;
        const char* fault;
    };
    const std::vector<Row> lineRows = {
        {0, "silence"},        {0, "silence,times=2"}, {0, "delay:200,times=2"},
        {0, "drop:3,times=2"}, {0, "badcrc"},          {0, "badcrc,times=2"},
        {0, "busy"},           {0, "exception:4"},     {0, "exception:4,times=2"},
        {1, "silence"},        {1, "badcrc,times=2"},  {1, "exception:4,times=2"},
        {0, "silence,times=4"}};
    std::vector<Row> baudRows = lineRows;
    // The write and the identification request at the new rate garbled: the instrument answers at the
    // former rate too (the line takes every rate), holding the new one.
    baudRows.push_back({0, "badcrc,times=4"});
    const std::vector<Row> rowsOf[] = {
        lineRows,
        baudRows,
        {{0, "silence"},
         {0, "silence,times=2"},
         {0, "badcrc"},
         {0, "badcrc,times=2"},
         {0, "busy"},
         {0, "exception:4,times=2"},
         {0, "badcrc,fn=16;badcrc,fn=6"},
         {1, "silence"},
         {1, "badcrc,times=2"},
         {1, "exception:4,times=2"}},
        {{1, "silence"}, {1, "badcrc,times=2"}, {1, "exception:4,times=2"}},
        {{0, "badcrc,fn=16;badcrc,fn=6"},
         {0, "badcrc,times=2"},
         {1, "badcrc,times=2"},
         {2, "badcrc,times=2"},
         {0, "silence,times=4"}},
    };
    int found = 0;
    for (std::size_t c = 0; c < std::size(changes); ++c) {
        const Change& change = changes[c];
        ASSERT_NO_FATAL_FAILURE(Reconnect());
        const CConnectionParams former = facade.GetCurrentConnection();
        {
            for (const auto& [n, fault] : rowsOf[c]) {
                SCOPED_TRACE(std::string(change.name) + ": " + fault + " from transaction " +
                             std::to_string(n));
                ASSERT_NO_FATAL_FAILURE(Reconnect());
                change.enter(*dialog);
                boxes->SetAnswer(kMessageBoxIdYes);
                const std::size_t before = boxes->Requests().size();
                ASSERT_NO_FATAL_FAILURE(AddFaults(fault, host.Faults().Transactions() + n));
                std::optional<LineAtBoxes<RecordingMessageSink>> line;
                line.emplace(*boxes, MemoryLineSilent(ShortLineTimeOuts::kTimeOutMs));
                dialog->OnOK();
                const std::vector<bool> silentAtBoxes = line->SilentAtBoxes();
                line.reset();
                host.Faults().Clear();
                memoryLine->Settle();
                std::vector<std::string> failures;
                // Whether the line was silent as each failure box showed.
                std::vector<bool> silentAtFailures;
                std::string all;
                const std::vector<MessageBoxRequest> shown = boxes->Requests();
                ASSERT_EQ(silentAtBoxes.size(), shown.size() - before);
                for (std::size_t i = before; i < shown.size(); ++i) {
                    const MessageBoxRequest& box = shown[i];
                    all += box.text.ToUtf8() + "\n--\n";
                    if ((box.style & kMessageBoxIconMask) != kMessageBoxIconQuestion) {
                        failures.push_back(box.text.ToUtf8());
                        silentAtFailures.push_back(silentAtBoxes[i - before]);
                    }
                }
                SCOPED_TRACE(all);
                const bool held = change.instrumentHolds();
                const bool followed = change.connectionHolds(facade.GetCurrentConnection(), former);
                if (failures.size() == 1 && failures[0] == lost && !held) {
                    EXPECT_TRUE(silentAtFailures[0]) << "only the lost line told, but the line answered";
                    continue;
                }
                if (failures.empty() || failures[0] == lost) {
                    EXPECT_TRUE(held) << "no failure box, but the instrument did not take the change";
                    EXPECT_TRUE(followed) << "the program does not talk at the settings the instrument took";
                    EXPECT_LE(failures.size(), 1u);
                    continue;
                }
                EXPECT_EQ(failures.size(), 1u);
                EXPECT_TRUE(
                    std::any_of(change.failureTexts.begin(), change.failureTexts.end(),
                                [&](uint32_t id) { return failures[0].rfind(Text(id) + "\n", 0) == 0; }))
                    << failures[0];
                if (failures[0].find(unknown) != std::string::npos) {
                    EXPECT_TRUE(silentAtFailures[0]) << "unknown, but the line answered";
                    continue;
                }
                ++found;
                EXPECT_FALSE(held) << "the box says the change failed while the instrument took it";
                // A refusal is told as the instrument gave it, with what it keeps; any other failure
                // says what was read back.
                const bool refusal = failures[0].find("Modbus Exception") != std::string::npos;
                const std::string heldText = change.heldText(failures[0]);
                EXPECT_NE(failures[0].find(refusal && heldText != notTaken ? keptTimeOut : heldText),
                          std::string::npos)
                    << failures[0];
                toldRefusals += refusal ? 1 : 0;
            }
        }
    }
    EXPECT_GT(found, 0);
    EXPECT_GT(toldRefusals, 0);
}

} // namespace device_comm_settings_faults
