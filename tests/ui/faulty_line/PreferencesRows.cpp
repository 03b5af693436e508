// The preferences that reach the connected instrument, as rows of the table of dialogs on a faulty line:
// the default communication settings, whose changes OK offers to the instrument on the same line.
#include "faulty_line/DialogRow.h"

#include "ui/preferences/CDlgPopupSettingsComm.h"
#include "ui/preferences/ConnectionSettingsControls.h"

namespace dialogs_on_faulty_line {

namespace {

constexpr uint32_t kChangeDeviceQuestion = 1338;

} // namespace

// Preferences > Communication while connected through the default serial line: the user gives another
// device address, presses OK and answers Yes to changing the instrument's settings. The dialog shows the
// computer's settings, none of the instrument's.
DialogRow PreferencesCommunicationRow()
{
    using Dialog = CDlgPopupSettingsComm;
    return {"PreferencesCommunication",
            1,
            {},
            [](velsim::Instrument& i) {
                return Values{{"address", std::to_string(i.Address())}};
            },
            {{"address", "7"}},
            [](DialogRun& run) {
                run.fixture.boxes->SetAnswer(kMessageBoxIdYes);
                Dialog dialog(run.fixture.facade, run.fixture.Settings());
                RunModal<Dialog>(dialog, [&](Dialog& d) {
                    run.Opened({});
                    Item<QLineEdit>(d, ConnectionSettingsControls::kDeviceAddressEdit)
                        ->setText(run.Typed("address"));
                    run.Press(Item<QAbstractButton>(d, kIdOk));
                });
            },
            {},
            {},
            {},
            false,
            {kChangeDeviceQuestion}};
}

} // namespace dialogs_on_faulty_line
