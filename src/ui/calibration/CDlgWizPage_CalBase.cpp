/*
 * Gives the calibration pages what they share: handling of the engine's messages, the ending of a
 * failed calibration, filtered number fields, button states and the restoring of defaults. The
 * frame hands a message to its pages in turn, and OnCalMessage turns it into a call of the
 * matching handler. A failure goes from OnCalError on the active page through EndCalibration to
 * the frame's OnCancel.
 */
#include "ui/calibration/CDlgWizPage_CalBase.h"

#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LongWait.h"
#include "controls/NumericTextFilter.h"
#include "controls/WidgetTexts.h"
#include "foundation/MessageBoxes.h"
#include "services/CCalData.h"
#include "services/CMVesk.h"
#include "services/ICalDataOwner.h"
#include "ui/calibration/CDlgWizFrame_Cal.h"
#include "ui/home/HomeLineLoss.h"
#include "ui/setup/ReadBackAfterFailure.h"

#include <QLineEdit>

#include <memory>
#include <optional>

CDlgWizPage_CalBase::CDlgWizPage_CalBase(CDlgWizFrame_Cal& frame, const QString& title, int backgroundBitmap)
    : CDlgWizardPage(&frame), m_calFrame(frame), m_title(title), m_backgroundBitmap(backgroundBitmap)
{
}

bool CDlgWizPage_CalBase::OnInitDialog()
{
    CDlgWizardPage::OnInitDialog();
    SetBackgroundBitmap(m_backgroundBitmap);
    SetClientSizeScaled(kCalPageWidth, kCalPageHeight);
    return true;
}

void CDlgWizPage_CalBase::OnCalMessage(uint32_t message)
{
    switch (message) {
    case WM_CALDATA_NEWREADING:
        OnNewReading();
        break;
    case WM_CALDATA_ENOUGHREADINGS:
        OnEnoughReadings();
        break;
    case WM_CALDATA_STEPSTART:
        OnStepStart();
        break;
    case WM_CALDATA_COMMITNOW:
        OnCommitNow();
        break;
    case WM_CALDATA_ERROR:
        OnCalError();
        break;
    default:
        break;
    }
}

void CDlgWizPage_CalBase::OnCalError()
{
    // The frame gives the error to page after page; without this check a page not shown could end
    // the wizard.
    if (!IsActivePage()) {
        return;
    }
    // The line's failure is named where it gave one, and what the sensor holds where nothing was
    // written to its calibration.
    const QString text = ProgramTextString(u"Error occurred.\nTerminating calibration.");
    const uint32_t code = m_calFrame.Engine().GetErrorCode();
    if (code == 0) {
        EndCalibration(text);
        return;
    }
    QString failure = ErrorMessageBoxText(text, code);
    if (!m_calFrame.CalibrationWritten()) {
        failure += QStringLiteral("\n\n") + ProgramTextString(u"The sensor keeps the calibration it had.");
    }
    EndCalibration(failure);
}

void CDlgWizPage_CalBase::EndCalibration(const QString& text)
{
    // Taken before the box opens: from then on the frame passes on no more engine messages, and a
    // second failure returns here without a box.
    if (!m_calFrame.BeginEnding()) {
        return;
    }
    // An instrument the main view has disconnected is the view's lost-line box to tell: the wizard
    // closes without one of its own.
    if (m_calFrame.Vesk().IsConnected()) {
        Box(text, kMessageBoxIconError);
    }
    // The frame first asks the active page through OnWizardCancel, so a page that refuses there
    // keeps the wizard open.
    m_calFrame.OnCancel();
}

bool CDlgWizPage_CalBase::IsActivePage() const
{
    return GetWizardFrame() && GetWizardFrame()->GetActivePage() == this;
}

void CDlgWizPage_CalBase::ShowFrameTitle()
{
    m_calFrame.setWindowTitle(m_title);
}

int CDlgWizPage_CalBase::Box(const QString& text, uint32_t style) const
{
    return GetPromptSink().ShowBox(const_cast<CDlgWizPage_CalBase*>(this), text, style);
}

void CDlgWizPage_CalBase::FilterNumberField(QLineEdit* edit, NumberRules rules)
{
    // Shared with the lambda, which needs the last accepted text from one change to the next after
    // this method has returned.
    auto previous = std::make_shared<QString>(edit->text().trimmed());
    connect(edit, &QLineEdit::textChanged, this, [this, edit, rules, previous](const QString& text) {
        const QString typed = text.trimmed();
        const QString kept =
            FilterNumericText(*previous, typed, rules.allowNegative, rules.allowDecimal, rules.maximumLength);
        if (kept != text) {
            const int caret = edit->cursorPosition();
            // Without the block, setText would run this handler again.
            const QSignalBlocker block(edit);
            edit->setText(kept);
            if (kept != typed) {
                // The caret moves back by the number of characters refused: with 12x typed and 12
                // kept, it goes from 3 to 2.
                edit->setCursorPosition(std::max(0, caret - static_cast<int>(typed.size() - kept.size())));
            }
        }
        *previous = kept;
        OnNumberFieldChanged(edit);
        // Qt clears the modified flag in setText, so a field filled by the program does not take
        // the focus.
        if (edit->isModified()) {
            edit->setFocus();
        }
    });
}

void CDlgWizPage_CalBase::ShowSetupPageButtons()
{
    ShowFrameTitle();
    DisableBackButton();
    DisableNextButton();
    EnableCancelButton();
    DisableFinishButton();
}

void CDlgWizPage_CalBase::UpdateNext()
{
    // The buttons belong to the frame, so a page not shown must not switch them for the one that
    // is.
    if (!IsActivePage()) {
        return;
    }
    if (CanGoNext()) {
        EnableNextButton();
    } else {
        DisableNextButton();
    }
}

// True only after a restore that succeeded; the user's refusal and a failure both give false.
bool CDlgWizPage_CalBase::ConfirmRestoreDefaults(const QString& sensorName,
                                                 const std::function<uint32_t()>& restore)
{
    if (Box(ProgramTextString(u"This will restore calibration defaults to\n%1.\nDo you wish to continue?")
                .arg(sensorName),
            kMessageBoxYesNo | kMessageBoxIconQuestion) != kMessageBoxIdYes) {
        return false;
    }
    // Noted before the restore starts, so that a later engine error no longer claims that the
    // sensor keeps its calibration, even if the restore fails halfway.
    m_calFrame.NoteCalibrationWrite();
    // Optional so that it can be ended before the success box; after a failure it lasts through
    // the read-back and the error box.
    std::optional<InstrumentSequence> sequence(std::in_place, this, m_calFrame.Vesk(),
                                               ProgramTextString(u"Restoring the calibration defaults..."));
    const uint32_t result = restore();
    if (static_cast<int32_t>(result) >= 0) {
        sequence.reset();
        // The wizard closes next: the user learns that the restore was made.
        Box(ProgramTextString(u"The calibration defaults were restored for\n%1.").arg(sensorName),
            kMessageBoxIconInformation);
        return true;
    }
    // What the restore wrote before its failure stays written: the user learns what the sensor holds.
    // A line that is gone is not asked again (a time-out leaves it there).
    QString text = ErrorMessageBoxText(ProgramTextString(u"Failed to restore calibration defaults."), result);
    CCalData::HeldCalibration_s held;
    if (!IsLostLineResult(result) || IsReadTimeoutResult(result)) {
        const InstrumentSequence readBack(
            this, m_calFrame.Vesk(), ProgramTextString(u"Reading back what the instrument now holds..."));
        held = m_calFrame.Engine().ReadHeldCalibration();
    } else {
        held.text = CCalData::UnreadableHeldCalibration();
    }
    if (!held.read && held.failure != 0) {
        // A refused read-back is named as the instrument gave it.
        text += QStringLiteral("\n\n") +
                ReadBackFailureText(held.failure, u"What the sensor now holds could not be read back: "
                                                  u"whether it took the factory calibration is unknown.");
    } else if (!held.text.IsEmpty()) {
        text += QStringLiteral("\n\n") + ToQString(held.text);
    }
    // A time-out is settled by the read-back: if that yields the unreadable text the line counts
    // as lost, and if it yields the held calibration it does not.
    const bool lineLost = IsLostLineResult(result) && held.text == CCalData::UnreadableHeldCalibration();
    if (lineLost) {
        sequence->LineLost();
    }
    Box(text, kMessageBoxIconError);
    // Told after the box, so the user first reads what became of the restore.
    if (lineLost) {
        TellLineLost();
    }
    return false;
}
