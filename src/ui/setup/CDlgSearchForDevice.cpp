/*
 * Gives CDeviceLineWorkDialog a search job that works on this dialog's own connection record, and
 * shows a box only when the search failed.
 */
#include "ui/setup/CDlgSearchForDevice.h"

#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "services/CMVesk.h"

namespace {

constexpr uint32_t kCaptionText = 1107; // "Search In Progress"
constexpr uint32_t kCancelSearchQuestion = 180;

} // namespace

CDlgSearchForDevice::CDlgSearchForDevice(CMVesk& vesk, QWidget* parent)
    : CDeviceLineWorkDialog(vesk, kCaptionText, kCancelSearchQuestion, parent)
{
}

// This class's members are destroyed before the base destructor runs, so stopping the job there
// would come too late.
CDlgSearchForDevice::~CDlgSearchForDevice()
{
    // The job writes the connection record: stop it before the record goes.
    StopJob();
}

uint32_t CDlgSearchForDevice::RunJob(CMVesk& vesk, uint16_t port)
{
    return vesk.SearchForDevice(port, m_connection);
}

void CDlgSearchForDevice::OnJobDone()
{
    // kResultNotFound, 0x01010174, is positive, so a search that nobody answered shows no error
    // box here.
    if (static_cast<int32_t>(GetResultCode()) < 0) {
        GetPromptSink().ShowBox(
            this, ProgramTextWithCode(u"An error occurred during search - error code: %08x", GetResultCode()),
            kMessageBoxIconError);
    }
}
