// The Bluetooth cable's settings dialog against the test instrument: the generated wake schedules, the
// schedule moved between UTC on the cable and local time on screen, the pass key's checks and its
// masking, and OK writing only what changed.
#include "controls/CTWCheckListBox.h"
#include "controls/ControlIds.h"
#include "controls/IPromptSink.h"
#include "foundation/CalendarTime.h"
#include "foundation/UserLocale.h"
#include "support/RecordingMessageSink.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguage.h"
#include "support/SimDeviceFixture.h"
#include "support/SimFaults.h"
#include "support/qt/PickerTyping.h"
#include "ui/setup/CDlgPopupDiagnostics_BTSK.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

using Cable = CDlgPopupDiagnostics_BTSK;

constexpr uint16_t kPasskeyRegister = 47002;
// First of nine consecutive words: 144 slots of ten minutes at 16 to a word, slot 0 in the lowest
// bit of the first.
constexpr uint16_t kScheduleRegister = 47003;

std::vector<int> Ticked(Cable& d)
{
    std::vector<int> rows;
    auto* list = FindControl<CTWCheckListBox>(&d, Cable::kScheduleList);
    for (int j = 0; j < list->count(); ++j) {
        if (list->GetCheck(j)) {
            rows.push_back(j);
        }
    }
    return rows;
}

// Both ends count: Rows(0, 138, 6) gives 0, 6, 12 and so on up to 138, the first row of every
// hour.
std::vector<int> Rows(int first, int last, int step = 1)
{
    std::vector<int> rows;
    for (int j = first; j <= last; j += step) {
        rows.push_back(j);
    }
    return rows;
}

// One array element per slot, the form the schedule conversions take, as opposed to the packed
// words in the registers.
CDynArray<uint32_t> Slots(std::initializer_list<uint32_t> set)
{
    CDynArray<uint32_t> flags;
    flags.SetSize(Cable::kSlotCount);
    for (const uint32_t i : set) {
        flags[i] = 1;
    }
    return flags;
}

std::vector<int> SetSlots(const CDynArray<uint32_t>& flags)
{
    std::vector<int> set;
    for (uint32_t i = 0; i < flags.GetCount(); ++i) {
        if (flags[i] != 0) {
            set.push_back(static_cast<int>(i));
        }
    }
    return set;
}

SYSTEMTIME Day(uint16_t year, uint16_t month, uint16_t day)
{
    SYSTEMTIME t;
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    return t;
}

// Runs the dialog against a simulated cable: OpenOn prepares the registers, connects and opens;
// the test then acts on the controls and reads back the registers, the requests sent and the
// message boxes shown.
class BluetoothCableSettingsTest : public SimDeviceTest
{
protected:
    void SetUp() override
    {
        // Takes out the prompt sink in force and remembers it, so that the recording sink stands
        // alone during the test.
        m_previous = SetPromptSink(nullptr);
        boxes.emplace(kMessageBoxIdOk);
    }
    void TearDown() override
    {
        // The recording sink goes first, so that nothing its destructor does can undo the sink put
        // back below.
        boxes.reset();
        SetPromptSink(m_previous);
    }

    // The cable with the pass key and the schedule words it starts with.
    void OpenOn(uint16_t passkey, std::vector<uint16_t> words = {})
    {
        velsim::InstrumentDescription desc = Instrument(13);
        desc.device.registers[kPasskeyRegister] = passkey;
        for (size_t i = 0; i < words.size(); ++i) {
            desc.device.registers[static_cast<uint16_t>(kScheduleRegister + i)] = words[i];
        }
        Install(desc);
        device = ConnectWithCache();
        // A failed ASSERT leaves this helper and not the calling test, which then goes on.
        ASSERT_TRUE(device);
        dialog.emplace();
        ASSERT_EQ(dialog->AttachDevice(device), 0u);
        ASSERT_TRUE(dialog->InitDialog());
        // Opening reads from the cable; clearing these requests leaves what the test itself
        // causes.
        line->ClearRequests();
    }

    // As OpenOn, with the cable's answer to the schedule read (the third read of the opening) an
    // exception.
    void OpenWithScheduleUnread(uint16_t passkey, std::vector<uint16_t> words)
    {
        velsim::InstrumentDescription desc = Instrument(13);
        desc.device.registers[kPasskeyRegister] = passkey;
        for (size_t i = 0; i < words.size(); ++i) {
            desc.device.registers[static_cast<uint16_t>(kScheduleRegister + i)] = words[i];
        }
        Install(desc);
        device = ConnectWithCache();
        ASSERT_TRUE(device);
        dialog.emplace();
        ASSERT_EQ(dialog->AttachDevice(device), 0u);
        // Added after AttachDevice and before InitDialog, so that counting starts at the opening.
        // The count begins at 0: from=2 lets two requests pass and fails the third, and times=1
        // lets later ones through.
        AddFaultFromNow(host, "exception:4,from=2,times=1");
        ASSERT_TRUE(dialog->InitDialog());
        line->ClearRequests();
    }

    // The last two arguments are positions in the lists, not minutes; the times may lie within a
    // slot.
    void Create(QTime start, QTime end, int intervalIndex, int durationIndex)
    {
        FindControl<QDateTimeEdit>(&*dialog, Cable::kStartTime)->setTime(start);
        FindControl<QDateTimeEdit>(&*dialog, Cable::kEndTime)->setTime(end);
        FindControl<QComboBox>(&*dialog, Cable::kIntervalList)->setCurrentIndex(intervalIndex);
        FindControl<QComboBox>(&*dialog, Cable::kDurationList)->setCurrentIndex(durationIndex);
        FindControl<QPushButton>(&*dialog, Cable::kCreateButton)->click();
    }
    QLineEdit* Passkey() { return FindControl<QLineEdit>(&*dialog, Cable::kPasskeyEdit); }
    void PressOk() { FindControl<QPushButton>(&*dialog, kIdOk)->click(); }
    uint16_t Register(uint16_t reg)
    {
        // Read straight from the simulated instrument, without a request that would show up among
        // the recorded ones.
        return host.With([reg](velsim::Instrument& i) { return i.Bank().Get(reg); });
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& box : boxes->Requests()) {
            texts.push_back(box.text.ToUtf8());
        }
        return texts;
    }
    // Registers written by function 6 or 16, in order (the request holds the register's offset from
    // 40001).
    std::vector<uint16_t> WrittenRegisters() const
    {
        std::vector<uint16_t> regs;
        // A function 16 request counts once, with its first register, however many it writes. The
        // offset 7001 becomes 47002.
        for (const SimLine::Request& r : line->Requests()) {
            if (r.Function() == 6 || r.Function() == 16) {
                regs.push_back(static_cast<uint16_t>(40001 + r.Word(1)));
            }
        }
        return regs;
    }

    // With local time equal to UTC, row and slot numbers agree unless a test sets another zone.
    ScopedEnvironment zone{"TZ", "UTC0"};
    // Declared before the dialog that uses it, and so destroyed after it.
    std::shared_ptr<TWSystem::CDeviceComm> device;
    std::optional<Cable> dialog;
    std::optional<RecordingMessageSink> boxes;
    IPromptSink* m_previous = nullptr;
};

TEST_F(BluetoothCableSettingsTest, OpeningShowsTheBatteryTheMaskedKeyAndTheRows)
{
    OpenOn(4321);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("BlueTooth Skellet"));
    EXPECT_EQ(FindControl<QLineEdit>(&*dialog, Cable::kBatteryEdit)->text(), QStringLiteral("3600"));
    EXPECT_EQ(Passkey()->text(), QStringLiteral("4321"));
    // text() still gives the key, while the displayed text is masked until the field is edited.
    EXPECT_EQ(Passkey()->echoMode(), QLineEdit::PasswordEchoOnEdit);
    EXPECT_NE(Passkey()->displayText(), QStringLiteral("4321"));
    auto* list = FindControl<CTWCheckListBox>(&*dialog, Cable::kScheduleList);
    ASSERT_EQ(list->count(), Cable::kSlotCount);
    EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral(" - ")));
    EXPECT_EQ(FindControl<QComboBox>(&*dialog, Cable::kIntervalList)->count(), 9);
    EXPECT_EQ(FindControl<QComboBox>(&*dialog, Cable::kDurationList)->count(), 10);
    EXPECT_TRUE(Ticked(*dialog).empty());
    EXPECT_TRUE(BoxTexts().empty());
}

namespace bluetooth_cable_settings_test {

// The start picker at the first and the last row's start shows what the row begins with.
void ExpectPickerTimesAsTheRows(QWidget& dialog, const char* firstStart)
{
    auto* list = FindControl<CTWCheckListBox>(&dialog, Cable::kScheduleList);
    auto* start = FindControl<QDateTimeEdit>(&dialog, Cable::kStartTime);
    start->setTime(QTime(0, 0));
    EXPECT_EQ(start->text().toStdString(), firstStart);
    EXPECT_TRUE(list->item(0)->text().startsWith(start->text() + QStringLiteral(" - ")))
        << list->item(0)->text().toStdString();
    // Row 143 is the last of the day: 143 times ten minutes is 23:50.
    start->setTime(QTime(23, 50));
    EXPECT_TRUE(list->item(143)->text().startsWith(start->text() + QStringLiteral(" - ")))
        << list->item(143)->text().toStdString();
}

} // namespace bluetooth_cable_settings_test

TEST_F(BluetoothCableSettingsTest, ThePickersShowTheirTimesInTheTwelveHourFormatOfTheRows)
{
    OpenOn(1);
    bluetooth_cable_settings_test::ExpectPickerTimesAsTheRows(*dialog, "12:00:00 AM");
}

TEST_F(BluetoothCableSettingsTest, ThePickersShowTheirTimesInTheTwentyFourHourFormatOfTheRows)
{
    // The locale comes before the dialog, whose rows and pickers are built with its format. It
    // goes back to the default once the dialog is gone, so that later tests see twelve-hour times
    // again.
    UserLocaleInfo locale;
    locale.timePattern = u"HH:mm:ss";
    SetUserLocale(locale);
    OpenOn(1);
    bluetooth_cable_settings_test::ExpectPickerTimesAsTheRows(*dialog, "00:00:00");
    dialog.reset();
    SetUserLocale(UserLocaleInfo());
}

TEST_F(BluetoothCableSettingsTest, HoursTypedIntoThePickersCreateTheirWindows)
{
    OpenOn(1);
    dialog->show();
    auto* start = FindControl<QDateTimeEdit>(&*dialog, Cable::kStartTime);
    auto* end = FindControl<QDateTimeEdit>(&*dialog, Cable::kEndTime);
    // Twelve-hour pickers: "20" is 8 PM, typed from midnight and from 11:59 PM alike.
    for (QDateTimeEdit* picker : {start, end}) {
        ClickFieldAndType(picker, QDateTimeEdit::HourSection, "20");
        ClickFieldAndType(picker, QDateTimeEdit::MinuteSection, "05");
        EXPECT_EQ(picker->time(), QTime(20, 5)) << picker->text().toStdString();
    }
    // Start and end are both 20:05, inside row 120 (20 hours of six slots), and a single instant
    // still gives one window.
    FindControl<QPushButton>(&*dialog, Cable::kCreateButton)->click();
    EXPECT_EQ(Ticked(*dialog), std::vector<int>({120}));
}

TEST_F(BluetoothCableSettingsTest, CreateTicksTheWindowsOfTheInterval)
{
    OpenOn(1);
    struct Case
    {
        QTime start, end;
        int interval, duration;
        std::vector<int> rows;
    };
    // Interval 0 places a window in every slot and interval 3 one every six slots. 8:05 falls in
    // slot 48, eight hours of six. Since the second case follows a full list, Create must also
    // clear the ticks outside its windows.
    const Case cases[] = {
        {QTime(0, 0), QTime(23, 59), 0, 0, Rows(0, 143)},
        {QTime(0, 0), QTime(23, 59), 3, 0, Rows(0, 138, 6)},
        {QTime(8, 5), QTime(8, 5), 0, 0, {48}},
        // A window is not carried past midnight.
        {QTime(23, 30), QTime(23, 59), 0, 3, {141, 142, 143}},
    };
    for (const Case& c : cases) {
        Create(c.start, c.end, c.interval, c.duration);
        EXPECT_EQ(Ticked(*dialog), c.rows) << c.start.toString().toStdString();
    }
    EXPECT_TRUE(BoxTexts().empty());
}

// The first Create leaves row 48 ticked, so the second can show that a refusal neither clears nor
// adds ticks, and the single box is the second's.
TEST_F(BluetoothCableSettingsTest, AStartAfterTheEndIsRefusedAndChangesNoTick)
{
    OpenOn(1);
    Create(QTime(8, 5), QTime(8, 5), 0, 0);
    Create(QTime(9, 0), QTime(8, 0), 0, 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], "The start time must be prior to the end time");
    EXPECT_EQ(Ticked(*dialog), std::vector<int>{48});
}

TEST_F(BluetoothCableSettingsTest, OneHourEastOfUtcMovesSlotsBySixBothWays)
{
    // In a POSIX TZ value the offset counts westward, so -1 means one hour east of UTC, six slots.
    // Slot 0 in local time is 138 in UTC, as -6 wraps round by 144. The zone has no daylight
    // saving, so the date does not shift the result.
    const ScopedEnvironment east{"TZ", "XXX-1"};
    EXPECT_EQ(SetSlots(Cable::ScheduleUtcToLocal(Slots({0}), Day(2026, 3, 1))), std::vector<int>{6});
    EXPECT_EQ(SetSlots(Cable::ScheduleLocalToUtc(Slots({0}), Day(2026, 3, 1))), std::vector<int>{138});
    // Two slots that meet in one give one; a short source is taken as it is.
    CDynArray<uint32_t> shortSource;
    shortSource.Add(0);
    shortSource.Add(1);
    EXPECT_EQ(SetSlots(Cable::ScheduleUtcToLocal(shortSource, Day(2026, 3, 1))), std::vector<int>{7});
    // The source has two flags, the result a full day's.
    EXPECT_EQ(Cable::ScheduleUtcToLocal(shortSource, Day(2026, 3, 1)).GetCount(), 144u);

    // The cable's UTC slot 0 shows as local row 6.
    OpenOn(1, {0x0001});
    EXPECT_EQ(Ticked(*dialog), std::vector<int>{6});
}

TEST_F(BluetoothCableSettingsTest, APassKeyOutsideTheRangeOrNotAWholeNumberIsRefusedUnwritten)
{
    OpenOn(1234);
    int box = 0;
    // One above the range, one below, a text with a letter, a fraction, and a number beyond 64
    // bits.
    for (const char* text : {"10000", "-1", "12a", "1.5", "99999999999999999999"}) {
        Passkey()->setText(QString::fromUtf8(text));
        PressOk();
        // One more box per refusal; the dialog stays open, so the next text can be tried in it.
        ASSERT_EQ(BoxTexts().size(), size_t(++box)) << text;
        EXPECT_EQ(BoxTexts().back(), "The pass key must be a value in the range 0-9999.") << text;
        EXPECT_EQ(boxes->Requests().back().style & kMessageBoxIconMask, 0u);
        EXPECT_NE(dialog->result(), QDialog::Accepted) << text;
    }
    EXPECT_TRUE(WrittenRegisters().empty());
    EXPECT_EQ(Register(kPasskeyRegister), 1234);
}

TEST_F(BluetoothCableSettingsTest, AnEmptyOrUnchangedKeyAndNoTickChangeCloseWithoutWriting)
{
    for (const char* text : {"", "1234"}) {
        // Opened anew for each text, because OK closes the dialog when nothing has to be written.
        OpenOn(1234);
        Passkey()->setText(QString::fromUtf8(text));
        PressOk();
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << text;
        EXPECT_TRUE(WrittenRegisters().empty()) << text;
        EXPECT_TRUE(BoxTexts().empty()) << text;
    }
}

TEST_F(BluetoothCableSettingsTest, OkWritesAChangedKeyAndTheChangedScheduleInUtcWords)
{
    OpenOn(1234, {0x0000});
    // Leading zeros are allowed: the key is written as the number 42.
    Passkey()->setText(QStringLiteral("0042"));
    auto* list = FindControl<CTWCheckListBox>(&*dialog, Cable::kScheduleList);
    list->SetCheck(0, true);
    list->SetCheck(17, true);
    list->SetCheck(143, true);
    PressOk();
    // The key goes first, then all nine words in order, also those without a tick.
    std::vector<uint16_t> expected{kPasskeyRegister};
    for (uint16_t i = 0; i < 9; ++i) {
        expected.push_back(static_cast<uint16_t>(kScheduleRegister + i));
    }
    EXPECT_EQ(WrittenRegisters(), expected);
    EXPECT_EQ(Register(kPasskeyRegister), 42);
    EXPECT_EQ(Register(kScheduleRegister), 0x0001);
    // Row 17 is bit 1 of the second word, 17 being 16 + 1, and row 143 is bit 15 of the ninth, 143
    // being 8 times 16 + 15.
    EXPECT_EQ(Register(kScheduleRegister + 1), 0x0002);
    EXPECT_EQ(Register(kScheduleRegister + 8), 0x8000);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Skellet updated successfully"});
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(BluetoothCableSettingsTest, AFailedScheduleWriteKeepsTheDialogOpenAndTheKeyIsWrittenAgain)
{
    OpenOn(1234);
    Passkey()->setText(QStringLiteral("77"));
    FindControl<QPushButton>(&*dialog, Cable::kSelectAllButton)->click();
    // The key is the first request and gets through; from=1 fails the second, the first word of
    // the schedule.
    AddFaultFromNow(host, "exception:4,from=1,times=1");
    PressOk();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind("Failed to set schedule.\nError: ", 0), 0u) << BoxTexts()[0];
    EXPECT_NE(BoxTexts()[0].find("The cable keeps its former wake schedule: the list still shows the one you set."),
              std::string::npos)
        << BoxTexts()[0];
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    line->ClearRequests();
    PressOk();
    // Although the key had reached the cable, the second OK sends it again before the schedule.
    EXPECT_EQ(WrittenRegisters().front(), kPasskeyRegister);
    EXPECT_EQ(Register(kScheduleRegister), 0xFFFF);
    EXPECT_EQ(BoxTexts().back(), "Skellet updated successfully");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// The boxes of a refused pass key and a refused schedule say so in the language the program speaks.
TEST_F(BluetoothCableSettingsTest, TheFailedKeyAndScheduleBoxesReadInTheLanguage)
{
    struct Case
    {
        int language;
        const char* failedKey;
        const char* failedSchedule;
    };
    const Case cases[] = {
        {0, "Failed to set pass key.\n", "Failed to set schedule.\n"},
        {5, "Der Kennschlüssel konnte nicht gesetzt werden.\n",
         "Der Weckplan konnte nicht gesetzt werden.\n"},
        {14, "Не удалось задать ключ доступа.\n", "Не удалось задать расписание пробуждения.\n"},
        {2, "Impossible de définir la clé d'accès.\n", "Impossible de définir le planning de réveil.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // In force before the dialog opens and, thanks to the reset at the end of the round, until
        // after it is gone.
        const ScopedLanguage scoped(TestLanguageOf(c.language));
        boxes.emplace(kMessageBoxIdOk);
        OpenOn(1234);
        Passkey()->setText(QStringLiteral("77"));
        // Without from, the fault meets the first request, which is the key.
        AddFaultFromNow(host, "exception:4,times=1");
        PressOk();
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(BoxTexts()[0].rfind(c.failedKey, 0), 0u) << BoxTexts()[0];
        // A new recorder, so the count starts again. The key was not taken, so the next OK sends
        // it first and from=1 fails the first word of the schedule.
        boxes.emplace(kMessageBoxIdOk);
        FindControl<QPushButton>(&*dialog, Cable::kSelectAllButton)->click();
        AddFaultFromNow(host, "exception:4,from=1,times=1");
        PressOk();
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(BoxTexts()[0].rfind(c.failedSchedule, 0), 0u) << BoxTexts()[0];
        dialog.reset();
    }
}

// The schedule goes out a word at a time: a word refused part way leaves the cable with the first words
// of the new schedule, and the box says it holds neither.
TEST_F(BluetoothCableSettingsTest, AScheduleWrittenPartWaySaysTheCableHoldsNeitherSchedule)
{
    OpenOn(1234);
    FindControl<QPushButton>(&*dialog, Cable::kSelectAllButton)->click();
    // The key is unchanged and not sent, so the requests are the schedule words alone: the first
    // two arrive and from=2 fails the third.
    AddFaultFromNow(host, "exception:4,from=2,times=1");
    PressOk();
    EXPECT_EQ(Register(kScheduleRegister), 0xFFFF);
    EXPECT_EQ(Register(kScheduleRegister + 2), 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind("Failed to set schedule.\nError: 81010004", 0), 0u) << BoxTexts()[0];
    EXPECT_NE(BoxTexts()[0].find("The cable now holds another wake schedule than its former one or the one you "
                                 "set: the list still shows the one you set."),
              std::string::npos)
        << BoxTexts()[0];
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

TEST_F(BluetoothCableSettingsTest, AScheduleThatCouldNotBeReadIsWrittenOnlyAfterTheUserSetTicks)
{
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked);
        // A new recorder for each round, so that the box of the failed read counts as the first.
        boxes.emplace(kMessageBoxIdOk);
        OpenWithScheduleUnread(1234, {0x00FF});
        ASSERT_EQ(BoxTexts().size(), 1u);
        EXPECT_EQ(BoxTexts()[0].rfind("Failed to read schedule.\nError: ", 0), 0u) << BoxTexts()[0];
        EXPECT_EQ(Passkey()->text(), QStringLiteral("1234"));
        if (ticked) {
            FindControl<CTWCheckListBox>(&*dialog, Cable::kScheduleList)->SetCheck(2, true);
        }
        PressOk();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // Without a tick the cable keeps 0x00FF. With row 2 ticked the new word is 0x0004, bit 2
        // alone: the bits that could not be read are replaced and not merged.
        EXPECT_EQ(Register(kScheduleRegister), ticked ? 0x0004 : 0x00FF);
        EXPECT_EQ(WrittenRegisters().empty(), !ticked);
        // The failed read gives one box; the success message comes as a second when something was
        // written.
        EXPECT_EQ(BoxTexts().size(), ticked ? 2u : 1u);
        if (ticked) {
            EXPECT_EQ(BoxTexts().back(), "Skellet updated successfully");
        }
    }
}

} // namespace
