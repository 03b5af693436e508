// The commands of the set-up dialogs that act on the instrument at once, as rows of the table of
// dialogs on a faulty line: the 4-20 mA output's Hold.
#include "faulty_line/DialogRow.h"

#include "ui/setup/CDlgPopupSetupAnalog.h"

#include <QPushButton>
#include <QRadioButton>

namespace dialogs_on_faulty_line {

// The 4-20 mA output's Hold of its zero scale, pressed and released again: the scaling the instrument
// holds afterwards is the one it held before, or a box says what it now holds. A Hold still down (its
// release failed) keeps the dialog open; it is closed as the main view closes it when the line is lost.
DialogRow AnalogHoldRow()
{
    using Analog = CDlgPopupSetupAnalog;
    return {"AnalogHold",
            1,
            SetUpAnalogOutput,
            HeldAnalogOutput,
            {},
            [](DialogRun& run) {
                Analog dialog(run.fixture.facade);
                RunModal<Analog>(dialog, [&](Analog& d) {
                    run.Opened(ShownAnalogOutput(d));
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
