// The Device Setup panel: status lamps and states from the heartbeat, the device commands and their
// refusals, and the firmware group.
#include "ProbeSetupFixture.h"

#include "controls/CComboBoxExt.h"
#include "controls/CDateTimeCtrlEx.h"
#include "foundation/CDeviceTime.h"
#include "services/FakeHomePollClock.h"
#include "sitedb/UnitsAndTimes.h"
#include "support/LateAnswerFaults.h"
#include "support/LineAtBoxes.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguage.h"
#include "support/ShortLineTimeOuts.h"
#include "support/SimFaults.h"
#include "support/qt/ModalDialogDriver.h"
#include "support/qt/PickerTyping.h"
#include "ui/home/CDlgMainHome.h"
#include "ui/setup/CDlgFirmwareUploadProgressDisplay.h"
#include "ui/setup/CDlgPopupDeviceCommunicationSettings.h"

#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <regex>
#include <sstream>

namespace {

using Panel = CDlgMain_ProbeSetup;

// The box of a factory reset that took, on a serial line.
const std::string kRestoredAtFactorySettings = "The instrument has restored its factory defaults. The "
                                               "program now talks to it at address 1, 19200 baud, 8 "
                                               "data bits, even parity, 1 stop bit, Modbus-RTU.";

// Asks the static LampBitmapFor for the lamp pictures, so no instrument, panel or heartbeat is
// involved. A failure here lies in the mapping from status bits to lamps and not in reading or
// painting.
TEST(ProbeSetupLamps, EachStatusBitLightsItsLampAndAnAlarmOutranksAWarning)
{
    struct Case
    {
        uint32_t status;
        std::array<int, 8> lamps;
    };
    constexpr int G = Panel::kGreyLamp, R = Panel::kRedLamp, A = Panel::kAmberLamp;
    // Where two bits share a lamp, the red one has to win: 0x0001 gives red and 0x0002 amber on
    // lamp 0, and 0x0003, with both set, gives red. Lamp 1 has the pair the other way round:
    // 0x0004 is amber, 0x0008 red, and 0x000C red.
    const Case cases[] = {
        {0x0000, {G, G, G, G, G, G, G, G}}, {0x0001, {R, G, G, G, G, G, G, G}},
        {0x0002, {A, G, G, G, G, G, G, G}}, {0x0003, {R, G, G, G, G, G, G, G}},
        {0x0004, {G, A, G, G, G, G, G, G}}, {0x0008, {G, R, G, G, G, G, G, G}},
        {0x000C, {G, R, G, G, G, G, G, G}}, {0x0010, {G, G, A, G, G, G, G, G}},
        {0x0020, {G, G, G, R, G, G, G, G}}, {0x0400, {G, G, G, G, R, G, G, G}},
        {0x0800, {G, G, G, G, G, R, G, G}}, {0x2000, {G, G, G, G, G, G, A, G}},
        {0x4000, {G, G, G, G, G, G, G, A}},
    };
    for (const Case& c : cases) {
        // All eight lamps are compared for each status, not just the one the bit belongs to, so a
        // bit that also lit a neighbouring lamp would fail its row.
        for (size_t lamp = 0; lamp < 8; ++lamp) {
            EXPECT_EQ(Panel::LampBitmapFor(lamp, c.status), c.lamps[lamp])
                << std::hex << c.status << " lamp " << lamp;
        }
    }
}

TEST_F(ProbeSetupTest, StatusWordShowsOfflineNoPowerAndEnabledAndGoOnlineSendsTheOnlineCommand)
{
    velsim::InstrumentDescription desc = Instrument();
    desc.device.registerMap = 2;
    // The bits of 0x1200 together give the offline state and the absent external power, and 0x0001
    // lights lamp 0 red. Bit 0x100 is clear, which is why the page says that power management is
    // enabled. The word is set before the connect, so the first heartbeat already carries it.
    desc.device.status = 0x1200 | 0x0001;
    ServeOnTcp(desc);
    EXPECT_EQ(Control<QLabel>(Panel::kOnlineState)->text(), QStringLiteral(" Offline"));
    EXPECT_EQ(Control<QLabel>(Panel::kExternalPowerState)->text(), QStringLiteral(" None"));
    EXPECT_EQ(Control<QLabel>(Panel::kPowerManagementState)->text(), QStringLiteral(" Enabled"));
    EXPECT_EQ(Background(Panel::kOnlineState), QColor(255, 204, 0));
    EXPECT_EQ(Background(Panel::kExternalPowerState), QColor(255, 204, 0));
    EXPECT_EQ(Background(Panel::kPowerManagementState), QColor(51, 204, 0));
    EXPECT_EQ(Control<QPushButton>(Panel::kGoOfflineButton)->text(), QStringLiteral("Go Online"));
    EXPECT_EQ(panel->ShownLampBitmap(0), Panel::kRedLamp);
    // The lamp's number alone would not show that its picture was painted, so one pixel near the
    // middle of the grabbed widget is compared as well.
    const QImage lamp = Control(Panel::kLampPictures[0])->grab().toImage();
    EXPECT_EQ(lamp.pixelColor(lamp.width() / 2 + 1, lamp.height() / 2 + 2), QColor(220, 30, 30));

    // No heartbeat is awaited after this click: the label, its colour and the button's text must
    // have changed by the time click() returns. A panel that left the change to the next status
    // refresh would fail here.
    Click(Panel::kGoOfflineButton);
    const std::vector<uint16_t> commands = DeviceCommands();
    // The code is searched for in the instrument's own record of commands, so other commands
    // before or after it do not matter.
    EXPECT_NE(std::find(commands.begin(), commands.end(), 0xD00A), commands.end());
    EXPECT_EQ(Control<QLabel>(Panel::kOnlineState)->text(), QStringLiteral(" Online"));
    EXPECT_EQ(Background(Panel::kOnlineState), QColor(51, 204, 0));
    EXPECT_EQ(Control<QPushButton>(Panel::kGoOfflineButton)->text(), QStringLiteral("Go Offline"));
}

TEST_F(ProbeSetupTest, ANameWithASlashIsRefusedWithTheInvalidNameBoxAndNothingIsWritten)
{
    ServeOnTcp(Instrument());
    // Taken before the click, so that the last comparison holds whatever name the instrument
    // starts with.
    const std::string before = facade.GetDeviceName().ToUtf8();
    Control<QLineEdit>(Panel::kNameEdit)->setText(QStringLiteral("a/b"));
    Click(Panel::kSetNameButton);
    // An ASSERT and not an EXPECT, because the lines below index the first box and would read past
    // the end of an empty list.
    ASSERT_EQ(boxes->Requests().size(), 1u);
    EXPECT_EQ(boxes->Requests()[0].caption.ToUtf8(), "Invalid Name");
    EXPECT_EQ(BoxTexts()[0], "The name cannot contain any of the following characters:\n"
                             "               \\ / : * ? \" < > |");
    EXPECT_EQ(facade.GetDeviceName().ToUtf8(), before);
    EXPECT_EQ(Control<QLineEdit>(Panel::kNameEdit)->maxLength(), 32);
}

TEST_F(ProbeSetupTest, SetClockWritesTheClockAndRefusesDatesPast2105Unsent)
{
    ServeOnTcp(Instrument());
    auto* date = Control<CDateTimeCtrlEx>(Panel::kDatePicker);
    auto* time = Control<CDateTimeCtrlEx>(Panel::kTimePicker);
    date->setDate(QDate(2024, 6, 1));
    time->setTime(QTime(12, 0, 0));
    Click(Panel::kSetClockButton);
    // GoogleTest evaluates what is streamed after an expectation only when it fails. BoxTexts()[0]
    // is therefore read only if there is a box, and the same form is used with an empty list
    // elsewhere.
    EXPECT_TRUE(boxes->Requests().empty()) << BoxTexts()[0];
    // One reading may already have been under way when the clock was written and may still carry
    // the old time; the second begins after the write. Seconds are not compared because the clock
    // runs on meanwhile, while hour 12 and minute 0 hold for the next minute.
    ASSERT_TRUE(WaitForHeartbeats(2));
    panel->RefreshDeviceStatus();
    EXPECT_EQ(date->date(), QDate(2024, 6, 1));
    EXPECT_EQ(time->time().hour(), 12);
    EXPECT_EQ(time->time().minute(), 0);

    // The first day past the limit. A 32-bit count of seconds from 1970 would still reach it, as
    // it runs out on 7 February 2106, so the refusal has to come from a check of the year and not
    // from an overflow. The box must name both ends of the range, 1970 and 2105.
    date->setDate(QDate(2106, 1, 1));
    Click(Panel::kSetClockButton);
    ASSERT_EQ(boxes->Requests().size(), 1u);
    EXPECT_EQ(boxes->Requests()[0].style & kMessageBoxIconMask, kMessageBoxIconError);
    EXPECT_NE(BoxTexts()[0].find("2105"), std::string::npos) << "[" << BoxTexts()[0] << "]";
    EXPECT_NE(BoxTexts()[0].find("1970"), std::string::npos) << BoxTexts()[0];
    SYSTEMTIME clock{};
    ASSERT_TRUE(facade.GetDeviceTime(clock));
    // 2024 is the year set by the first click. Had the refused date gone out, 2106 would be
    // expected here.
    EXPECT_EQ(clock.wYear, 2024);
}

TEST_F(ProbeSetupTest, SetClockWritesTheDayAndHourTypedIntoItsPickers)
{
    ServeOnTcp(Instrument());
    auto* date = Control<CDateTimeCtrlEx>(Panel::kDatePicker);
    auto* time = Control<CDateTimeCtrlEx>(Panel::kTimePicker);
    date->setDate(QDate(2024, 6, 1));
    time->setTime(QTime(10, 30, 0));
    // The day goes from 1 to 24 and the hour from 10 to 14 by keystrokes, while minute 30 is left
    // alone. The clock read back must hold the typed sections and the untouched minute, so typing
    // in one section may not disturb another.
    ClickFieldAndType(date, QDateTimeEdit::DaySection, "24");
    ClickFieldAndType(time, QDateTimeEdit::HourSection, "14");
    EXPECT_EQ(date->date(), QDate(2024, 6, 24));
    EXPECT_EQ(time->time().hour(), 14);
    Click(Panel::kSetClockButton);
    EXPECT_TRUE(boxes->Requests().empty()) << BoxTexts()[0];
    SYSTEMTIME clock{};
    ASSERT_TRUE(facade.GetDeviceTime(clock));
    EXPECT_EQ(clock.wDay, 24);
    EXPECT_EQ(clock.wHour, 14);
    EXPECT_EQ(clock.wMinute, 30);
}

TEST_F(ProbeSetupTest, SetClockTakesTheEarliestClockOnTheInstrumentsUtcClockEastOfUtc)
{
    // POSIX writes the offset with the sign reversed: "XXX-2" is a zone two hours ahead of UTC.
    // Local 01:59:59 on 1 January 1970 is then 23:59:59 UTC on 31 December 1969, one second too
    // early, and local 02:00:00 is second 0. The zone is set before the panel is made.
    const ScopedEnvironment east{"TZ", "XXX-2"};
    ServeOnTcp(Instrument());
    auto* date = Control<CDateTimeCtrlEx>(Panel::kDatePicker);
    auto* time = Control<CDateTimeCtrlEx>(Panel::kTimePicker);
    SYSTEMTIME before{};
    ASSERT_TRUE(facade.GetDeviceTime(before));
    date->setDate(QDate(1970, 1, 1));
    time->setTime(QTime(1, 59, 59));
    Click(Panel::kSetClockButton);
    ASSERT_EQ(boxes->Requests().size(), 1u);
    // Calling rfind with position 0 and comparing with 0 asks whether the box starts with the
    // given text, a form used throughout these tests. The message has a placeholder, so the part
    // before its first "%" is what is compared; the values filled in after it are left out.
    EXPECT_EQ(BoxTexts()[0].rfind(Text(763).substr(0, Text(763).find('%')), 0), 0u) << BoxTexts()[0];
    SYSTEMTIME unchanged{};
    ASSERT_TRUE(facade.GetDeviceTime(unchanged));
    EXPECT_EQ(unchanged.wYear, before.wYear);

    time->setTime(QTime(2, 0, 0));
    Click(Panel::kSetClockButton);
    // The count stays at the one box of the refused time, so this click raised none. That earlier
    // box also means back() has something to return.
    EXPECT_EQ(boxes->Requests().size(), 1u) << BoxTexts().back();
    SYSTEMTIME epoch{};
    ASSERT_TRUE(facade.GetDeviceTime(epoch));
    // The clock comes back in UTC: local 02:00 on 1 January 1970 reads as hour 0 of the same day.
    // A value left in local time would give hour 2.
    EXPECT_EQ(epoch.wYear, 1970);
    EXPECT_EQ(epoch.wMonth, 1);
    EXPECT_EQ(epoch.wDay, 1);
    EXPECT_EQ(epoch.wHour, 0);
}

TEST_F(ProbeSetupTest, SetClockWaitsUntilAHeartbeatHasShownTheInstrumentsClock)
{
    ServeOnTcp(Instrument());
    // A second panel on the same connection. The fixture's panel has already had its
    // RefreshDeviceStatus in MakePanel, so its button can no longer show the state before the
    // first reading.
    Panel fresh(facade, Settings());
    auto* setClock = FindControl<QWidget>(&fresh, Panel::kSetClockButton);
    EXPECT_FALSE(setClock->isEnabled());
    ASSERT_EQ(fresh.RefreshDeviceSetupPage(), 1);
    // Reading the page enables the pickers but not the button. It takes RefreshDeviceStatus, which
    // puts the heartbeat's clock into the pickers, to enable it; otherwise a click could write a
    // time the user never saw.
    EXPECT_FALSE(setClock->isEnabled());
    EXPECT_TRUE(FindControl<QWidget>(&fresh, Panel::kDatePicker)->isEnabled());
    fresh.RefreshDeviceStatus();
    EXPECT_TRUE(setClock->isEnabled());
    SYSTEMTIME clock{};
    ASSERT_TRUE(facade.GetDeviceTime(clock));
    EXPECT_EQ(FindControl<CDateTimeCtrlEx>(&fresh, Panel::kDatePicker)->date().year(), clock.wYear);
}

TEST_F(ProbeSetupTest, DisablingPowerManagementAsksTwiceAndOnlyTwoYesesSendIt)
{
    velsim::InstrumentDescription desc = Instrument();
    desc.device.registerMap = 2;
    ServeOnTcp(desc);
    // Counts the command in the instrument's own record, so a click that merely changed the label
    // would not pass as sent.
    const auto sent = [this] {
        const std::vector<uint16_t> commands = DeviceCommands();
        return std::count(commands.begin(), commands.end(), 0xD007);
    };
    // The boxes add up over three clicks. "No" to the first question ends it after one box, "Yes"
    // then "No" adds two and makes three, and "Yes" twice adds two more and makes five. Index 4 is
    // therefore the second question of the last click, and the command has gone out once.
    boxes->QueueAnswers({kMessageBoxIdNo});
    Click(Panel::kPowerManagementButton);
    boxes->QueueAnswers({kMessageBoxIdYes, kMessageBoxIdNo});
    Click(Panel::kPowerManagementButton);
    EXPECT_EQ(boxes->Requests().size(), 3u);
    EXPECT_EQ(sent(), 0);
    boxes->QueueAnswers({kMessageBoxIdYes, kMessageBoxIdYes});
    Click(Panel::kPowerManagementButton);
    EXPECT_EQ(boxes->Requests().size(), 5u);
    EXPECT_EQ(BoxTexts()[4], "Are you sure?");
    EXPECT_EQ(sent(), 1);
    EXPECT_EQ(Control<QLabel>(Panel::kPowerManagementState)->text(), QStringLiteral(" Disabled"));
}

// One log status on one instrument type and what Factory Reset makes of it: with refused, message
// 772 stands in place of the question 141. Type ids from 0x8000 up are the control units of the
// test's name.
struct ActiveLogCase
{
    uint16_t typeId;
    uint16_t logStatus;
    bool refused;
};

class ProbeSetupActiveLogTest : public ProbeSetupTest, public ::testing::WithParamInterface<ActiveLogCase>
{
};

// Two locks are checked that do not move together. Type 1 with status 13 locks the name and
// refuses the reset, and with status 14 does neither. Type 0x8000 with status 13 still locks the
// name, yet asks the question as if no log were active.
TEST_P(ProbeSetupActiveLogTest, AnActiveLogLocksTheNameAndRefusesAFactoryResetExceptOnControlUnits)
{
    velsim::InstrumentDescription desc = Instrument(GetParam().typeId);
    // The defaults of an instrument type may come without a log, and the status needs one to be
    // written to.
    if (desc.logs.empty()) {
        desc.logs.resize(1);
    }
    desc.logs[0].status = GetParam().logStatus;
    ServeOnPtyWith(desc);
    // Makes sure that the status has reached the facade through the heartbeat before the click.
    // Otherwise the row could pass or fail on a status the program has not seen yet.
    if (GetParam().logStatus == 13) {
        ASSERT_EQ(facade.GetLastDeviceStatus(), 13);
    }
    // Cancel declines the question where it is asked, so no reset is sent and exactly one box is
    // shown in either case.
    boxes->SetAnswer(kMessageBoxIdCancel);
    Click(Panel::kFactoryResetButton);
    ASSERT_EQ(boxes->Requests().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], Text(GetParam().refused ? 772 : 141));
    const bool nameLocked = GetParam().refused || (GetParam().typeId >= 0x8000 && GetParam().logStatus == 13);
    EXPECT_EQ(Control<QLineEdit>(Panel::kNameEdit)->isReadOnly(), nameLocked);
}

INSTANTIATE_TEST_SUITE_P(Logs, ProbeSetupActiveLogTest,
                         ::testing::Values(ActiveLogCase{1, 13, true}, ActiveLogCase{1, 14, false},
                                           ActiveLogCase{0x8000, 13, false}));

TEST_F(ProbeSetupTest, AFactoryResetLeavesTheStoredConnectionAndModbusSetupAtWhatItSet)
{
    // Address 7 at 38400 baud, 8 data bits, even parity, one stop bit, RTU, stored as the default.
    velsim::InstrumentDescription desc = Instrument();
    desc.device.address = 7;
    desc.device.serialSettings = 0x0014;
    // StartOnPty is used here and not ServeOnPtyWith, because the stored connection has to be
    // changed between storing it and connecting. The program must call address 7 at the
    // instrument's baud rate, or the connect gets no answer.
    ASSERT_NO_FATAL_FAILURE(StartOnPty(desc));
    CConnectionParams stored = StoreDefaultOnPty();
    stored.deviceAddress = 7;
    stored.baudIndex = 2;
    ASSERT_TRUE(Settings().SetDefaultConnection(stored));
    ConnectAndMakePanel();

    // The question needs no queued answer: SetUp made the message sink with OK as its standing
    // answer, which accepts the reset.
    Click(Panel::kFactoryResetButton);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text(141), kRestoredAtFactorySettings}));
    EXPECT_EQ(boxes->Requests().back().style & kMessageBoxIconMask, kMessageBoxIconInformation);
    EXPECT_EQ(host.With([](velsim::Instrument& i) { return i.Address(); }), 1);
    // Starts from the stored connection and has its serial fields set to the factory values, so
    // the loop below compares list indexes without repeating what they are.
    CConnectionParams factory = stored;
    factory.SetFactoryDefaultSerial();
    // Both have to follow the instrument to address 1: the connection in use, or the next request
    // goes unanswered, and the stored default, or the next connect does.
    for (const CConnectionParams& c : {facade.GetCurrentConnection(), Settings().GetDefaultConnection()}) {
        EXPECT_EQ(c.deviceAddress, 1);
        EXPECT_EQ(c.baudIndex, factory.baudIndex);
        EXPECT_EQ(c.dataBitsIndex, factory.dataBitsIndex);
        EXPECT_EQ(c.parityIndex, factory.parityIndex);
        EXPECT_EQ(c.stopBitsIndex, factory.stopBitsIndex);
        EXPECT_EQ(c.transmissionModeIndex, factory.transmissionModeIndex);
    }
    facade.EnableHeartbeatPolling(false);
    // Opened after the reset, the dialog must show the new address and baud rate and not the 7 and
    // 38400 that the panel was connected with.
    CDlgPopupDeviceCommunicationSettings modbus(facade, Settings());
    EXPECT_EQ(FindControl<QLineEdit>(&modbus, CDlgPopupDeviceCommunicationSettings::kAddressEdit)->text(),
              QStringLiteral("1"));
    EXPECT_EQ(FindControl<QComboBox>(&modbus, CDlgPopupDeviceCommunicationSettings::kBaudList)->currentText(),
              QStringLiteral("19200"));
}

// The writes wait 500 ms for their answers (one retry); the restore command itself waits far longer, as
// the instrument takes its time over it. Register map 2 sends a start command before the restore
// command, map 3 sends the restore command first.
struct FactoryResetLineCase
{
    // A rule in the fault plan's syntax. With fn=16 it applies to Modbus function 16, Write
    // Multiple Registers, so reads are still answered. A rule without times= lasts until the plan
    // is cleared.
    const char* fault;
    uint16_t registerMap;
    bool restored;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// the struct. Without it a failing row would be printed as raw bytes.
void PrintTo(const FactoryResetLineCase& c, std::ostream* out)
{
    *out << c.fault << " on register map " << c.registerMap;
}

class ProbeSetupFactoryResetLineTest : public ProbeSetupTest,
                                       public ::testing::WithParamInterface<FactoryResetLineCase>
{
};

// The outcome follows from the 500 ms a write may take: an answer after 250 ms is in time, one
// after 800 ms is not. On map 3 the restore command is the first write, so a single delay of 800
// ms falls on it and is waited out. Without times=1 the command after it is late too, and the
// reset is reported as failed.
TEST_P(ProbeSetupFactoryResetLineTest, AFactoryResetSucceedsWithinItsTimeOutsOrSaysSoWithTheCode)
{
    velsim::InstrumentDescription desc = Instrument();
    desc.device.registerMap = GetParam().registerMap;
    ServeOnPtyWith(desc);
    // Added once the panel stands, so the connect and the first reading go through without the
    // fault.
    AddFault(GetParam().fault);
    Click(Panel::kFactoryResetButton);
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], Text(141));
    const std::vector<uint16_t> commands = DeviceCommands();
    const auto restores = std::count(commands.begin(), commands.end(), 0xD00C);
    if (GetParam().restored) {
        EXPECT_EQ(texts.size(), 2u) << texts.back();
        EXPECT_EQ(texts.back(), kRestoredAtFactorySettings);
        EXPECT_EQ(restores, 1);
    } else {
        ASSERT_EQ(texts.size(), 2u);
        // Where the restore command went out, a line says where the instrument was found answering.
        const std::regex failure(Text(597) + "(\n[^\n]+)?\nOriginal Error: \\[8[0-9A-F]{7}\\] .+");
        // The whole box has to match: the failure text, at most one further line, and a last line
        // with an eight-digit code that starts with 8. The dot does not match a line break in this
        // regex syntax, so nothing may follow the code's own line.
        EXPECT_TRUE(std::regex_match(texts[1], failure)) << texts[1];
        EXPECT_EQ(boxes->Requests()[1].style & kMessageBoxIconMask, kMessageBoxIconError);
        // The restore command goes out once at most: the instrument must not get it twice.
        EXPECT_LE(restores, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, ProbeSetupFactoryResetLineTest,
                         ::testing::Values(FactoryResetLineCase{"silence,fn=16", 2, false},
                                           FactoryResetLineCase{"drop:4,fn=16", 2, false},
                                           // Every write answered late, yet within its time-out.
                                           FactoryResetLineCase{"delay:250,fn=16", 2, true},
                                           // The restore command answers after a write would have given up.
                                           FactoryResetLineCase{"delay:800,fn=16,times=1", 3, true},
                                           // The command after the restore answers past its time-out.
                                           FactoryResetLineCase{"delay:800,fn=16", 3, false}));

TEST_F(ProbeSetupTest, RemoteConnectionsRefuseFactoryResetAndFirmwareUpdate)
{
    // The image is needed for the second refusal: with no fitting image in the folder,
    // UpdateDeviceFirmware returns without a box. It is written before serving, which makes the
    // panel.
    WriteImage("p5-220.bin", 1, 220);
    ServeOnTcp(Instrument());
    Click(Panel::kFactoryResetButton);
    panel->UpdateDeviceFirmware();
    // Two boxes and no more: on a TCP connection the refusal comes before the question 141, so the
    // user is not asked about something that will not happen.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text(1349), Text(1350)}));
}

TEST_F(ProbeSetupTest, HomePollingRefusesClearStatusFactoryResetAndModbusSetup)
{
    ServeOnTcp(Instrument());
    FakeHomePollClock clock{1709294400};
    CDlgMainHome home(facade, Settings(), nullptr, &clock);
    ASSERT_EQ(home.StartPolling(), 0u);
    // The running state is static and the panel is given neither the home page nor its clock. The
    // check makes sure that polling is on before the clicks, since otherwise they would carry out
    // the commands.
    ASSERT_TRUE(CDlgMainHome::IsPollingRunning());
    Click(Panel::kClearStatusButton);
    Click(Panel::kFactoryResetButton);
    Click(Panel::kModbusSetupButton);
    home.StopPolling();
    // The messages come in the order of the clicks: clear status, factory reset, Modbus setup. The
    // reset shows its refusal and not its question.
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text(882), Text(761), Text(881)}));
}

// Firmware group ------------------------------------------------------------------------------------------

class ProbeSetupFirmwareTest : public ProbeSetupTest
{
protected:
    // The versions run against the order of the file names, so a list in folder order would be
    // noticed. The image of type 2 has the highest version, 300, and must still be left out for an
    // instrument of type 1. All files are written before the panel is made, so it finds them.
    void ServeWithImages(uint16_t firmware)
    {
        WriteImage("a-150.bin", 1, 150);
        WriteImage("b-210.bin", 1, 210);
        WriteImage("c-205.bin", 1, 205);
        WriteImage("other-type.bin", 2, 300);
        velsim::InstrumentDescription desc = Instrument();
        desc.device.firmware = firmware;
        ServeOnPtyWith(desc);
    }
    QStringList Entries()
    {
        QStringList entries;
        auto* list = Control<QComboBox>(Panel::kFirmwareList);
        for (int i = 0; i < list->count(); ++i) {
            entries << list->itemText(i);
        }
        return entries;
    }
    // Reads one pixel at the right edge near the top, where the label's background shows and not
    // its text.
    bool VersionLabelRed()
    {
        const QImage image = Control(Panel::kFirmwareVersionValue)->grab().toImage();
        return image.pixelColor(image.width() - 1, 1) == QColor(255, 0, 0);
    }
};

TEST_F(ProbeSetupFirmwareTest, TheListHoldsTheFittingImagesHighestFirstAndMarksAnOlderInstrument)
{
    ServeWithImages(205);
    // The version number is shown in hundredths: 210 becomes v2.10 and 150 becomes v1.50. The
    // highest comes first and is preselected. The label is red because the instrument's 205 is
    // below the 210 on offer.
    EXPECT_EQ(Entries(), (QStringList{"Pellix P5 v2.10", "Pellix P5 v2.05", "Pellix P5 v1.50"}));
    EXPECT_EQ(Control<QComboBox>(Panel::kFirmwareList)->currentText(), QStringLiteral("Pellix P5 v2.10"));
    EXPECT_TRUE(Control(Panel::kUpdateDeviceButton)->isEnabled());
    EXPECT_TRUE(VersionLabelRed());
}

TEST_F(ProbeSetupFirmwareTest, SameAndOlderImagesAskFirstAndNoAnswerUploadsNothing)
{
    // The instrument already runs the highest version offered, so the label is not red. The
    // preselected v2.10 is then the same version and asks with message 134, while index 1, v2.05,
    // is older and asks with message 133.
    ServeWithImages(210);
    EXPECT_FALSE(VersionLabelRed());
    boxes->SetAnswer(kMessageBoxIdNo);
    panel->UpdateDeviceFirmware();
    Control<QComboBox>(Panel::kFirmwareList)->setCurrentIndex(1);
    panel->UpdateDeviceFirmware();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Text(134), Text(133)}));
    // Taken from the instrument, which counts no update: answering "No" stopped both attempts
    // before anything was loaded.
    EXPECT_EQ(host.With([](velsim::Instrument& i) { return i.FirmwareUpdates(); }), 0u);
}

TEST_F(ProbeSetupTest, WithoutAFittingImageTheListSaysSoAndUpdateIsOff)
{
    WriteImage("other-type.bin", 2, 300);
    ServeOnPtyWith(Instrument());
    auto* list = Control<QComboBox>(Panel::kFirmwareList);
    // The list is not empty without a fitting image: its single entry is a notice, not a file.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentText(), QStringLiteral("<No Firmware Found>"));
    EXPECT_FALSE(Control(Panel::kUpdateDeviceButton)->isEnabled());
    // Called directly, past the disabled button, because the method has to hold back by itself
    // when the selected entry is no image.
    panel->UpdateDeviceFirmware();
    EXPECT_TRUE(boxes->Requests().empty());
}

TEST_F(ProbeSetupTest, AnUploadShowsItsBytesIgnoresEnterAndEscapeAndReconnects)
{
    // Forty records in place of the usual four make the transfer long enough to be watched. The
    // returned text is kept to compare with what the instrument received.
    const std::string image = WriteImage("p5-220.bin", 1, 220, 40);
    ServeOnPtyWith(Instrument());
    // The upload goes through function 101. Holding back each of its answers by 300 ms gives the
    // timer, which fires every 5 ms, ample time to see the counts in between.
    AddFault("delay:300,fn=101");
    QStringList shown;
    bool stayedOpen = false;
    QTimer watch;
    // UpdateDeviceFirmware returns only when the upload is over. The timer therefore runs inside
    // the dialog's own event loop, the one place from which the dialog can be looked at while it
    // is open.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CDlgFirmwareUploadProgressDisplay*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        const QString text =
            FindControl<QLabel>(dialog, CDlgFirmwareUploadProgressDisplay::kByteCountText)->text();
        // A count that stays the same over several ticks is recorded once, so the list holds the
        // changes and not the ticks.
        if (!text.isEmpty() && (shown.isEmpty() || shown.back() != text)) {
            shown << text;
        }
        // The keys are sent at the first count shown, while the upload is under way. Enter and
        // Escape would close an ordinary QDialog, and here the dialog must still be visible after
        // both.
        if (shown.size() == 1 && !stayedOpen) {
            QTest::keyClick(dialog, Qt::Key_Return);
            QTest::keyClick(dialog, Qt::Key_Escape);
            stayedOpen = dialog->isVisible();
        }
    });
    watch.start(5);
    panel->UpdateDeviceFirmware();
    watch.stop();
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(shown.isEmpty());
    const QRegularExpression bytes(QStringLiteral("^\\d+ of %1 bytes$").arg(image.size()));
    // Before the transfer has begun the status reads 0 of 0.
    int withTotal = 0;
    for (const QString& text : shown) {
        if (text != QStringLiteral("0 of 0 bytes")) {
            EXPECT_TRUE(bytes.match(text).hasMatch()) << text.toStdString();
            ++withTotal;
        }
    }
    // Without this check the loop would also pass if no text but "0 of 0 bytes" had ever been
    // shown.
    EXPECT_GT(withTotal, 0);
    // The instrument must hold the file byte for byte, which also shows that the keys pressed
    // meanwhile did not cut the transfer short.
    EXPECT_EQ(host.With([](velsim::Instrument& i) {
        return std::string(i.FirmwareImage().begin(), i.FirmwareImage().end());
    }),
              image);
    EXPECT_EQ(reconnecting.connects, 1);
    // The connect command showed Home: the program goes back to Device Setup.
    EXPECT_EQ(reconnecting.switches, std::vector<int>{kDeviceSetupPanelIndex});
    EXPECT_TRUE(facade.IsDeviceReady());
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_EQ(BoxTexts().back(), Text(135));
}

const std::string kProbeSetupLeftInBootCode =
    "The instrument is left in its boot code. Connect again: the recovery offered "
    "at the connect loads the firmware and finishes the update.";

TEST_F(ProbeSetupTest, AnUploadThatGetsNoAnswerEndsWithUpdateFailed)
{
    // Writes the short time-outs before the connection is made and sets the flag by which TearDown
    // puts the defaults back. Without it an unanswered block would hold the test for up to 90 s.
    ShortenUploadTimeOuts();
    WriteImage("p5-220.bin", 1, 220);
    ServeOnPtyWith(Instrument());
    // Only the upload's function is silenced. The step before it is answered, so the instrument
    // has already left its firmware when the first block fails, and the box has to say so.
    AddFault("silence,fn=101");
    panel->UpdateDeviceFirmware();
    // After a failed upload the program must not connect again by itself: the instrument is in its
    // boot code and waits for the recovery named in the box.
    EXPECT_EQ(reconnecting.connects, 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts().back(), Text(136) + "\n" + kProbeSetupLeftInBootCode +
                                     "\nOriginal Error: [81000006] SerialComm - read timeout");
    // The flag outlives the dialog, so it has to be cleared on the failure path too, or the
    // program would go on believing that an upload is running.
    EXPECT_FALSE(FirmwareUploadRunning);
}

TEST_F(ProbeSetupTest, FirmwareTheInstrumentRefusesSaysOnceItIsLeftInItsBootCodeAndShowsNoStaleState)
{
    ShortenUploadTimeOuts();
    WriteImage("p5-220.bin", 1, 220);
    ServeOnPtyWith(Instrument());
    AddFault("exception:138,fn=101");
    panel->UpdateDeviceFirmware();
    EXPECT_EQ(reconnecting.connects, 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    // The text is compared up to the opening bracket of the code. The sentence about the boot code
    // therefore comes once, directly after the failure text, and the code itself is left open.
    EXPECT_EQ(BoxTexts()[0].rfind(Text(136) + "\n" + kProbeSetupLeftInBootCode + "\nOriginal Error: [", 0),
              0u)
        << BoxTexts()[0];
    // Asked of the instrument itself, so the sentence in the box is checked against the state it
    // describes.
    EXPECT_TRUE(host.With([](velsim::Instrument& i) { return i.InBootCode(); }));
    // No heartbeat of an application that no longer runs: the program has let the instrument go.
    EXPECT_FALSE(facade.IsConnected());
}

// An update the instrument refuses before it leaves its firmware names the version it still runs as
// Device Setup shows it, "2.10", in every language.
TEST_F(ProbeSetupTest, TheFailedUpdatesBoxWritesTheVersionTheInstrumentRunsAsDeviceSetupDoes)
{
    ShortenUploadTimeOuts();
    WriteImage("p5-220.bin", 1, 220);
    velsim::InstrumentDescription desc = Instrument();
    desc.device.firmware = 210;
    ServeOnPtyWith(desc);
    EXPECT_EQ(Control<QLabel>(Panel::kFirmwareVersionValue)->text(), QStringLiteral("2.10"));
    // The sentence differs with the language, but the version has a point in all four, including
    // languages that usually write a decimal comma. It is a version as the panel shows it and not
    // a number to be formatted.
    const std::pair<int, const char*> cases[] = {
        {0, "The instrument runs firmware 2.10."},
        {2, "L'instrument exécute le micrologiciel 2.10."},
        {5, "Das Gerät führt die Firmware 2.10 aus."},
        {14, "В приборе работает микропрограмма 2.10."},
    };
    for (const auto& [index, runs] : cases) {
        const TestLanguage& language = TestLanguageOf(index);
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        // A new recorder for each language, so the count of one box below applies to this pass
        // alone.
        boxes.emplace(kMessageBoxIdOk);
        // The write that would switch the instrument to its boot code is refused.
        AddFault("exception:4,fn=16");
        panel->UpdateDeviceFirmware();
        // Rules add up in the plan, so this pass's rule is removed before the next adds its own.
        // As the switch to the boot code is refused each time, the instrument keeps running 2.10
        // and one connection serves all four passes.
        host.Faults().Clear();
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(BoxTexts()[0].rfind(Text(136), 0), 0u) << BoxTexts()[0];
        EXPECT_NE(BoxTexts()[0].find(runs), std::string::npos) << BoxTexts()[0];
    }
}

TEST_F(ProbeSetupTest, AFailedUploadIsReportedOnceWithItsCode)
{
    ShortenUploadTimeOuts();
    WriteImage("p5-220.bin", 1, 220);
    ServeOnPtyWith(Instrument());
    // Exception 4 on the upload's function leaves the same state as silence does, but with an
    // answer: the box has the same beginning and gives a code of its own.
    AddFault("exception:4,fn=101");
    panel->UpdateDeviceFirmware();
    EXPECT_EQ(reconnecting.connects, 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind(Text(136) + "\n" + kProbeSetupLeftInBootCode + "\nOriginal Error: [", 0),
              0u)
        << BoxTexts()[0];
    EXPECT_EQ(boxes->Requests()[0].style & kMessageBoxIconMask, kMessageBoxIconError);
    // Going back to Device Setup belongs to the reconnect after a successful upload. There was no
    // reconnect, so the program stays on the panel it shows.
    EXPECT_TRUE(reconnecting.switches.empty());
}

TEST_F(ProbeSetupTest, FilesOfTheFirmwareFolderThatAreNotOfferedAreListedWithTheReason)
{
    // An image for another instrument type does not appear in the expected list at all, not even
    // with a reason. The reasons are for files that could be taken for this instrument's.
    WriteImage("other-type.bin", 2, 300);
    WriteImage("p5-v230.hex", 1, 230);
    WriteImage("newer-board.bin", 1, 240);
    {
        // Opening newer-board.bin again truncates the image that WriteImage has just stored and
        // replaces it with one for hardware 9, 9 in place of 1, 3. The earlier calls have also
        // created the folder, which these streams would not do.
        const std::filesystem::path folder = Settings().GetFirmwareFolder().ToUtf8();
        std::ofstream(folder / "newer-board.bin", std::ios::binary)
            << firmware_text::Image(firmware_text::DataRecords(4), 1, 240, 9, 9);
        std::ofstream(folder / "p5-v250.bin", std::ios::binary) << "not an image";
    }
    ServeOnPtyWith(Instrument());
    auto* list = Control<QComboBox>(Panel::kFirmwareList);
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) {
        entries << list->itemText(i);
    }
    EXPECT_EQ(entries, (QStringList{"<No Firmware Found>", "newer-board.bin: not for this hardware version",
                                    "p5-v230.hex: not a firmware image (*.bin)",
                                    "p5-v250.bin: damaged or not a firmware image"}));
    // The notice stays selected, so no rejected file is preselected.
    EXPECT_EQ(list->currentIndex(), 0);
    const auto* model = qobject_cast<QStandardItemModel*>(list->model());
    ASSERT_NE(model, nullptr);
    // Starts at 1 because row 0 is the notice. The rows with a reason are there to be read and
    // must not be selectable, or Update would have a file to work on.
    for (int i = 1; i < list->count(); ++i) {
        EXPECT_FALSE(model->item(i)->isEnabled()) << i;
    }
    EXPECT_FALSE(Control(Panel::kUpdateDeviceButton)->isEnabled());
}

} // namespace

namespace probe_setup_panel_test {

// Each dialog the panel opens belongs to the panel's window, which Qt centres it on (a dialog of no
// window opens in the middle of the screen, away from the program).
TEST_F(ProbeSetupTest, TheDialogsOfThePanelOpenOnThePanelsWindow)
{
    ServeOnPtyWith(Instrument());
    struct Opener
    {
        const char* name;
        // The five openers share one signature, so a pointer to member lets a single loop run them
        // all.
        void (Panel::*open)();
    };
    for (const Opener& o :
         {Opener{"Communication", &Panel::OpenModbusSetup}, Opener{"Alarm", &Panel::OpenAlarmSetup},
          Opener{"Analog", &Panel::OpenAnalogSetup}, Opener{"Sdi12", &Panel::OpenSdi12Setup},
          Opener{"Diagnostics", &Panel::OpenDiagnosticsForDevice}}) {
        SCOPED_TRACE(o.name);
        QWidget* owner = nullptr;
        // Each opener blocks in its modal dialog until that is closed. The driver therefore has to
        // stand before the call: it notes the window that owns the dialog and rejects it, which
        // lets the opener return.
        ModalDialogDriver<QDialog> driver([&](QDialog& dialog) {
            owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
            dialog.reject();
        });
        (panel.get()->*o.open)();
        // Shows that a dialog did open. The panel was made without a parent, so it is its own
        // window and the owner expected below.
        EXPECT_TRUE(driver.Acted());
        EXPECT_EQ(owner, panel->window());
    }
}

} // namespace probe_setup_panel_test

namespace probe_setup_clock {

TEST_F(ProbeSetupTest, SetClockAfterAReconnectWaitsForTheNewConnectionsClock)
{
    ServeOnTcp(Instrument());
    // The same panel and button are kept across the reconnect. The ASSERT below makes sure that
    // the button was on before, so that finding it off later means something.
    auto* setClock = Control(Panel::kSetClockButton);
    ASSERT_TRUE(setClock->isEnabled());
    // Connected again (the panel lives on): until this connection's heartbeat has shown the clock, the
    // pickers hold the last connection's.
    facade.Disconnect();
    ASSERT_EQ(facade.Connect(Settings().GetDefaultConnection()), 0u);
    ASSERT_EQ(panel->RefreshDeviceSetupPage(), 1);
    // Reading the page for the new connection has to take the button back. Left on, it would let
    // the previous connection's time be written to the instrument.
    EXPECT_FALSE(setClock->isEnabled());
    ASSERT_TRUE(WaitForHeartbeats(1));
    panel->RefreshDeviceStatus();
    EXPECT_TRUE(setClock->isEnabled());
    SYSTEMTIME clock{};
    ASSERT_TRUE(facade.GetDeviceTime(clock));
    EXPECT_EQ(Control<CDateTimeCtrlEx>(Panel::kDatePicker)->date().year(), clock.wYear);
}

// Set Clock with a fault from its first transaction on: one box that says the clock was set where the
// read-back shows the new time, else one with the code that says what the instrument's clock now reads
// (as read back from it), that it refused the time and keeps its own (as the instrument gave its
// refusal), or that this is unknown, which it says only where the line is silent as the box shows.
// On the serial line in memory, the heartbeat stopped: the table counts the transactions of Set Clock
// alone.
class SetClockFaultTest : public WithShortLineTimeOuts<ProbeSetupTest>
{
protected:
    // Set in the constructor because SetUp calls ServeWith, which reads the flag to choose between
    // the line in memory and the pseudo-terminal.
    SetClockFaultTest() { onMemoryLine = true; }
    void SetUp() override
    {
        WithShortLineTimeOuts<ProbeSetupTest>::SetUp();
        ASSERT_NO_FATAL_FAILURE(ServeWith(Instrument()));
    }
    // The instrument's clock as the panel shows a time, give or take the seconds the row took.
    std::vector<std::string> InstrumentClockTexts()
    {
        // The box was composed a little before this reading, so the two seconds before it are
        // accepted as well. If the instrument now reads 12:00:02, the texts are those of 12:00:02,
        // 12:00:01 and 12:00:00.
        const velsim::DeviceTime now = host.With([](velsim::Instrument& i) { return i.DeviceNow(); });
        std::vector<std::string> texts;
        for (uint32_t back = 0; back < 3; ++back) {
            const SYSTEMTIME utc = CDeviceTime(now.seconds - back, 0).ToSystemTime();
            texts.push_back(FormatDateTimeText(COleDateTime(UtcToDisplayTime(utc)), false, false).ToUtf8());
        }
        return texts;
    }
};

TEST_F(SetClockFaultTest, EveryBoxSaysWhatTheClockNowReadsOrThatItIsUnknown)
{
    auto* date = Control<CDateTimeCtrlEx>(Panel::kDatePicker);
    auto* time = Control<CDateTimeCtrlEx>(Panel::kTimePicker);
    const std::string unknown =
        "The instrument's clock could not be read back: whether it took the new time is unknown.";
    // One counter for each kind of box that the loop tells apart by its text. They must all end
    // above zero, or a branch might never have been reached and its checks would prove nothing.
    int readBack = 0;
    int year = 2001;
    const std::string set = "The instrument's clock has been set: it now reads ";
    int told = 0;
    const std::string refused = "The instrument refused the new time: its clock keeps the time it had.";
    int toldRefused = 0;
    // The faults differ in how long they last. With times= the line recovers and the read-back can
    // succeed, without it the read-back fails as well, and with fn=16 the write alone is hit.
    // Fourteen rows set the years 2002 to 2015.
    for (const char* fault : {"silence", "silence,times=2", "delay:200", "delay:200,times=2", "drop:3",
                              "drop:3,times=2", "badcrc", "badcrc,times=2", "busy", "exception:4",
                              "exception:4,times=1", "exception:4,fn=16", "busy,fn=16", "badcrc,fn=16"}) {
        SCOPED_TRACE(fault);
        // Each row sets another year: what the clock holds afterwards tells whether it took the write.
        date->setDate(QDate(++year, 6, 1));
        time->setTime(QTime(12, 0, 0));
        AddFault(fault);
        // The recorder keeps the boxes of earlier rows, so this row's boxes are those from this
        // index on.
        const std::size_t before = boxes->Requests().size();
        std::optional<LineAtBoxes<RecordingMessageSink>> line;
        // Set up before the click, because the silence of the line has to be judged at the moment
        // the box shows. It is taken down before the faults are cleared, after which the line
        // would answer again.
        line.emplace(*boxes, MemoryLineSilent(ShortLineTimeOuts::kTimeOutMs));
        Click(Panel::kSetClockButton);
        const bool silentAtBox = line->SilentAtOnlyBox();
        line.reset();
        host.Faults().Clear();
        const std::vector<std::string> all = BoxTexts();
        const std::vector<std::string> shown(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        // A delayed transaction may still be on its way. It is let through first, so that the year
        // read next is final.
        memoryLine->Settle();
        // Read from the instrument itself and not over the line, so the verdict on each box does
        // not depend on the code under test.
        const velsim::DeviceTime held = host.With([](velsim::Instrument& i) { return i.DeviceNow(); });
        const int heldYear = CDeviceTime(held.seconds, 0).ToSystemTime().wYear;
        // No box claims plain success, so the instrument must hold this row's year.
        if (shown.empty()) {
            EXPECT_EQ(heldYear, year);
            continue;
        }
        ASSERT_EQ(shown.size(), 1u) << shown.back();
        const std::vector<std::string> clock = InstrumentClockTexts();
        const auto namesTheClock = [&](const std::string& form) {
            return std::any_of(clock.begin(), clock.end(), [&](const std::string& text) {
                return shown[0].find(form + text + ".") != std::string::npos;
            });
        };
        // The write's answer was lost or spoiled, but the read-back shows the new time: the box
        // reports success and names the clock, and both have to be true of the instrument.
        if (shown[0].rfind(set, 0) == 0) {
            ++told;
            EXPECT_EQ(heldYear, year) << shown[0];
            EXPECT_TRUE(namesTheClock(set)) << shown[0] << "\n--- the instrument: " << clock[0];
            continue;
        }
        EXPECT_EQ(shown[0].rfind(Text(571) + "\nError: ", 0), 0u) << shown[0];
        if (shown[0].find(unknown) != std::string::npos) {
            // "Unknown" is allowed only while nothing can be learned. If the line was answering as
            // the box appeared, the program could have read the clock and should have named it.
            EXPECT_TRUE(silentAtBox) << "unknown, but the line answered: " << shown[0];
            continue;
        }
        if (shown[0].find(refused) != std::string::npos) {
            ++toldRefused;
            EXPECT_FALSE(silentAtBox) << "a refusal, but the line was silent: " << shown[0];
            EXPECT_NE(shown[0].find("Modbus Exception"), std::string::npos) << shown[0];
            // The instrument still holds a year from before this row. As no two rows share a year,
            // a write that was taken after all would show here.
            EXPECT_NE(heldYear, year) << "the instrument took the time it refused";
            continue;
        }
        // What is left is a failure with a successful read-back: the box has to name the time the
        // instrument kept, and that time must not be the one just set.
        ++readBack;
        EXPECT_NE(heldYear, year) << "the box says the clock could not be set while it was: " << shown[0];
        EXPECT_TRUE(namesTheClock("The instrument's clock now reads "))
            << shown[0] << "\n--- the instrument: " << clock[0];
    }
    EXPECT_GT(readBack, 0);
    EXPECT_GT(told, 0);
    EXPECT_GT(toldRefused, 0);
}

// A German program says a garbled answer in German, in the code line too.
TEST_F(SetClockFaultTest, AFailureInGermanIsToldInGerman)
{
    // The language is switched before the click, since the box's text is put together during it.
    const ScopedLanguage german(kTestLanguages[2]);
    Control<CDateTimeCtrlEx>(Panel::kDatePicker)->setDate(QDate(2030, 6, 1));
    AddFault("badcrc");
    Click(Panel::kSetClockButton);
    host.Faults().Clear();
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    // The code line is part of the comparison: "Fehler:" and the German reason for the code. The
    // two searches after it catch English words left anywhere else in the box.
    EXPECT_EQ(texts[0].rfind(Text(571) + "\nFehler: 81010134\nungültige CRC der Antwort.\n\n", 0), 0u)
        << texts[0];
    EXPECT_EQ(texts[0].find("invalid"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[0].find("Error"), std::string::npos) << texts[0];
}

// The pickers show the clock only once a heartbeat of this connection has read it: before, on a panel
// made before any reading and after the page is read again for a new connection, they are empty.
TEST_F(ProbeSetupTest, TheClockPickersAreEmptyUntilAHeartbeatOfThisConnectionHasReadTheClock)
{
    ServeOnTcp(Instrument());
    Panel fresh(facade, Settings());
    // Trimmed, so a picker that shows nothing but a blank counts as empty.
    auto shown = [&](int id) { return FindControl<CDateTimeCtrlEx>(&fresh, id)->text().trimmed(); };
    EXPECT_EQ(shown(Panel::kDatePicker), QString());
    EXPECT_EQ(shown(Panel::kTimePicker), QString());
    ASSERT_EQ(fresh.RefreshDeviceSetupPage(), 1);
    EXPECT_EQ(shown(Panel::kDatePicker), QString());
    EXPECT_EQ(shown(Panel::kTimePicker), QString());
    fresh.RefreshDeviceStatus();
    SYSTEMTIME clock{};
    ASSERT_TRUE(facade.GetDeviceTime(clock));
    EXPECT_TRUE(shown(Panel::kDatePicker).contains(QString::number(clock.wYear)))
        << shown(Panel::kDatePicker).toStdString();
    EXPECT_FALSE(shown(Panel::kTimePicker).isEmpty());

    facade.Disconnect();
    ASSERT_EQ(facade.Connect(Settings().GetDefaultConnection()), 0u);
    // Reading the page for the new connection empties the pickers again, although this panel
    // showed a clock just before.
    ASSERT_EQ(fresh.RefreshDeviceSetupPage(), 1);
    EXPECT_EQ(shown(Panel::kDatePicker), QString());
    EXPECT_EQ(shown(Panel::kTimePicker), QString());
    // The wait is needed because RefreshDeviceStatus shows the last reading: the new connection
    // must have made one before the pickers can fill.
    ASSERT_TRUE(WaitForHeartbeats(1));
    fresh.RefreshDeviceStatus();
    EXPECT_TRUE(shown(Panel::kDatePicker).contains(QString::number(clock.wYear)));
}

} // namespace probe_setup_clock

namespace probe_setup_device_name {

// Set Name with a fault from its write on (a lasting fault reaches the read-back after it): no box
// when the instrument holds the new name; otherwise one box with the code that says the name it holds
// (as the test instrument's registers hold it), that it refused the name and keeps its own, or that this
// is unknown, which it says only where the line is silent as the box shows.
class DeviceNameFaultTest : public WithShortLineTimeOuts<ProbeSetupTest>
{
protected:
    // Where the test instrument keeps its name, 32 characters long, the same length that the
    // panel's edit field allows.
    static constexpr uint16_t kDeviceNameRegister = 49019;

    // This table runs on the pseudo-terminal in real time, with the short line time-outs from the
    // base class, and not on the line in memory.
    void SetUp() override
    {
        WithShortLineTimeOuts<ProbeSetupTest>::SetUp();
        ServeOnPtyWith(Instrument());
        // The table counts the transactions of Set Name alone.
        facade.EnableHeartbeatPolling(false);
    }
    // Reads the name straight from the instrument's registers. It makes no transaction, so it can
    // be used while faults are in force without using one up.
    std::string HeldName()
    {
        return host.With([](velsim::Instrument& i) {
            return QString::fromStdU16String(i.Bank().GetText(kDeviceNameRegister, 32)).toStdString();
        });
    }
};

TEST_F(DeviceNameFaultTest, EveryBoxAndTheFieldSayTheNameTheInstrumentHoldsOrThatItIsUnknown)
{
    auto* edit = Control<QLineEdit>(Panel::kNameEdit);
    ASSERT_TRUE(edit->isEnabled());
    const std::string unknown =
        "The instrument's name could not be read back: whether it took the new name is unknown.";
    const std::string refused = "The instrument refused the new name: it keeps its former name.";
    int toldRefused = 0;
    int readBack = 0;
    int row = 0;
    for (const char* fault : {"silence", "silence,times=2", "delay:200,times=2", "drop:3,times=2", "badcrc",
                              "badcrc,times=2", "busy", "exception:4", "exception:4,times=2"}) {
        SCOPED_TRACE(fault);
        // Each row writes another name: what the instrument holds afterwards tells whether it took it.
        const std::string name = "Probe " + std::to_string(++row);
        edit->setText(QString::fromStdString(name));
        // The name held before this row. A row that is refused must leave exactly this one behind.
        const std::string before = HeldName();
        AddFault(fault);
        const std::size_t boxesBefore = boxes->Requests().size();
        std::optional<LineAtBoxes<RecordingMessageSink>> line;
        // There is no line in memory here, so the silence at the box is judged from the fault plan
        // and the line's time-out.
        line.emplace(*boxes, host.Faults(), ShortLineTimeOuts::kTimeOutMs);
        Click(Panel::kSetNameButton);
        const bool silentAtBox = line->SilentAtOnlyBox();
        line.reset();
        host.Faults().Clear();
        const std::vector<std::string> all = BoxTexts();
        const std::vector<std::string> shown(all.begin() + static_cast<std::ptrdiff_t>(boxesBefore),
                                             all.end());
        // Delayed answers come in real time here. Waiting twice the time-out lets them pass before
        // the name is read and the next row starts.
        if (std::string(fault).rfind("delay", 0) == 0) {
            QTest::qWait(static_cast<int>(2 * ShortLineTimeOuts::kTimeOutMs));
        }
        const std::string held = HeldName();
        if (shown.empty()) {
            EXPECT_EQ(held, name) << "no box, but the instrument holds " << held;
            continue;
        }
        ASSERT_EQ(shown.size(), 1u) << shown.back();
        EXPECT_EQ(shown[0].rfind(Text(562) + "\nError: ", 0), 0u) << shown[0];
        if (shown[0].find(unknown) != std::string::npos) {
            EXPECT_TRUE(silentAtBox) << "unknown, but the line answered: " << shown[0];
            continue;
        }
        if (shown[0].find(refused) != std::string::npos) {
            ++toldRefused;
            EXPECT_FALSE(silentAtBox) << "a refusal, but the line was silent: " << shown[0];
            EXPECT_NE(shown[0].find("Modbus Exception"), std::string::npos) << shown[0];
            // A refusal has three sides: the instrument keeps its former name, the box gives the
            // Modbus exception, and the edit field goes back from the refused name to the one
            // held.
            EXPECT_EQ(held, before) << "the instrument took the name it refused";
            EXPECT_EQ(edit->text().toStdString(), held) << "the field keeps the refused name";
            continue;
        }
        ++readBack;
        EXPECT_NE(held, name) << "the box says the name failed while the instrument took it";
        // The box has to quote the name that the registers hold, and the field must show the same
        // one, so the user does not see two different names.
        EXPECT_NE(shown[0].find("The instrument's name is now \"" + held + "\"."), std::string::npos)
            << shown[0] << "\n--- the instrument: " << held << " (before: " << before << ")";
        EXPECT_EQ(edit->text().toStdString(), held) << "the field shows another name than the instrument's";
    }
    // Makes sure that the table produced both a box with a name read back and a refusal, as the
    // checks for them sit in branches that a changed program might no longer enter.
    EXPECT_GT(readBack, 0);
    EXPECT_GT(toldRefused, 0);
}

} // namespace probe_setup_device_name

namespace probe_setup_factory_reset {

// Factory Reset with a fault from the n-th transaction of its sequence on register maps 2 and 3 (the
// commands, then the reads of the cache, the sensors and the page after them): the instrument, first at
// address 7, answers at address 1 once it has restored. After the question comes exactly one box: that
// it restored (as the instrument then answers at address 1, where the program and the stored connection
// talk), or why not: it still answers at its former settings, the restore never went out, or that which
// it did is unknown, which it says only where the line is silent as the box shows. An instrument that
// refuses requests answers: its refusal is told as it gave it.
class FactoryResetFaultTest : public WithShortLineTimeOuts<ProbeSetupTest>
{
protected:
    void SetUp() override
    {
        WithShortLineTimeOuts<ProbeSetupTest>::SetUp();
        // The restore command waits far longer than other writes. It is cut to 300 ms so that a
        // silent row ends soon.
        SetModbusCommDword(u"Factory Restore TO", 300);
    }
    void TearDown() override
    {
        WithShortLineTimeOuts<ProbeSetupTest>::TearDown();
        SetModbusCommDword(u"Factory Restore TO", 90000);
        // The value is read once after being put back, because the communication settings keep the
        // last value read for the whole process. Without this, later tests would still work with
        // 300 ms.
        GetFactoryRestoreTO();
    }
    velsim::InstrumentDescription AtAddress7(uint16_t registerMap)
    {
        velsim::InstrumentDescription desc = Instrument();
        desc.device.registerMap = registerMap;
        desc.device.address = 7;
        desc.device.serialSettings = 0x0014;
        return desc;
    }
    // The instrument at address 7 again and the program connected to it there, the heartbeat off.
    void ConnectAtAddress7(uint16_t registerMap)
    {
        // The panel refers to the facade, so it goes first, then the connection. The instrument is
        // installed anew because the row before may have left it at address 1, and the stored
        // connection is put back to address 7 for the same reason.
        panel.reset();
        facade.Disconnect();
        std::string error;
        ASSERT_TRUE(host.Install(AtAddress7(registerMap), error)) << error;
        CConnectionParams stored = StoreDefaultOnPty();
        stored.deviceAddress = 7;
        stored.baudIndex = 2;
        ASSERT_TRUE(Settings().SetDefaultConnection(stored));
        ConnectAndMakePanel();
        facade.EnableHeartbeatPolling(false);
    }
    struct Row
    {
        // Counted from the first transaction of the reset: 0 is the start command on map 2 and the
        // restore command on map 3.
        uint64_t transaction;
        // One or more faults of the plan's syntax, separated by ";".
        std::string faults;
    };
};

// The table on each register map, side by side.
class FactoryResetFaultTable : public FactoryResetFaultTest, public testing::WithParamInterface<uint16_t>
{
};

TEST_P(FactoryResetFaultTable, OneBoxSaysThatItRestoredOrWhereTheInstrumentAnswersOrThatItIsUnknown)
{
    const std::string notRestored =
        "The instrument still answers at its former settings: it has not restored its factory defaults.";
    const std::string unknown = "whether it restored its factory defaults is unknown";
    const std::string followUp = "Reading the instrument after the reset failed";
    int restored = 0;
    int found = 0;
    int toldFollowUp = 0;
    {
        const uint16_t map = GetParam();
        ASSERT_NO_FATAL_FAILURE(ServeOnMemoryLine(AtAddress7(map)));
        // The transactions that decide: the start command (map 2 only), the restore command and the
        // idle command after it; then the reads after them.
        const uint64_t deciding = map == 2 ? 3 : 2;
        // The rows cross each fault with each deciding transaction, so a fault is tried before, at
        // and after the restore command. Rows for the follow-up reads are added after that, as
        // those can fail once the instrument has already restored.
        std::vector<Row> rows;
        std::vector<std::string> faults = {"silence",           "silence,times=1", "silence,times=4",
                                           "delay:200,times=1", "badcrc,times=1",  "busy",
                                           "busy,times=4",      "exception:4",     "exception:4,times=1"};
        for (const bool lasting : {true, false}) {
            for (const std::string& late : LateAnswerFaults(lasting)) {
                faults.push_back(late);
            }
        }
        for (const std::string& fault : faults) {
            for (uint64_t n = 0; n < deciding; ++n) {
                rows.push_back({n, fault});
            }
        }
        // Every write answered with a bad CRC: the instrument takes each one.
        rows.push_back({0, "badcrc,fn=16;badcrc,fn=6"});
        // On map 2, with three deciding transactions, these are 3, 5 and 8; on map 3, with two,
        // they are 2, 4 and 7. All lie among the reads after the commands, where a single bad
        // answer must not turn a completed reset into a failed one.
        for (uint64_t n : {deciding, deciding + 2, deciding + 5}) {
            rows.push_back({n, "badcrc,times=1"});
        }
        rows.push_back({deciding + 1, "delay:200,times=1"});
        // From the first follow-up transaction on, the answers to function 3, the register reads,
        // are spoiled for good. The reset itself has succeeded by then, so the box may report
        // trouble with the reading afterwards but not a failed reset.
        rows.push_back({deciding, "badcrc,fn=3"});
        for (const Row& row : rows) {
            SCOPED_TRACE(row.faults + " from transaction " + std::to_string(row.transaction) + " on map " +
                         std::to_string(map));
            ASSERT_NO_FATAL_FAILURE(ConnectAtAddress7(map));
            const std::size_t before = boxes->Requests().size();
            const std::vector<uint16_t> commandsBefore = DeviceCommands();
            const auto restoresBefore = std::count(commandsBefore.begin(), commandsBefore.end(), 0xD00C);
            // The plan counts transactions from its own start, so the row's offset is added to
            // those already made. With 40 behind it and a row for transaction 2, the rule begins
            // at 42. This is taken after the connect, whose transactions would otherwise shift it.
            const uint64_t first = host.Faults().Transactions() + row.transaction;
            std::stringstream faults(row.faults);
            // Splits the row at ";" so that several rules can act together.
            // "badcrc,fn=16;badcrc,fn=6" gives two rules that start at the same transaction and
            // cover both kinds of write.
            for (std::string fault; std::getline(faults, fault, ';');) {
                velsim::FaultRule rule;
                std::string error;
                ASSERT_TRUE(velsim::FaultPlan::Parse(fault, rule, error)) << error;
                rule.from = first;
                host.Faults().Add(rule);
            }
            std::optional<LineAtBoxes<RecordingMessageSink>> line;
            line.emplace(*boxes, MemoryLineSilent(ShortLineTimeOuts::kTimeOutMs));
            Click(Panel::kFactoryResetButton);
            const std::vector<bool> silentAtBoxes = line->SilentAtBoxes();
            line.reset();
            // What is still on its way reaches the instrument before the next row.
            memoryLine->Settle();
            host.Faults().Clear();
            const std::vector<std::string> all = BoxTexts();
            ASSERT_GT(all.size(), before);
            EXPECT_EQ(all[before], Text(141));
            const std::vector<uint16_t> commands = DeviceCommands();
            // The difference counts this row's restore commands alone. More than one would mean
            // that the program repeated a command whose answer it had merely missed.
            const auto restores = std::count(commands.begin(), commands.end(), 0xD00C) - restoresBefore;
            EXPECT_LE(restores, 1);
            const uint16_t address = host.With([](velsim::Instrument& i) { return i.Address(); });
            // Skips the question, which is this row's first box, and keeps what followed it.
            const std::vector<std::string> told(all.begin() + static_cast<std::ptrdiff_t>(before) + 1,
                                                all.end());
            ASSERT_EQ(told.size(), 1u) << told.back();
            const std::string& box = told[0];
            // Only the beginning is compared, because a note about a failed reading after the
            // reset may follow. The claim is checked three ways: the instrument's own address, the
            // connection in use and the stored default must all be 1.
            if (box.rfind(kRestoredAtFactorySettings, 0) == 0) {
                ++restored;
                EXPECT_EQ(address, 1) << box;
                EXPECT_EQ(facade.GetCurrentConnection().deviceAddress, 1);
                EXPECT_EQ(Settings().GetDefaultConnection().deviceAddress, 1);
                toldFollowUp += box.find(followUp) != std::string::npos ? 1 : 0;
                continue;
            }
            EXPECT_EQ(box.rfind(Text(597), 0), 0u) << box;
            // One entry for the question and one for the result; the second tells whether the line
            // was silent as the result was shown.
            ASSERT_EQ(silentAtBoxes.size(), 2u);
            if (box.find(unknown) != std::string::npos) {
                EXPECT_TRUE(silentAtBoxes[1]) << "unknown, but the line answered: " << box;
                continue;
            }
            if (row.faults.rfind("busy", 0) == 0 || row.faults.rfind("exception", 0) == 0) {
                // The refusal as the instrument gave it.
                EXPECT_NE(box.find("Modbus Exception"), std::string::npos) << box;
            }
            ++found;
            // It still answers at its former settings, or the restore never went out.
            EXPECT_EQ(address, 7) << box;
            // A box that does not say the instrument is still at its former settings stands for a
            // restore command that never went out, so the instrument must not have recorded one.
            if (box.find(notRestored) == std::string::npos) {
                EXPECT_EQ(restores, 0) << box;
            }
        }
    }
    // The outcomes have to occur on each register map by itself, as each map runs as a test of its
    // own.
    EXPECT_GT(restored, 0);
    EXPECT_GT(found, 0);
    EXPECT_GT(toldFollowUp, 0);
}

INSTANTIATE_TEST_SUITE_P(Maps, FactoryResetFaultTable, testing::Values(uint16_t{2}, uint16_t{3}),
                         [](const testing::TestParamInfo<uint16_t>& info) {
                             // Names the two tests Map2 and Map3. GoogleTest takes only letters,
                             // digits and underscores in such a name.
                             return "Map" + std::to_string(info.param);
                         });

} // namespace probe_setup_factory_reset

namespace probe_setup_power_management {

// Turning power management off (after the two questions) or on with the write refused or unanswered: one
// box in the program's language with the failure and its code, and the state the instrument keeps (as
// read back from it, and as the page then shows it), or that this is unknown where the line is silent.
// On the serial line in memory.
struct PowerManagementFailure
{
    TestLanguage language;
    const char* fault;
    // Chooses the direction of the click: with power management off beforehand the button turns it
    // on and asks nothing, otherwise it turns it off after two questions.
    bool offBefore;
    // How the page's state label and the box name the state the instrument keeps, in the language.
    const char* kept;
    // Whether the line is expected to be silent as the box shows, in which case the box must call
    // the state unknown in place of naming it.
    bool silent;
};

constexpr uint16_t kStatusRegister = 49100;
// The bit is set while power management is off, so a status word of 0 reads as enabled.
constexpr uint32_t kPowerManagementOff = 0x100;

class PowerManagementFaultTest : public WithShortLineTimeOuts<ProbeSetupTest>,
                                 public testing::WithParamInterface<PowerManagementFailure>
{
protected:
    void SetUp() override
    {
        WithShortLineTimeOuts<ProbeSetupTest>::SetUp();
        velsim::InstrumentDescription desc = Instrument();
        desc.device.registerMap = 2;
        ASSERT_NO_FATAL_FAILURE(ServeOnMemoryLine(desc));
        if (GetParam().offBefore) {
            // Written into the registers before the connect, so the page is made with the button
            // already offering to turn it on.
            host.With([](velsim::Instrument& i) { i.Bank().SetU32(kStatusRegister, kPowerManagementOff); });
        }
        StoreDefaultOnPty();
        ASSERT_NO_FATAL_FAILURE(ConnectAndMakePanel());
        // The box follows from the command's own transactions.
        ASSERT_NO_FATAL_FAILURE(StopHeartbeatOnceIdle());
    }
    bool HeldOff()
    {
        return host.With([](velsim::Instrument& i) {
            return (i.Bank().GetU32(kStatusRegister) & kPowerManagementOff) != 0;
        });
    }
};

TEST_P(PowerManagementFaultTest, OneBoxSaysTheStateTheInstrumentKeepsOrThatThisIsUnknown)
{
    const PowerManagementFailure& c = GetParam();
    const ScopedLanguage language(c.language);
    boxes->QueueAnswers({kMessageBoxIdYes, kMessageBoxIdYes});
    AddFaultFromNow(host, c.fault);
    std::optional<LineAtBoxes<RecordingMessageSink>> line;
    line.emplace(*boxes, MemoryLineSilent(ShortLineTimeOuts::kTimeOutMs));
    Click(Panel::kPowerManagementButton);
    const std::vector<bool> silentAtBoxes = line->SilentAtBoxes();
    line.reset();
    host.Faults().Clear();

    // Turning it off asks twice first; then the one box.
    const std::vector<std::string> texts = BoxTexts();
    // Turning it on gives the failure box alone; turning it off gives the two questions and then
    // the failure box.
    ASSERT_EQ(texts.size(), c.offBefore ? 1u : 3u);
    const std::string& box = texts.back();
    EXPECT_EQ(silentAtBoxes.back(), c.silent) << box;
    const std::string failed = ShownProgramText(c.offBefore ? u"Failed to enable power management."
                                                            : u"Failed to disable power management.");
    EXPECT_EQ(box.rfind(failed + "\n", 0), 0u) << box;
    // Looks for an eight-digit code beginning with 81 anywhere in the box, as the words around it
    // change with the language.
    EXPECT_TRUE(std::regex_search(box, std::regex("\\b81[0-9A-F]{6}\\b"))) << box;
    // Whether refused or unanswered, the write must have left the instrument in the state it was
    // in before the click.
    EXPECT_EQ(HeldOff(), c.offBefore);
    const std::string unknown = ShownProgramText(
        u"The instrument's power management could not be read back: whether it took the change is unknown.");
    // With the line silent nothing was read back, so the kept state is neither named in the box
    // nor checked on the label.
    if (c.silent) {
        EXPECT_NE(box.find("\n\n" + unknown), std::string::npos) << box;
        return;
    }
    const QString now = QString::fromUtf16(ProgramText(u"The instrument's power management is now %1."));
    const std::string held = now.arg(QString::fromUtf8(c.kept)).toStdString();
    // Asks whether the box ends with the sentence, set off by a blank line. The two added
    // characters are the line breaks. The minimum keeps the start position from wrapping below
    // zero when the box is shorter than the sentence, where substr would throw.
    EXPECT_EQ(box.substr(box.size() - std::min(box.size(), held.size() + 2)), "\n\n" + held) << box;
    EXPECT_EQ(Control<QLabel>(Panel::kPowerManagementState)->text().trimmed(), QString::fromUtf8(c.kept));
}

const TestLanguage kJapanese{1, u'.', "Japanese"};
constexpr const char* kRefused = "exception:4,fn=16";
// With startfn=16 the silence begins at the first write and then covers all functions, so the
// read-back goes unanswered too. With fn=16 the read would still be answered and the state would
// be known.
constexpr const char* kSilentFromTheWrite = "silence,startfn=16";

INSTANTIATE_TEST_SUITE_P(
    Languages, PowerManagementFaultTest,
    testing::Values(PowerManagementFailure{kTestLanguages[0], kRefused, false, "Enabled", false},
                    PowerManagementFailure{kTestLanguages[2], kRefused, false, "Aktiviert", false},
                    PowerManagementFailure{kTestLanguages[3], kRefused, false, "Включено", false},
                    PowerManagementFailure{kJapanese, kRefused, false, "有効", false},
                    PowerManagementFailure{kTestLanguages[0], kSilentFromTheWrite, false, "Enabled", true},
                    PowerManagementFailure{kTestLanguages[2], kSilentFromTheWrite, false, "Aktiviert", true},
                    PowerManagementFailure{kTestLanguages[3], kSilentFromTheWrite, false, "Включено", true},
                    PowerManagementFailure{kJapanese, kSilentFromTheWrite, false, "有効", true},
                    PowerManagementFailure{kTestLanguages[0], kRefused, true, "Disabled", false},
                    PowerManagementFailure{kTestLanguages[2], kRefused, true, "Deaktiviert", false},
                    PowerManagementFailure{kTestLanguages[3], kSilentFromTheWrite, true, "Отключено", true},
                    PowerManagementFailure{kJapanese, kRefused, true, "無効", false}),
    [](const testing::TestParamInfo<PowerManagementFailure>& info) {
        // The middle part names what the click does, not the state before it: a row that starts
        // with power management off is called "On", as in JapaneseOnRefused.
        return std::string(info.param.language.name) + (info.param.offBefore ? "On" : "Off") +
               (info.param.silent ? "Silent" : "Refused");
    });

// The power-management state refused, as the page is read again and as the button reads it before it
// acts: the state label and the button no longer show the state shown before (another instrument's,
// once the panel has outlived a connection), and one box says the state could not be read.
TEST_F(ProbeSetupTest, APowerManagementStateThatCouldNotBeReadShowsAsNotRead)
{
    velsim::InstrumentDescription desc = Instrument();
    desc.device.registerMap = 2;
    ASSERT_NO_FATAL_FAILURE(ServeOnMemoryLine(desc));
    host.With([](velsim::Instrument& i) { i.Bank().SetU32(kStatusRegister, kPowerManagementOff); });
    StoreDefaultOnPty();
    ASSERT_NO_FATAL_FAILURE(ConnectAndMakePanel());
    facade.EnableHeartbeatPolling(false);
    ASSERT_TRUE(facade.WaitForLineAfterHeartbeat());
    // The state is read from the instrument, which has power management on now.
    ASSERT_EQ(facade.GetDevice()->SetCacheRefreshInterval(0), 0u);
    // Changed behind the facade's back: the heartbeat, now stopped, last read "off" while the
    // instrument holds "on". A panel that fell back on the old reading would show "Disabled" and
    // be caught.
    host.With([](velsim::Instrument& i) { i.Bank().SetU32(kStatusRegister, 0); });
    auto* button = Control<QAbstractButton>(Panel::kPowerManagementButton);
    auto* state = Control<QLabel>(Panel::kPowerManagementState);

    // The two ways in which the panel reads the state. Both have to handle a refused read alike.
    const std::pair<const char*, std::function<void()>> reads[] = {
        {"the page read again", [&] { EXPECT_EQ(panel->RefreshDeviceSetupPage(), 1); }},
        {"the button", [&] { button->click(); }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        // The page shows the heartbeat's last reading: power management off.
        panel->RefreshDeviceStatus();
        // The old state has to be on the page before each read, or an empty label afterwards would
        // not show that it was cleared.
        ASSERT_EQ(button->text(), QStringLiteral("Enable Power Management"));
        ASSERT_EQ(state->text(), QStringLiteral(" Disabled"));
        AddFaultFromNow(host, "exception:4");
        const std::size_t boxesBefore = boxes->Requests().size();
        const std::vector<uint16_t> commandsBefore = DeviceCommands();
        read();
        host.Faults().Clear();

        const std::vector<std::string> texts = BoxTexts();
        ASSERT_EQ(texts.size(), boxesBefore + 1);
        EXPECT_EQ(texts.back().rfind("Failed to read power management status\n", 0), 0u) << texts.back();
        // No state is shown in place of one that was not read. The button gets a neutral caption,
        // since "Enable" or "Disable" would claim a state, and stays enabled so that the user can
        // try again.
        EXPECT_EQ(state->text().trimmed(), QString());
        EXPECT_EQ(button->text(), QStringLiteral("Power Management..."));
        EXPECT_TRUE(button->isEnabled());
        // Nothing was sent.
        EXPECT_EQ(DeviceCommands(), commandsBefore);
    }
}

} // namespace probe_setup_power_management
