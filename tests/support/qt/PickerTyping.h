#pragma once
// Types into one field of a date or time picker as a technician does: a click on the field's first
// character (or between its characters: before the one at caretInField), then the keys.

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>

inline void ClickFieldAndType(QDateTimeEdit* picker, QDateTimeEdit::Section field, const char* keys,
                              int caretInField = 0)
{
    picker->setFocus();
    picker->setSelectedSection(field);
    QLineEdit* edit = picker->findChild<QLineEdit*>();
    const int start = edit->selectionStart() + caretInField;
    int x = 0;
    while (x < edit->width() && edit->cursorPositionAt(QPoint(x + 1, edit->height() / 2)) <= start) {
        ++x;
    }
    edit->deselect();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, edit->height() / 2));
    QTest::keyClicks(picker, keys);
}
