#pragma once
// The up-down control (spinner) beside a buddy edit that holds its number. The arrows, and the Up and
// Down keys while the buddy has the focus, step the number by one within the range and write it into
// the buddy as plain digits ("%d", never a thousands separator). A buddy text that is not a number in
// the range steps from the last position set or stepped to. The buddy stays a plain edit: what the
// user types there is the owner's to check. User-interface thread only.

#include <QWidget>

class QLineEdit;
class QToolButton;

class CUpDownControl : public QWidget
{
    Q_OBJECT

public:
    explicit CUpDownControl(QWidget* parent = nullptr);

    // The edit that shows the number (not owned; null detaches it).
    void SetBuddy(QLineEdit* buddy);
    QLineEdit* GetBuddy() const { return m_buddy; }
    // Both ends included; given the other way round they are swapped. The position is clamped into it.
    void SetRange(int lower, int upper);
    int GetLower() const { return m_lower; }
    int GetUpper() const { return m_upper; }
    // Clamps the position into the range and writes it into the buddy.
    void SetPos(int position);
    // The buddy's number when it is one within the range, else the last position.
    int GetPos() const;
    // One step up (+1) or down (-1) from GetPos, kept within the range; the buddy shows the result.
    void Step(int direction);

signals:
    // After a step or SetPos, with the new position.
    void PositionChanged(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ReadBuddy(int& value) const;
    void WriteBuddy();

    QLineEdit* m_buddy = nullptr;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_lower = 0;
    int m_upper = 100;
    int m_position = 0;
};
