/*
 * Gives CDeviceLineWorkDialog its reset job and closing message: RunJob passes the port to the
 * facade, and OnJobDone turns the job's result code into a box.
 */
#include "ui/setup/CDlgResetAllDeviceCommSettings.h"

#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "services/CMVesk.h"

namespace {

constexpr uint32_t kCaptionText = 1106;         // "Reset To Defaults In Progress"
constexpr uint32_t kCancelResetQuestion = 178;

} // namespace

CDlgResetAllDeviceCommSettings::CDlgResetAllDeviceCommSettings(CMVesk& vesk, QWidget* parent)
    : CDeviceLineWorkDialog(vesk, kCaptionText, kCancelResetQuestion, parent)
{
}

uint32_t CDlgResetAllDeviceCommSettings::RunJob(CMVesk& vesk, uint16_t port)
{
    return vesk.ResetAllDeviceComm(port);
}

void CDlgResetAllDeviceCommSettings::OnJobDone()
{
    // The sign decides, so a positive code also counts as a finished reset. 0x80004005, for
    // example, is negative as a signed number and appears in the error box as 80004005.
    if (static_cast<int32_t>(GetResultCode()) >= 0) {
        GetPromptSink().ShowBox(
            this,
            ProgramTextString(u"All device communications settings have now been reset to the "
                              u"Tarnix factory defaults of 19200,8,E,1,RTU at device address 1."),
            kMessageBoxIconInformation);
        return;
    }
    GetPromptSink().ShowBox(
        this, ProgramTextWithCode(u"An error occurred during reset - error code: %08x", GetResultCode()),
        kMessageBoxIconError);
}
