/*
 * Steps a number that lives as text in another edit. Buttons and the buddy's Up and Down keys,
 * caught by an event filter, both lead to Step, which takes the buddy's number if it is valid or
 * else the stored position, moves it by one within the range, writes it back and emits
 * PositionChanged.
 */
#include "controls/CUpDownControl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

CUpDownControl::CUpDownControl(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (const auto& [button, arrow] : {std::pair{m_up, Qt::UpArrow}, std::pair{m_down, Qt::DownArrow}}) {
        button->setArrowType(arrow);
        button->setAutoRepeat(true);
        // The buttons take no focus, so the buddy keeps it while they are clicked.
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedWidth(width);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CUpDownControl::SetBuddy(QLineEdit* buddy)
{
    // The old buddy is released first, so that a single edit is watched.
    if (m_buddy) {
        m_buddy->removeEventFilter(this);
    }
    m_buddy = buddy;
    if (m_buddy) {
        m_buddy->installEventFilter(this);
        setFixedHeight(m_buddy->sizeHint().height());
    }
}

void CUpDownControl::SetRange(int lower, int upper)
{
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
    // The clamped position is neither written into the buddy nor signalled here.
    m_position = std::clamp(m_position, m_lower, m_upper);
}

void CUpDownControl::SetPos(int position)
{
    m_position = std::clamp(position, m_lower, m_upper);
    WriteBuddy();
    emit PositionChanged(m_position);
}

int CUpDownControl::GetPos() const
{
    int value = 0;
    return ReadBuddy(value) ? value : m_position;
}

void CUpDownControl::Step(int direction)
{
    const int from = GetPos();
    const int to = std::clamp(direction > 0 ? from + 1 : from - 1, m_lower, m_upper);
    m_position = to;
    int shown = 0;
    // At the end of the range the number does not move. With 0 to 100 and the buddy at "100", a
    // step up changes nothing; with "abc" there and 100 stored, the step writes "100" back and
    // signals it.
    if (to != from || !ReadBuddy(shown) || shown != to) {
        WriteBuddy();
        emit PositionChanged(m_position);
    }
}

bool CUpDownControl::ReadBuddy(int& value) const
{
    if (!m_buddy) {
        return false;
    }
    bool ok = false;
    // The whole trimmed text must be a number: " 12 " reads as 12, "12a" fails.
    const int read = m_buddy->text().trimmed().toInt(&ok, 10);
    if (!ok || read < m_lower || read > m_upper) {
        return false;
    }
    value = read;
    return true;
}

void CUpDownControl::WriteBuddy()
{
    if (m_buddy) {
        m_buddy->setText(QString::asprintf("%d", m_position));
    }
}

bool CUpDownControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            // The key is consumed, so the edit does not act on it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
