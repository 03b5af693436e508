/*
 * A date and time editor that the program can update without disturbing the user. Input goes
 * through StartEditing, which sets m_editing and starts a timer; in mode 1 SetTimeByMode is
 * refused until the timer finds the focus gone from the picker and its linked controls.
 * m_settingTime marks the program's own changes, so that OnUserChange does not take them for the
 * user's. m_caretAfterDigit remembers where the last digit left the caret, so the next one can
 * continue the field.
 */
#include "controls/CDateTimeCtrlEx.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

CDateTimeCtrlEx::CDateTimeCtrlEx(QWidget* parent) : QDateTimeEdit(parent)
{
    m_editingCheck.setInterval(kEditingCheckMs);
    connect(&m_editingCheck, &QTimer::timeout, this, &CDateTimeCtrlEx::OnEditingCheck);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &CDateTimeCtrlEx::OnUserChange);
    lineEdit()->installEventFilter(this);
}

bool CDateTimeCtrlEx::SetTimeByMode(const QDateTime& time)
{
    // Mode 0 takes the time even during editing, mode 1 only outside it, and any other mode
    // refuses it.
    const bool allowed = m_updateMode == 0 || (m_updateMode == 1 && !m_editing);
    if (!allowed) {
        return false;
    }
    LeaveNoTime();
    m_settingTime = true;
    setDateTime(time);
    m_settingTime = false;
    // False also when the editor holds another value than asked for, as when it was limited to the
    // allowed range.
    return dateTime() == time;
}

namespace {
// What an empty picker shows: the spin box's text for its lowest value, which is then its value.
const QString kNoTimeText = QStringLiteral(" ");
} // namespace

void CDateTimeCtrlEx::ShowNoTime()
{
    m_noTime = true;
    m_settingTime = true;
    setSpecialValueText(kNoTimeText);
    setDateTime(minimumDateTime());
    m_settingTime = false;
}

void CDateTimeCtrlEx::LeaveNoTime()
{
    if (!m_noTime) {
        return;
    }
    m_noTime = false;
    m_settingTime = true;
    // Only the blank text goes; the value stays at the minimum until it is set or edited.
    setSpecialValueText(QString());
    m_settingTime = false;
}

void CDateTimeCtrlEx::RunClock(int run)
{
    if (run == 1) {
        StartEditing();
    } else {
        m_editingCheck.stop();
        // 0 ends editing. A value other than 0 and 1 marks editing with the timer stopped, so no
        // check ends it until StartEditing runs again.
        m_editing = run != 0;
    }
}

bool CDateTimeCtrlEx::AddLinkedControl(QWidget* control)
{
    m_linkedControls.append(control);
    return control != nullptr;
}

void CDateTimeCtrlEx::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool digit =
        typed.size() == 1 && typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9');
    if (!digit) {
        m_caretAfterDigit = -1;
        QDateTimeEdit::keyPressEvent(event);
        return;
    }
    StartEditing();
    // This must come first: it settles whether the digit replaces the field or extends it, and
    // TypeAfternoonHour acts only when nothing is selected.
    SelectFieldForTypedDigit();
    if (TypeAfternoonHour(typed.at(0))) {
        m_caretAfterDigit = -1;
        event->accept();
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
    m_caretAfterDigit = lineEdit()->hasSelectedText() ? -1 : lineEdit()->cursorPosition();
}

bool CDateTimeCtrlEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != lineEdit()) {
        return QDateTimeEdit::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        m_caretAfterDigit = -1;
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The line edit ends the click first (a drag keeps what it selected); a plain click then
        // selects the field under the caret.
        lineEdit()->event(event);
        if (!lineEdit()->hasSelectedText() && currentSection() != QDateTimeEdit::NoSection) {
            setSelectedSection(currentSection());
        }
        // The line edit has already handled the release; false would deliver it a second time.
        return true;
    }
    return false;
}

void CDateTimeCtrlEx::SelectFieldForTypedDigit()
{
    QLineEdit* edit = lineEdit();
    if (edit->hasSelectedText() || currentSection() == QDateTimeEdit::NoSection) {
        return;
    }
    const int cursor = edit->cursorPosition();
    setSelectedSection(currentSection());
    // With "1" just typed, the caret is at 1 and the field starts at 0, so the selection is
    // dropped and the next digit extends the field. A caret at the field's start keeps the
    // selection, and the digit replaces it.
    if (cursor == m_caretAfterDigit && edit->selectionStart() != cursor) {
        // Inside a field the digit goes on from the digit typed before it.
        edit->setCursorPosition(cursor);
    }
}

bool CDateTimeCtrlEx::TypeAfternoonHour(QChar digit)
{
    if (currentSection() != QDateTimeEdit::HourSection ||
        !(displayedSections() & QDateTimeEdit::AmPmSection) || lineEdit()->hasSelectedText()) {
        return false;
    }
    // "1" followed by "5" makes 15, set directly as 3 PM; "1" followed by "2" makes 12 and is left
    // to normal typing.
    const int hour = (sectionText(QDateTimeEdit::HourSection) + digit).toInt();
    if (hour < 13 || hour > 23) {
        return false;
    }
    setTime(QTime(hour, time().minute(), time().second()));
    setSelectedSection(QDateTimeEdit::MinuteSection);
    return true;
}

void CDateTimeCtrlEx::StartEditing()
{
    LeaveNoTime();
    m_editing = true;
    m_editingCheck.start();
}

void CDateTimeCtrlEx::OnUserChange()
{
    if (!m_settingTime) {
        StartEditing();
    }
}

bool CDateTimeCtrlEx::FocusOnPickerOrLinked() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        return false;
    }
    if (focus == this || isAncestorOf(focus)) {
        return true;
    }
    for (const QPointer<QWidget>& linked : m_linkedControls) {
        // Null entries are skipped; a QPointer becomes null by itself once its widget is deleted.
        if (linked && (focus == linked || linked->isAncestorOf(focus))) {
            return true;
        }
    }
    return false;
}

void CDateTimeCtrlEx::OnEditingCheck()
{
    // Mode 0 ends editing at the first tick, mode 1 at the first tick with the focus elsewhere. In
    // other modes the timer runs on and editing stays set.
    if (m_updateMode == 0 || (m_updateMode == 1 && !FocusOnPickerOrLinked())) {
        m_editingCheck.stop();
        m_editing = false;
    }
}
