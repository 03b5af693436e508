#pragma once
// A date-time picker that an owner refreshes from a running clock every second. In update mode 1 it
// stops taking those refreshes while the user edits it: from a typed digit or a change until the focus
// has left both the picker and its linked controls (the button that applies the time, say).
// Typing works field by field, as a technician expects: a click selects the field under the pointer,
// a digit typed wherever the caret stands in a field replaces the whole field and the next digit goes on
// from it, and "14" typed into a 12-hour field gives 2 PM; Up and Down keep stepping the field.

#include <QDateTimeEdit>
#include <QList>
#include <QPointer>
#include <QTimer>

class CDateTimeCtrlEx : public QDateTimeEdit
{
    Q_OBJECT

public:
    static constexpr int kEditingCheckMs = 1000;

    explicit CDateTimeCtrlEx(QWidget* parent = nullptr);

    // 0 always refreshed, 1 not while the user edits it or a linked control, anything else never.
    void SetUpdateMode(unsigned mode) { m_updateMode = mode; }
    unsigned GetUpdateMode() const { return m_updateMode; }
    // Sets the time when the mode lets it; false when it did not.
    bool SetTimeByMode(const QDateTime& time);
    // Shows no time (an empty field) until a time is set or the user edits the picker: it holds no time
    // that has been read.
    void ShowNoTime();
    bool ShowsNoTime() const { return m_noTime; }
    // 1 raises the editing flag and starts the check; anything else stops the check and stores the value.
    void RunClock(int run);
    // Keeps the picker in editing while the focus is on the control (not owned); false, though stored,
    // for a null one.
    bool AddLinkedControl(QWidget* control);
    bool IsEditing() const { return m_editing; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The line edit takes the clicks on the text: a click there selects the field under the pointer.
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // Each tick of the editing check.
    void OnEditingCheck();

private:
    void StartEditing();
    void OnUserChange();
    // The picker shows its time again.
    void LeaveNoTime();
    bool FocusOnPickerOrLinked() const;
    // A digit typed where no field text is selected: unless the caret stands inside the field just after
    // the digit typed before it, the field is selected, so the digit replaces it instead of being
    // refused or put between the field's digits.
    void SelectFieldForTypedDigit();
    // True when the digit ends an hour of 13 to 23 in a 12-hour field; that hour is then set.
    bool TypeAfternoonHour(QChar digit);

    bool m_editing = false;
    QList<QPointer<QWidget>> m_linkedControls;
    unsigned m_updateMode = 0;
    bool m_settingTime = false;
    bool m_noTime = false;
    // Where the caret stood after the last typed digit; -1 once a click or another key has moved it.
    int m_caretAfterDigit = -1;
    QTimer m_editingCheck;
};
