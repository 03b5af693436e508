#include "ui/calibration/CDlgWizFrame_Cal.h"

#include "controls/IPromptSink.h"
#include "controls/LongWait.h"
#include "controls/LostLineDialogs.h"
#include "controls/WidgetTexts.h"
#include "device/CDeviceComm.h"
#include "foundation/MessageBoxes.h"
#include "services/CCalData.h"
#include "services/CMVesk.h"
#include "services/ServiceResultCodes.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"
#include "ui/calibration/CDlgWizPage_CalBase.h"
#include "ui/home/HomeLineLoss.h"

namespace {

constexpr uint32_t kOriginalErrorText = 369;

} // namespace

CDlgWizFrame_Cal::CDlgWizFrame_Cal(CMVesk& vesk, QWidget* parent) : CTWDlgWizardFrame(parent), m_vesk(vesk)
{
    CloseWithLostLine(*this);
}

CDlgWizFrame_Cal::~CDlgWizFrame_Cal()
{
    m_sensor = nullptr;
}

uint32_t CDlgWizFrame_Cal::AttachSensor(TWSystem::ISensor_Interface* sensor)
{
    for (CDlgWizPage_CalBase* page : Pages()) {
        AddPage(page);
    }
    m_sensor = sensor;
    m_device = m_vesk.GetDevice();
    return 0;
}

bool CDlgWizFrame_Cal::OnInitDialog()
{
    CTWDlgWizardFrame::OnInitDialog();
    EnableCancelButton();
    FinishButton().LoadBitmaps(396, 396, 397, 395, 0);
    CancelButton().LoadBitmaps(270, 270, 271, 578, 0);
    NextButton().LoadBitmaps(391, 391, 392, 389, 0);
    BackButton().LoadBitmaps(261, 261, 262, 259, 0);
    // The engine reads once the pages have read what they show: a page's reads do not wait behind the
    // engine's first cycle, nor its notice end while the engine still holds the line.
    if (m_engine && m_sensor) {
        m_engine->Start(m_device, m_sensor, this);
    }
    // The first page has set the focus; true lets the window come up.
    return true;
}

void CDlgWizFrame_Cal::Post(uint32_t message)
{
    m_posted.Give(message);
}

void CDlgWizFrame_Cal::Dispatch(uint32_t message)
{
    // A page may close the wizard on a message; the others then hear nothing more of it.
    for (CDlgWizPage_CalBase* page : Pages()) {
        if (!isVisible() || m_ending) {
            return;
        }
        page->OnCalMessage(message);
    }
}

bool CDlgWizFrame_Cal::BeginEnding()
{
    const bool first = !m_ending;
    m_ending = true;
    return first;
}

void CDlgWizFrame_Cal::OnOK()
{
    CDlgWizardPage* page = GetActivePage();
    if (page && !page->OnWizardFinish()) {
        return;
    }
    CTWDlgWizardFrame::OnOK();
}

void CDlgWizFrame_Cal::OnCancel()
{
    CDlgWizardPage* page = GetActivePage();
    if (page && !page->OnWizardCancel()) {
        return;
    }
    CTWDlgWizardFrame::OnCancel();
}

void CDlgWizFrame_Cal::done(int result)
{
    if (m_engine && !m_engineEnded) {
        m_engineEnded = true;
        uint32_t putBack = 0;
        {
            // The engine's last cycle and the put-back of the instrument's settings come first.
            const LongWait wait(this, ProgramTextString(u"Taking the sensor out of calibration mode..."));
            putBack = m_engine->End();
        }
        if (const CalibrationLeftOn_s leftOn = m_engine->LeftOn(); leftOn.Any()) {
            m_vesk.NoteCalibrationLeftOn(leftOn);
        }
        // A calibration that ended with its own box has told of its failure; a line that is gone has
        // the main view's box.
        if (putBack != 0 && !m_ending && m_vesk.IsDeviceReady() &&
            (!IsLostLineResult(putBack) || IsReadTimeoutResult(putBack))) {
            ReportPutBackFailure(putBack);
        }
    }
    CTWDlgWizardFrame::done(result);
}

QString CDlgWizFrame_Cal::HeldAfterPutBack()
{
    QString text;
    if (const CWideString held = m_engine->GetPutBackHeld(); !held.IsEmpty()) {
        text += QStringLiteral("\n\n") + ToQString(held);
    }
    // The box is the wizard's last word on the instrument: a value a page left unknown is told as held.
    for (CDlgWizPage_CalBase* page : Pages()) {
        if (const QString unknown = page->ReadBackUnknownWrite(); !unknown.isEmpty()) {
            text += QStringLiteral("\n\n") + unknown;
        }
    }
    return text;
}

void CDlgWizFrame_Cal::ReportPutBackFailure(uint32_t code)
{
    CWideString codeText;
    ErrorCodeToText(code, codeText);
    CWideString codeLine;
    codeLine.Format(LoadMessageText(kOriginalErrorText).GetBuffer(), code, codeText);
    GetPromptSink().ShowBox(
        this,
        ProgramTextString(u"The instrument's settings for the calibration could not all be put back.") +
            QLatin1Char('\n') + ToQString(codeLine) + HeldAfterPutBack(),
        kMessageBoxIconError);
}
