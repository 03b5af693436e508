#include "ui/setup/CDlgResetAllDeviceCommSettings.h"

#include "controls/IPromptSink.h"
#include "services/CMVesk.h"

namespace {

constexpr uint32_t kCancelResetQuestion = 178;

} // namespace

CDlgResetAllDeviceCommSettings::CDlgResetAllDeviceCommSettings(CMVesk& vesk, QWidget* parent)
    : CDeviceLineWorkDialog(vesk, kCancelResetQuestion, parent)
{
}

uint32_t CDlgResetAllDeviceCommSettings::RunJob(CMVesk& vesk, uint16_t port)
{
    return vesk.ResetAllDeviceComm(port);
}

void CDlgResetAllDeviceCommSettings::OnJobDone()
{
    if (static_cast<int32_t>(GetResultCode()) < 0) {
        GetPromptSink().ShowBox(
            this, QString::asprintf("An error occurred during reset - error code: %08x", GetResultCode()),
            kMessageBoxIconError);
    }
}
