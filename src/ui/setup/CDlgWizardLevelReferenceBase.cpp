/*
 * Shows the current depth beside an entry for the new level reference, then writes that reference
 * and clears the instrument's reminder. The constructor takes the first reading, which also
 * supplies the unit for the labels and for the range check in OnOk, and starts a timer that
 * repeats the reading. OnOk writes the reference first and the reminder second; if either fails,
 * ReportOkFailure reads back what the instrument holds and decides whether the dialog may close.
 * Cancel can clear the reminder too, while Escape leaves it alone.
 */
#include "ui/setup/CDlgWizardLevelReferenceBase.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/EntryPrompts.h"
#include "controls/HeldBoxes.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LongWait.h"
#include "controls/LostLineDialogs.h"
#include "controls/PopupSkin.h"
#include "controls/UnreadInstrumentValues.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "modbus/ModbusResultCodes.h"
#include "services/CMVesk.h"
#include "services/ServiceResultCodes.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"
#include "ui/setup/BoxValueLines.h"
#include "ui/setup/CDlgWizardLevelSetupLevelReference.h"
#include "ui/setup/LevelReferenceRange.h"
#include "ui/setup/ReadBackAfterFailure.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <optional>

namespace {

constexpr uint32_t kCaptionText = 1117;
constexpr uint32_t kReferenceText = 1118;
constexpr uint32_t kReadingText = 1119;
constexpr uint32_t kInstructionText = 1120;
// The time between two readings, in milliseconds: the depth is renewed about every two seconds.
constexpr int kRefreshMs = 2000;
constexpr uint32_t kReadingFailedText = 392;      // "Unable to read level."
constexpr uint32_t kReferenceNotSetText = 418;    // "Unable to set current depth reference."
constexpr uint32_t kReminderNotClearedText = 556; // "Unable to clear level reference reminder."
constexpr uint32_t kReferenceName = 10184;

CLabel* MakeLabel(QWidget* dialog, int id)
{
    auto* label = new CLabel(dialog);
    SetControlId(label, id);
    label->SetTransparent(true);
    return label;
}

} // namespace

CDlgWizardLevelReferenceBase::CDlgWizardLevelReferenceBase(CMVesk& vesk, uint8_t clearOnCancel,
                                                           QWidget* parent)
    : QDialog(parent), m_vesk(vesk), m_clearOnCancel(clearOnCancel)
{
    CloseWithLostLine(*this);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->addWidget(MakeLabel(this, kReferenceLabel), 0, 0);
    m_reference = new QLineEdit(this);
    SetControlId(m_reference, kReferenceEdit);
    grid->addWidget(m_reference, 0, 1);
    auto* referenceUnit = MakeLabel(this, kReferenceUnitLabel);
    grid->addWidget(referenceUnit, 0, 2);
    grid->addWidget(MakeLabel(this, kReadingLabel), 1, 0);
    m_reading = new QLineEdit(this);
    SetControlId(m_reading, kReadingEdit);
    m_reading->setReadOnly(true);
    grid->addWidget(m_reading, 1, 1);
    auto* readingUnit = MakeLabel(this, kReadingUnitLabel);
    grid->addWidget(readingUnit, 1, 2);
    layout->addLayout(grid);

    auto* explanation = new QHBoxLayout;
    auto* icon = new CImageExt(this);
    SetControlId(icon, kInformationIcon);
    icon->SetBitmapResource(kInformationBitmap);
    icon->SetTransparent(true);
    // Pure green in the bitmap stands for the background and is not drawn.
    icon->SetTransparentColor(QColor(0, 255, 0));
    explanation->addWidget(icon, 0, Qt::AlignTop);
    auto* instruction = MakeLabel(this, kInstructionLabel);
    instruction->setWordWrap(true);
    explanation->addWidget(instruction, 1);
    layout->addLayout(explanation);
    const PopupFoot foot = AddPopupFoot(this, layout);

    SetWindowTextById(this, kCaptionText);
    setMinimumWidth(WindowTitleWidth(windowTitle()));
    // The labels were made with only an id, so their texts can be set once they exist.
    SetDlgItemTextById(this, kReferenceLabel, kReferenceText, 0);
    SetDlgItemTextById(this, kReadingLabel, kReadingText, 0);
    SetDlgItemTextById(this, kInstructionLabel, kInstructionText, 0);
    // A reading that could not be taken leaves its field empty, and one box says so.
    UnreadInstrumentValues reads;
    std::optional<LongWait> wait(std::in_place, this, ProgramTextString(u"Reading the current depth..."));
    // Fetched once and kept, so OnRefresh shows later readings in the same number format.
    m_format = CDlgWizardLevelSetupLevelReference::LevelNumberFormat(m_vesk);
    uint16_t unit = 0;
    const bool read =
        CDlgWizardLevelSetupLevelReference::ShowLevelReading(m_vesk, m_format, m_reading, &unit);
    wait.reset();
    // The reading tells its failure only in its own report, which the unread values judge it by.
    if (reads.FacadeRead(read ? 0 : kServiceUnknownError, MessageText(kReadingFailedText))) {
        // Set only after a good reading. Otherwise both unit labels stay empty and OnOk checks the
        // range with the unit m_levelUnit had before.
        m_levelUnit = unit;
        const QString unitText = ToQString(UnitIdToText(unit));
        referenceUnit->SetText(unitText);
        readingUnit->SetText(unitText);
    }
    reads.Tell(this);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &CDlgWizardLevelReferenceBase::OnRefresh);
    // The timer starts even when the first reading failed, so one more attempt follows; OnRefresh
    // stops it if that fails too.
    m_refresh.start();
    m_reference->setFocus();

    connect(foot.ok, &QAbstractButton::clicked, this, &CDlgWizardLevelReferenceBase::OnOk);
    connect(foot.cancel, &QAbstractButton::clicked, this, &CDlgWizardLevelReferenceBase::OnCancel);
    // Both buttons are watched so that Enter means OK even while Cancel has the focus; a focused
    // button could otherwise take the key as its own click.
    foot.ok->installEventFilter(this);
    foot.cancel->installEventFilter(this);
}

bool CDlgWizardLevelReferenceBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnOk();
            // Returning true keeps the key from the button, which could otherwise act on it a
            // second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Enter pressed in an edit field arrives here, since the filter watches only the two buttons.
// Handling it before QDialog keeps a default button from being clicked as well.
void CDlgWizardLevelReferenceBase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOk();
        return;
    }
    // Escape closes at once, without the Cancel button's reminder handling.
    QDialog::keyPressEvent(event);
}

void CDlgWizardLevelReferenceBase::OnOk()
{
    float value = 0.0f;
    // The entry is parsed first and then checked against the range for the unit. Either refusal
    // leaves the dialog open with nothing written.
    if (!ReadFloatEntry(m_reference, value) || !AcceptLevelReference(m_reference, value, m_levelUnit)) {
        return;
    }
    InstrumentSequence sequence(this, m_vesk, ProgramTextString(u"Writing the level reference..."));
    uint32_t result = 0;
    bool referenceTaken = false;
    QString facadeBox;
    {
        // Boxes raised during the two writes are held back, and the first text is copied out
        // before held is destroyed. ReportOkFailure can then tell the failure and the read-back in
        // one box.
        const HeldBoxes held;
        result = m_vesk.SetLevelReference(value);
        // result is overwritten by the second step, so this flag is what later tells which of the
        // two steps failed.
        referenceTaken = result == 0;
        if (referenceTaken) {
            // The reminder is cleared only once the reference has been taken. A failed reference
            // write leaves it standing.
            result = m_vesk.ClearLevelReferenceReminder();
        }
        if (!held.Texts().isEmpty()) {
            facadeBox = held.Texts().front();
        }
    }
    // A failure code is not the last word: when the read-back shows that both steps took effect,
    // the code goes on as after a success.
    if (result != 0) {
        bool lineGone = false;
        const bool took = ReportOkFailure(value, referenceTaken, result, facadeBox, lineGone);
        if (lineGone) {
            sequence.LineLost();
        }
        if (!took) {
            return;
        }
    }
    // The closing box runs an event loop, in which the timer would otherwise go on taking readings
    // for a dialog that is already closed.
    m_refresh.stop();
    accept();
    MessageBoxFormat(kMessageBoxOk | kMessageBoxIconInformation, kReferenceSetText);
}

// Returns true, without a box, when the instrument turns out to hold both changes; otherwise it
// tells the failure and returns false, which keeps the dialog open. referenceTaken says which step
// the code belongs to.
bool CDlgWizardLevelReferenceBase::ReportOkFailure(float written, bool referenceTaken, uint32_t code,
                                                   const QString& facadeBox, bool& lineGone)
{
    // A write whose answer was lost or garbled may have been taken: the user learns the reference and
    // reminder the instrument now holds, or that this is unknown. A line that is gone is not asked again.
    CLevelConfigurationData_s wanted;
    wanted.levelReferenceValue = written;
    CLevelConfigurationData_s held;
    const uint32_t readBack = ReadBackAfterFailure(
        this, m_vesk, code, [&] { return m_vesk.ReadHeldLevelConfiguration(wanted, held); }, lineGone);
    // The comparison is exact, without tolerance. A matching reference is not enough: with the
    // reminder still set, the step counts as failed.
    if (readBack == 0 && held.levelReferenceValue == written && held.remindMeLater == 0) {
        return true; // the instrument took both; only an answer was lost
    }
    QString heldText;
    // What was read back comes first. Without it the text rests on what is known: if the reference
    // was acknowledged and the reminder's clearing refused, it names the written reference as
    // taken and the reminder as kept. If that answer was lost instead, the reminder is called
    // unknown.
    if (readBack == 0) {
        heldText = QString::fromUtf16(ProgramText(u"The instrument now holds:")) +
                   BoxReminderLine(held.remindMeLater != 0) +
                   BoxValueLine(kReferenceName, BoxNumberText(held.levelReferenceValue));
    } else if (!referenceTaken) {
        heldText = ReadBackFailureText(
            code, readBack, u"The instrument refused the new level reference: it keeps its former reference.",
            u"The instrument's level reference could not be read back: whether it took the new reference is "
            u"unknown.");
    } else {
        // The reference was taken; the reminder's clearing failed.
        heldText = BoxAcknowledgedText(BoxValueLine(kReferenceName, BoxNumberText(written))) +
                   QStringLiteral("\n\n") +
                   (IsExceptionAnswerCode(code)
                        ? ProgramTextString(u"The instrument refused to clear its reminder: it keeps it.") +
                              BoxReminderLine(true)
                        : ReadBackFailureText(readBack, u"The instrument's reminder could not be read back: "
                                                        u"whether it was cleared is unknown."));
    }
    // The facade's own text wins when it raised one. Otherwise the text names the step that
    // failed: 556 for the reminder, 418 for the reference.
    const QString failure =
        facadeBox.isEmpty()
            ? ToQString(CMVesk::FailureText(
                  LoadMessageText(referenceTaken ? kReminderNotClearedText : kReferenceNotSetText), code))
            : facadeBox;
    TellFailedWrite(this, failure, heldText, lineGone);
    return false;
}

void CDlgWizardLevelReferenceBase::OnCancel()
{
    // The reminder is cleared only for the value 1, and the box appears only when that worked. A
    // failed clearing does not keep the dialog open.
    if (m_clearOnCancel == 1 && m_vesk.ClearLevelReferenceReminder() == 0) {
        MessageBoxFormat(kMessageBoxOk | kMessageBoxIconInformation, kCurrentReferenceUsedText);
    }
    reject();
}

void CDlgWizardLevelReferenceBase::OnRefresh()
{
    // The unit is not asked for again, so the labels keep the one from the first reading. One
    // failure stops the timer, so a lost instrument is not asked again every two seconds.
    if (!CDlgWizardLevelSetupLevelReference::ShowLevelReading(m_vesk, m_format, m_reading)) {
        m_refresh.stop();
    }
}
