// The dialogs a connection shows of itself, as rows of the table of dialogs on a faulty line: the level
// reference reminder of a level logger that waits for its reference.
#include "faulty_line/DialogRow.h"

#include "ui/setup/BoxValueLines.h"
#include "ui/setup/CDlgWizardLevelReferenceBase.h"
#include "ui/setup/LevelReferenceReminder.h"

namespace dialogs_on_faulty_line {

namespace {

constexpr uint16_t kReminderModeRegister = 40056;
constexpr uint16_t kReminderReferenceRegister = 40104;
constexpr uint16_t kSoftwareRegister = 49095;
constexpr uint32_t kLevelReminderBit = 0x80000000u;
// The value of the level logger's level parameter (port 1, its third parameter).
constexpr uint16_t kLevelValueRegister = 43000 + 37 + 2 * 8;

} // namespace

// The level reference reminder, as a connection to a level logger whose reminder is set shows it: the
// live level reading; the user enters a reference and presses OK, which writes it and clears the
// instrument's reminder (the "reminder" the user's OK leaves off).
DialogRow LevelReminderRow()
{
    using Reminder = CDlgWizardLevelReferenceBase;
    return {"LevelReminder",
            1,
            [](velsim::Instrument& i) {
                i.Bank().Set(kReminderModeRegister, 4);
                i.Sensors().SetLevelParameterId(1, 4);
                i.Bank().SetF32(kReminderReferenceRegister, 1.5f);
                i.Bank().SetF32(kLevelValueRegister, 12.5f);
                i.Bank().SetU32(kSoftwareRegister, i.Bank().GetU32(kSoftwareRegister) | kLevelReminderBit);
            },
            [](velsim::Instrument& i) {
                return Values{{"reading", NumberText(i.Bank().GetF32(kLevelValueRegister))},
                              {"reference", NumberText(i.Bank().GetF32(kReminderReferenceRegister))},
                              {"reminder",
                               (i.Bank().GetU32(kSoftwareRegister) & kLevelReminderBit) != 0 ? "on" : "off"}};
            },
            {{"reference", "2.25"}, {"reminder", "off"}},
            [](DialogRun& run) {
                ModalDialogDriver<Reminder> driver([&](Reminder& d) {
                    run.Opened({{"reading", Utf8(EditText(d, Reminder::kReadingEdit))}});
                    Item<QLineEdit>(d, Reminder::kReferenceEdit)->setText(run.Typed("reference"));
                    run.Press(Item<QAbstractButton>(d, kIdOk));
                    if (d.isVisible()) {
                        d.reject();
                    }
                });
                ShowLevelReferenceReminder(run.fixture.facade, false, 0, run.fixture.panel.get());
            },
            // A box names the reminder by its line of the level set-up's boxes.
            [](const std::string& field, const std::string& value) {
                return field == "reminder" ? Utf8(BoxReminderLine(value == "on")) : value;
            },
            [] { return LoadMessageText(Reminder::kReferenceSetText).ToUtf8(); }};
}

} // namespace dialogs_on_faulty_line
