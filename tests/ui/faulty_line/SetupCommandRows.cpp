// The commands of the set-up dialogs that act on the instrument at once, as rows of the table of
// dialogs on a faulty line: the 4-20 mA output's Hold.
#include "faulty_line/DialogRow.h"

#include "ui/setup/CDlgPopupSetupAnalog.h"

#include <QPushButton>
#include <QRadioButton>

namespace dialogs_on_faulty_line {

namespace {

constexpr uint16_t kHoldFullScaleRegister = 49503;
constexpr uint16_t kHoldZeroScaleRegister = 49505;
constexpr uint16_t kHoldDisabledRegister = 49507;

} // namespace

// The 4-20 mA output's Hold of its zero scale, pressed and released again: the scaling the instrument
// holds afterwards is the one it held before, or a box says what it now holds. A Hold still down (its
// release failed) keeps the dialog open; it is closed as the main view closes it when the line is lost.
DialogRow AnalogHoldRow()
{
    using Analog = CDlgPopupSetupAnalog;
    return {"AnalogHold",
            1,
            [](velsim::Instrument& i) {
                i.Bank().SetF32(kHoldFullScaleRegister, 80.25f);
                i.Bank().SetF32(kHoldZeroScaleRegister, 4.5f);
                i.Bank().Set(kHoldDisabledRegister, 1);
            },
            [](velsim::Instrument& i) {
                return Values{{"full scale", FloatText(i.Bank().GetF32(kHoldFullScaleRegister))},
                              {"zero scale", FloatText(i.Bank().GetF32(kHoldZeroScaleRegister))},
                              {"output", i.Bank().Get(kHoldDisabledRegister) != 0 ? "off" : "on"}};
            },
            {},
            [](DialogRun& run) {
                Analog dialog(run.fixture.facade);
                RunModal<Analog>(dialog, [&](Analog& d) {
                    const bool on = Item<QRadioButton>(d, Analog::kEnableOutput)->isChecked();
                    const bool off = Item<QRadioButton>(d, Analog::kDisableOutput)->isChecked();
                    run.Opened({{"full scale", Utf8(EditText(d, Analog::kFullScaleEdit))},
                                {"zero scale", Utf8(EditText(d, Analog::kZeroScaleEdit))},
                                {"output", on    ? "on"
                                           : off ? "off"
                                                 : ""}});
                    auto* hold = Item<QPushButton>(d, Analog::kHoldZeroScale);
                    run.Press(hold);
                    if (hold->isChecked()) {
                        run.Press(hold);
                    }
                    if (hold->isChecked() && d.isVisible()) {
                        d.done(QDialog::Rejected);
                    }
                });
            }};
}

} // namespace dialogs_on_faulty_line
