/*
 * Takes a short note and writes it to the log the instrument is recording. The length is held down
 * on each change of the text, while Enter is swallowed inside the edit and means OK elsewhere. OK
 * tests the last known status, strips line breaks and passes the text to WriteNote, which asks for
 * the active log's number before writing. If the write fails, HeldNoteText reads the log back, so
 * that a single box gives both the failure and what the log holds.
 */
#include "ui/logging/CDlgPopupLogNotes.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CImageExt.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/FacadeFailureWatch.h"
#include "controls/HeldBoxes.h"
#include "controls/IPromptSink.h"
#include "controls/LongWait.h"
#include "controls/PopupSkin.h"
#include "controls/WidgetTexts.h"
#include "services/CMVesk.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"
#include "ui/setup/ReadBackAfterFailure.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kEnterTextLabel = 1979;
constexpr int kLimitLabel = 1848;
constexpr int kNoteImage = 1808;
constexpr uint32_t kTitleText = 1030;
constexpr uint32_t kEnterText = 1031;
constexpr uint32_t kLimitText = 1032;
constexpr uint32_t kNoteNeedsActiveLogText = 664;
constexpr uint32_t kNoteNotWrittenText = 503;
const QColor kImageKey(0, 255, 0);

// Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
bool IsEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Both ends count: 10 and 13 pass, 9 and 14 do not. This is wider than the Download command's
// test, which takes 12 and 13 alone, so the two cannot be swapped.
bool IsActiveLogState(uint32_t state)
{
    return state >= 10 && state <= 13;
}

} // namespace

CDlgPopupLogNotes::CDlgPopupLogNotes(CMVesk& vesk, QWidget* parent) : QDialog(parent), m_vesk(vesk)
{
    auto* layout = new QVBoxLayout(this);
    auto* enter = new CLabel(this);
    SetControlId(enter, kEnterTextLabel);
    m_edit = new QPlainTextEdit(this);
    SetControlId(m_edit, kNoteEdit);
    // The edit gets its key presses before the dialog does, so Enter has to be caught by a filter
    // on the edit itself.
    m_edit->installEventFilter(this);
    auto* image = new CImageExt(this);
    SetControlId(image, kNoteImage);
    image->SetBitmapResource(kNoteImage);
    image->SetTransparentColor(kImageKey);
    image->SetTransparent(true);
    image->setFixedSize(image->size()); // the picture's own size, also inside the layout
    auto* limit = new CLabel(this);
    SetControlId(limit, kLimitLabel);
    layout->addWidget(enter);
    layout->addWidget(m_edit);
    auto* hint = new QHBoxLayout;
    hint->addWidget(image);
    hint->addWidget(limit, 1);
    layout->addLayout(hint);
    const PopupFoot foot = AddPopupFoot(this, layout);

    SetWindowTextById(this, kTitleText);
    SetDlgItemTextById(this, kEnterTextLabel, kEnterText, 1);
    SetDlgItemTextById(this, kLimitLabel, kLimitText, 0);
    connect(m_edit->document(), &QTextDocument::contentsChange, this, &CDlgPopupLogNotes::LimitInsertion);
    connect(foot.ok, &QAbstractButton::clicked, this, &CDlgPopupLogNotes::AddLogNote);
    connect(foot.cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    m_edit->setFocus();
}

// Runs after the text has changed and takes the surplus off the end of what was just inserted.
// With 120 characters and 5 pasted at position 10, the excess is 4, the insertion ends at 15, and
// 11 to 15 is removed: one pasted character stays.
void CDlgPopupLogNotes::LimitInsertion(int position, int /*removed*/, int added)
{
    // The document counts one more character than its text (the final block's end).
    const int excess = m_edit->document()->characterCount() - 1 - kMaxNoteLength;
    if (excess <= 0 || added <= 0) {
        return;
    }
    const int end = position + added;
    // The cut is never longer than the insertion, so text that stood there before is not touched.
    const int cut = std::min(excess, added);
    // Removing text changes the document again; blocking its signals keeps this handler from being
    // entered a second time.
    const QSignalBlocker block(m_edit->document());
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(end - cut);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_edit->setTextCursor(cursor);
}

// Reached from the OK button and from Enter outside the edit. Every path ends in accept, so the
// dialog also closes after a refused or failed note.
void CDlgPopupLogNotes::AddLogNote()
{
    if (!IsActiveLogState(m_vesk.GetLastDeviceStatus())) {
        GetPromptSink().ShowBox(this, MessageText(kNoteNeedsActiveLogText), kMessageBoxOk);
        accept();
        return;
    }
    QString text = m_edit->toPlainText();
    // Breaks are removed without a space in their place: "one", a break and "two" become "onetwo".
    // A note of nothing but breaks ends up empty and is not written.
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    if (!text.isEmpty()) {
        WriteNote(ToWideString(text));
    }
    accept();
}

void CDlgPopupLogNotes::WriteNote(const CWideString& text)
{
    const LongWait wait(this, ProgramTextString(u"Writing the note to the instrument..."));
    uint16_t logNumber = 0;
    const uint32_t result = m_vesk.GetActiveLogFileNumber(&logNumber);
    if (result != 0) {
        // Without the active log's number the note cannot be written: said, not passed over.
        CMVesk::ReportError(LoadMessageText(kNoteNotWrittenText), result, kMessageBoxIconError, false);
        return;
    }
    if (logNumber == 0) {
        // The last reading named an active log, but the instrument's answer for its number was lost or
        // refused: no log to write the note to.
        GetPromptSink().ShowBox(this,
                                MessageText(kNoteNotWrittenText) + QStringLiteral("\n\n") +
                                    ProgramTextString(u"The active log's number could not be read: the note "
                                                      u"was not written."),
                                kMessageBoxIconError);
        return;
    }
    // Created before the write, because it is asked afterwards for the failure code of that call.
    const FacadeFailureWatch watch;
    uint32_t written = 0;
    QStringList refusal;
    {
        // The facade's box of a refusal is kept: the one box below adds what the log now holds.
        const HeldBoxes kept;
        // The texts are copied out before the inner block ends, as the holder goes with it; the
        // boxes further down must be shown, not held.
        written = m_vesk.WriteLogFileNote(logNumber, text);
        refusal = kept.Texts();
    }
    if (written == 0) {
        return;
    }
    const uint32_t failure = watch.FailureCode(written);
    // A lost answer or a refusal may come after the instrument took the note: the one box says what the
    // log holds.
    const QString held = HeldNoteText(logNumber, text, failure);
    if (!refusal.isEmpty()) {
        GetPromptSink().ShowBox(this, refusal.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n") + held,
                                kMessageBoxIconError);
        return;
    }
    CMVesk::ReportError(LoadMessageText(kNoteNotWrittenText), failure, kMessageBoxIconError, false,
                        ToWideString(held));
}

// The flag counts only when the read-back returns 0. Its initial false is no answer, so a failed
// read is reported as unknown instead of as a missing note.
QString CDlgPopupLogNotes::HeldNoteText(uint16_t logNumber, const CWideString& text, uint32_t failure)
{
    bool holds = false;
    bool lineGone = false;
    const uint32_t read = ReadBackAfterFailure(
        this, m_vesk, failure, [&] { return m_vesk.ReadLogEndsWithNote(logNumber, text, holds); }, lineGone);
    if (read == 0) {
        return ProgramTextString(holds ? u"The log now holds the note." : u"The log does not hold the note.");
    }
    return ReadBackFailureText(read, u"Whether the log now holds the note is unknown.");
}

bool CDlgPopupLogNotes::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the note would break the line; it does nothing there.
    if (watched == m_edit && event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event))) {
        // True consumes the key press: the edit inserts no break, and the dialog's keyPressEvent,
        // which would take it as OK, does not see it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CDlgPopupLogNotes::keyPressEvent(QKeyEvent* event)
{
    // Enter is not passed on to QDialog, which would click its default button. Other keys are, so
    // Escape still cancels.
    if (IsEnter(event)) {
        AddLogNote();
        return;
    }
    QDialog::keyPressEvent(event);
}
