#include "ui/setup/CDlgWizardLevelSetupBase.h"

#include "controls/BitmapResources.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CDpiTools.h"
#include "controls/CImageExt.h"
#include "controls/ControlIds.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LongWait.h"
#include "controls/LostLineDialogs.h"
#include "controls/UnreadInstrumentValues.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TextFormat.h"
#include "services/CMVesk.h"
#include "services/ServiceResultCodes.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"
#include "ui/home/HomeLineLoss.h"
#include "ui/setup/BoxValueLines.h"
#include "ui/setup/CDlgWizardLevelSetupConversionType.h"
#include "ui/setup/CDlgWizardLevelSetupLevelReference.h"
#include "ui/setup/CDlgWizardLevelSetupMeasurementMode.h"
#include "ui/setup/ReadBackAfterFailure.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

constexpr uint32_t kCaptionText = 1121;
constexpr uint32_t kNotConnectedText = 193;
constexpr uint32_t kLevelNotSavedText = 465; // "Could not save level configuration!"
constexpr uint32_t kOriginalErrorText = 369;
// The facade's texts of the reads that fill the wizard.
constexpr uint32_t kModeNotReadText = 401;
constexpr uint32_t kReferenceNotReadText = 416;
// The names of the values that Finish writes (system texts).
constexpr uint32_t kReferenceName = 10184;
constexpr uint16_t kDynamicWaterType = 6;
constexpr uint32_t kOkToolTipText = 41;
constexpr uint32_t kCancelToolTipText = 42;
constexpr uint32_t kNextToolTipText = 10040;
constexpr uint32_t kBackToolTipText = 10041;
constexpr int kBandBitmap = 239;
// The wizard's client area and its button band, in 96-dpi pixels.
constexpr int kWidth = 585;
constexpr int kHeight = 440;
constexpr int kPageHeight = 385;
const QColor kChildBackground(178, 200, 235);

struct ButtonPlace
{
    int id;
    int normal;
    int pressed;
    int hot;
    int disabled;
    int x;
    int y;
    int width;
    int height;
};
constexpr int kBackX = 401;
constexpr ButtonPlace kButtons[] = {
    {CDlgWizardLevelSetupBase::kNextButton, 391, 392, 391, 389, 441, 394, 39, 40},
    {CDlgWizardLevelSetupBase::kBackButton, 261, 262, 261, 259, kBackX, 394, 39, 40},
    {CDlgWizardLevelSetupBase::kCancelButton, 270, 271, 270, 270, 486, 394, 93, 40},
    {CDlgWizardLevelSetupBase::kLastStepCancelButton, 274, 275, 274, 274, 507, 394, 75, 40},
    {CDlgWizardLevelSetupBase::kFinishButton, 396, 397, 396, 395, 428, 394, 75, 40},
};
// On the last step Next gives its place to OK, and Back moves a little left to make room: the buttons
// keep the order of the other steps (Back, then the step forward, then Cancel), and a click where Back,
// Next or Cancel stood meets Back, OK or Cancel.
constexpr int kLastStepBackX = 385;

} // namespace

CDlgWizardLevelSetupBase::CDlgWizardLevelSetupBase(CMVesk& vesk, QWidget* parent)
    : QDialog(parent), m_vesk(vesk)
{
    CloseWithLostLine(*this);
    const CDpiTools dpi;
    SetWindowTextById(this, kCaptionText);
    setFixedSize(dpi.ScaleX(kWidth), dpi.ScaleY(kHeight));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kChildBackground);
    setPalette(colours);
    setAutoFillBackground(true);

    auto* band = new CImageExt(this);
    SetControlId(band, kBandImage);
    band->SetBitmapResource(kBandBitmap);
    band->setGeometry(0, dpi.ScaleY(kPageHeight), dpi.ScaleX(kWidth), dpi.ScaleY(kHeight - kPageHeight));

    m_modePage = new CDlgWizardLevelSetupMeasurementMode(this);
    m_gravityPage = new CDlgWizardLevelSetupConversionType(m_vesk, this);
    m_referencePage = new CDlgWizardLevelSetupLevelReference(m_vesk, this);
    for (QWidget* page : std::initializer_list<QWidget*>{m_modePage, m_gravityPage, m_referencePage}) {
        page->setAutoFillBackground(true);
        page->setGeometry(0, 0, dpi.ScaleX(kWidth), dpi.ScaleY(kPageHeight));
        page->hide();
    }
    m_modePage->SetConfigData(&m_config);
    m_gravityPage->SetConfigData(&m_config);
    m_referencePage->SetConfigData(&m_config);

    for (const ButtonPlace& place : kButtons) {
        auto* button = new CBitmapButtonEx(this);
        SetControlId(button, place.id);
        button->LoadBitmaps(place.normal, place.hot, place.pressed, place.disabled, 0);
        // The last step's OK and Cancel bitmaps are lower than the row: centred on it, they stand level
        // with Back and Next.
        const int bitmapHeight = LoadBitmapResource(place.normal).height();
        const int height = bitmapHeight > 0 ? std::min(bitmapHeight, place.height) : place.height;
        button->setGeometry(dpi.ScaleX(place.x), dpi.ScaleY(place.y + (place.height - height) / 2),
                            dpi.ScaleX(place.width), dpi.ScaleY(height));
        button->raise();
        // Enter is the wizard's own (see keyPressEvent), never a click of the focused button.
        button->setAutoDefault(false);
        switch (place.id) {
        case kNextButton:
            m_next = button;
            button->SetToolTipText(MessageText(kNextToolTipText), true);
            break;
        case kBackButton:
            m_back = button;
            button->SetToolTipText(MessageText(kBackToolTipText), true);
            break;
        case kCancelButton:
            m_cancel = button;
            button->SetToolTipText(MessageText(kCancelToolTipText), true);
            break;
        case kLastStepCancelButton:
            m_lastStepCancel = button;
            button->SetToolTipText(MessageText(kCancelToolTipText), true);
            break;
        default:
            m_finish = button;
            button->SetToolTipText(MessageText(kOkToolTipText), true);
            break;
        }
    }
    connect(m_next, &QAbstractButton::clicked, this, &CDlgWizardLevelSetupBase::OnNext);
    connect(m_back, &QAbstractButton::clicked, this, &CDlgWizardLevelSetupBase::OnBack);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_lastStepCancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_finish, &QAbstractButton::clicked, this, &CDlgWizardLevelSetupBase::OnFinish);
    for (const auto& choice : CDlgWizardLevelSetupMeasurementMode::kModeRadios) {
        connect(FindControl<QAbstractButton>(m_modePage, choice.radioId), &QAbstractButton::clicked, m_next,
                [this] { m_next->setEnabled(true); });
    }

    ReadInstrument();
    m_modePage->UpdatePage(0);
    if (m_modeUnread) {
        // The page shows no mode: the user chooses one before Next.
        CDlgWizardLevelSetupMeasurementMode::SelectMode(m_modePage, 0);
    }
    ShowStep(kModeStep);
    m_next->setFocus();
}

CDlgWizardLevelSetupBase::~CDlgWizardLevelSetupBase() = default;

void CDlgWizardLevelSetupBase::ReadInstrument()
{
    if (!m_vesk.IsDeviceReady()) {
        MessageBoxFormat(kMessageBoxOk | kMessageBoxIconError, kNotConnectedText);
        return;
    }
    UnreadInstrumentValues reads;
    {
        const LongWait wait(this, ProgramTextString(u"Reading the level set-up from the instrument..."));
        uint16_t mode = 0;
        m_modeUnread = !reads.FacadeRead(m_vesk.GetLevelMeasurementMode(mode), MessageText(kModeNotReadText));
        if (!m_modeUnread) {
            m_config.measurementMode = mode;
        }
        float gravity = 0.0f;
        if (reads.FacadeRead(m_vesk.GetSpecificGravity(gravity),
                             MessageText(CDlgWizardLevelSetupConversionType::kGravityNotReadText))) {
            m_config.specificGravity = gravity;
        } else {
            m_gravityPage->SetGravityUnread();
        }
        m_config.waterType = 4;
        float reference = 0.0f;
        if (reads.FacadeRead(m_vesk.GetLevelReference(reference), MessageText(kReferenceNotReadText))) {
            m_config.levelReferenceValue = reference;
        } else {
            m_referencePage->SetReferenceUnread();
        }
    }
    reads.Tell(this);
}

void CDlgWizardLevelSetupBase::ShowStep(uint16_t step)
{
    m_step = step;
    m_modePage->setVisible(step == kModeStep);
    m_referencePage->setVisible(step == kReferenceStep);
    m_gravityPage->setVisible(step == kGravityStep);
    const bool last = step == kGravityStep;
    m_cancel->setVisible(!last);
    m_next->setVisible(!last);
    m_back->setVisible(true);
    const CDpiTools dpi;
    m_back->move(dpi.ScaleX(last ? kLastStepBackX : kBackX), m_back->y());
    // Without a mode (the instrument's could not be read) Next waits for the user's choice.
    m_next->setEnabled(!last && (step != kModeStep ||
                                 CDlgWizardLevelSetupMeasurementMode::GetSelectedMode(m_modePage) != 0));
    m_back->setEnabled(step != kModeStep);
    m_finish->setVisible(last);
    m_lastStepCancel->setVisible(last);
    if (last) {
        m_finish->setFocus();
    }
    update();
}

void CDlgWizardLevelSetupBase::OnNext()
{
    if (m_step == kModeStep) {
        if (!m_modePage->UpdatePage(1)) {
            return;
        }
        if (IsDepthOnly()) {
            m_gravityPage->UpdatePage(0);
            ShowStep(kGravityStep);
        } else {
            m_referencePage->UpdatePage(0);
            ShowStep(kReferenceStep);
        }
    } else if (m_step == kReferenceStep) {
        if (!m_referencePage->UpdatePage(1)) {
            return;
        }
        m_gravityPage->UpdatePage(0);
        ShowStep(kGravityStep);
    }
}

void CDlgWizardLevelSetupBase::OnBack()
{
    if (m_step == kGravityStep && !IsDepthOnly()) {
        m_referencePage->UpdatePage(0);
        ShowStep(kReferenceStep);
    } else if (m_step == kGravityStep || m_step == kReferenceStep) {
        m_modePage->UpdatePage(0);
        ShowStep(kModeStep);
    }
}

void CDlgWizardLevelSetupBase::OnFinish()
{
    if (!m_gravityPage->UpdatePage(1)) {
        ShowStep(kGravityStep);
        return;
    }
    InstrumentSequence sequence(this, m_vesk,
                                ProgramTextString(u"Writing the level set-up to the instrument..."));
    const uint32_t result = m_vesk.SaveLevelConfiguration(m_config);
    if (result == 0) {
        accept();
    } else if (ReportFinishFailure(result)) {
        sequence.LineLost();
    }
}

bool CDlgWizardLevelSetupBase::ReportFinishFailure(uint32_t code)
{
    const CWideString failure = LoadMessageText(kLevelNotSavedText);
    if (code == kServiceInvalidDeviceType) {
        // No instrument to write to.
        ShowErrorCodeMessageBox(failure.GetBuffer(), code, this);
        return false;
    }
    CWideString codeText;
    ErrorCodeToText(code, codeText);
    CWideString codeLine;
    codeLine.Format(LoadMessageText(kOriginalErrorText).GetBuffer(), code, codeText);
    QString text = ToQString(failure) + QLatin1Char('\n') + ToQString(codeLine) + QStringLiteral("\n\n");
    // What was written before the failure stays written, and a write whose answer was lost or late may
    // have been taken too: the user learns what the instrument holds. A time-out leaves the line there,
    // so the instrument is asked; a line that is gone is not (the main view's lost-line box follows).
    bool lineGone = (IsLostLineResult(code) && !IsReadTimeoutResult(code)) || !m_vesk.IsDeviceReady() ||
                    m_vesk.LineFellSilent();
    text += lineGone ? UnknownHeldText() : HeldText(lineGone);
    GetPromptSink().ShowBox(this, text, kMessageBoxIconError);
    if (lineGone) {
        // Nothing more is asked of a line known lost: the main view's lost-line box follows at once,
        // and it closes the wizard.
        TellLineLost();
    }
    return lineGone;
}

QString CDlgWizardLevelSetupBase::UnknownHeldText(uint32_t readBack) const
{
    const SetupWrites_s written = m_vesk.LastSetupWrites();
    QString lines;
    if (written.gravity) {
        lines += BoxGravityLine(m_config.waterType == kDynamicWaterType, m_config);
    }
    if (written.mode) {
        lines += BoxLevelModeLine(m_config.measurementMode);
    }
    if (written.reminder) {
        lines += BoxReminderLine(written.reminderOn);
    }
    if (written.reference) {
        lines += BoxValueLine(kReferenceName, BoxNumberText(m_config.levelReferenceValue));
    }
    return BoxAcknowledgedText(lines) + QStringLiteral("\n\n") +
           ReadBackFailureText(
               readBack,
               u"What the instrument now holds could not be read back: run the level set-up again.");
}

QString CDlgWizardLevelSetupBase::HeldText(bool& lineLost) const
{
    CLevelConfigurationData_s held;
    uint32_t readBack = 0;
    {
        const InstrumentSequence sequence(
            const_cast<CDlgWizardLevelSetupBase*>(this), m_vesk,
            ProgramTextString(u"Reading back what the instrument now holds..."));
        readBack = m_vesk.ReadHeldLevelConfiguration(m_config, held);
    }
    if (readBack != 0) {
        // A time-out whose read-back gets no answer either: the line is lost. A refused read-back is
        // named as the instrument gave it.
        lineLost = IsLostLineResult(readBack);
        return UnknownHeldText(readBack);
    }
    const bool dynamic = m_config.waterType == kDynamicWaterType;
    QString text = QString::fromUtf16(ProgramText(u"The instrument now holds:"));
    text += BoxGravityLine(dynamic, held);
    text += BoxLevelModeLine(held.measurementMode);
    if (LevelModeHasReference(held.measurementMode)) {
        text += BoxReminderLine(held.remindMeLater != 0);
        text += BoxValueLine(kReferenceName, BoxNumberText(held.levelReferenceValue));
    }
    // Some of the new set-up held and some not: the level the instrument logs is computed from a mix.
    // A value the instrument already held counts as held, so a reference that was never written is
    // told even when the rest was as wanted before.
    const bool gravityTaken = dynamic
                                  ? held.dynamicSpecificGravityFactor == m_config.dynamicSpecificGravityFactor
                                  : held.specificGravity == m_config.specificGravity;
    const bool modeTaken = held.measurementMode == m_config.measurementMode;
    bool allTaken = gravityTaken && modeTaken;
    bool anyTaken = gravityTaken || modeTaken;
    if (!IsDepthOnly()) {
        const bool referenceTaken = LevelModeHasReference(held.measurementMode) &&
                                    held.levelReferenceValue == m_config.levelReferenceValue;
        allTaken = allTaken && referenceTaken && held.remindMeLater == m_config.remindMeLater;
        anyTaken = anyTaken || referenceTaken;
    }
    if (!allTaken && anyTaken) {
        text +=
            QStringLiteral("\n\n") +
            QString::fromUtf16(ProgramText(u"The sensor is only partly set up: run the level set-up again."));
    }
    return text;
}

void CDlgWizardLevelSetupBase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter takes the step's way forward only where that cannot skip a page the user has not stored.
    if (m_step == kReferenceStep) {
        OnNext();
    } else if (m_step == kGravityStep && IsDepthOnly()) {
        OnFinish();
    }
}
