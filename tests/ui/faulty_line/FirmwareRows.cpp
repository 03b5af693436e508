// The Device Setup page's firmware update, as a row of the table of dialogs on a faulty line.
#include "faulty_line/DialogRow.h"

#include "texts/ProgramTexts.h"
#include "ui/setup/CDlgFirmwareUploadProgressDisplay.h"

#include <QLabel>

namespace dialogs_on_faulty_line {

namespace {

constexpr unsigned kNewVersion = 220;
const std::string kBootCode = "boot code";

// What the instrument runs, as the page shows a version; its boot code by name.
std::string Runs(velsim::Instrument& i)
{
    return i.InBootCode() ? kBootCode : FloatText(i.Device().firmware / 100.0F, "%.2f");
}

} // namespace

// Update Device with the smallest image that goes through every phase: into the boot code, the boot
// code identified, one block of the image, the application restarted and identified again.
DialogRow FirmwareUploadRow()
{
    using Panel = CDlgMain_ProbeSetup;
    return {
        "FirmwareUpload",
        1,
        {},
        [](velsim::Instrument& i) {
            return Values{{"firmware", Runs(i)}};
        },
        {{"firmware", FloatText(kNewVersion / 100.0F, "%.2f")}},
        [](DialogRun& run) {
            DialogsOnFaultyLine& f = run.fixture;
            f.ShortenUploadTimeOuts();
            f.WriteImage("p5-220.bin", 1, kNewVersion, 1);
            // The page lists the image it now finds.
            ASSERT_EQ(f.panel->RefreshDeviceSetupPage(), 1);
            run.Opened({{"firmware", Utf8(Item<QLabel>(*f.panel, Panel::kFirmwareVersionValue)->text())}});
            // The progress window names the wait while it is up.
            bool progressSeen = false;
            ModalDialogDriver<CDlgFirmwareUploadProgressDisplay> progress(
                [&](CDlgFirmwareUploadProgressDisplay& shown) {
                    progressSeen = true;
                    run.SetPhase(DialogRun::kProgress);
                    QObject::connect(&shown, &QDialog::finished,
                                     [&run] { run.SetPhase(DialogRun::kPressing); });
                });
            run.Press(Item<QAbstractButton>(*f.panel, Panel::kUpdateDeviceButton));
            EXPECT_TRUE(progressSeen) << "no progress window during the upload";
            // The page afterwards shows what the instrument runs, while it is connected to it.
            if (f.facade.IsDeviceReady()) {
                const std::string runs = f.Held(run.row).at("firmware");
                EXPECT_EQ(Utf8(Item<QLabel>(*f.panel, Panel::kFirmwareVersionValue)->text()), runs)
                    << "the page's firmware version after the update";
            }
        },
        // A box names the version the instrument runs, or that it is left in its boot code.
        [](const std::string&, const std::string& value) {
            return value == kBootCode
                       ? Utf8(QString::fromStdU16String(ProgramText(
                             u"The instrument is left in its boot code. Connect again: the recovery "
                             u"offered at the connect loads the firmware and finishes the update.")))
                       : value;
        }};
}

} // namespace dialogs_on_faulty_line
