#include "controls/CTreeCtrlEx.h"

#include "controls/WindowMessages.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

namespace {

// The drag image stands this far right of and below the pointer.
constexpr QPoint kDragImageOffset(15, 15);

} // namespace

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    m_selectionSettle.setSingleShot(true);
    m_selectionSettle.setInterval(kSelectionSettleMs);
    connect(&m_selectionSettle, &QTimer::timeout, this, &CTreeCtrlEx::OnSelectionSettled);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CTreeCtrlEx::OnSelectionChanged);
}

CTreeCtrlEx::~CTreeCtrlEx()
{
    // Nothing pending is told once the tree is going.
    m_selectionSettle.stop();
    delete m_dragImage;
}

void CTreeCtrlEx::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    m_pressedItem = event->button() == Qt::LeftButton ? itemAt(event->position().toPoint()) : nullptr;
    m_pressPoint = event->position().toPoint();
}

void CTreeCtrlEx::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (!m_dragging && m_pressedItem && (event->buttons() & Qt::LeftButton) &&
        (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        BeginDrag(m_pressedItem, m_pressPoint);
        m_pressedItem = nullptr;
    }
    if (!m_dragging) {
        // A press that moves is a drag or nothing: the pointer never drags the selection along.
        if (!(event->buttons() & Qt::LeftButton)) {
            QTreeWidget::mouseMoveEvent(event);
        }
        return;
    }
    m_dragImage->move(viewport()->mapToGlobal(point) + kDragImageOffset);
    if (QTreeWidgetItem* hovered = itemAt(point)) {
        // A root is not highlighted when it is the dragged item's own parent; it is still the target.
        const bool highlight = hovered->parent() != nullptr || hovered != m_dragItem->parent();
        SetDropHighlight(highlight ? hovered : nullptr);
        m_dropTarget = hovered;
    }
    event->accept();
}

void CTreeCtrlEx::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    m_pressedItem = nullptr;
    if (!m_dragging) {
        return;
    }
    QTreeWidgetItem* dragged = m_dragItem;
    QTreeWidgetItem* target = m_dropTarget;
    EndDrag();
    const QTreeWidgetItem* underPointer = itemAt(event->position().toPoint());
    if (!target || target == dragged || !underPointer || IsBelow(target, dragged)) {
        return;
    }
    PostRegisteredMessage(parentWidget(), WindowMessage::TreeItemDropped,
                          reinterpret_cast<uintptr_t>(dragged), reinterpret_cast<intptr_t>(target));
}

void CTreeCtrlEx::BeginDrag(QTreeWidgetItem* item, const QPoint& point)
{
    if (!item->parent()) {
        return; // roots stay where they are
    }
    m_dragItem = item;
    m_dropTarget = nullptr;
    m_dragging = true;
    // The drag image: the item's row as drawn, following the pointer over the whole screen.
    m_dragImage = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    m_dragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragImage->setPixmap(viewport()->grab(visualItemRect(item)));
    m_dragImage->move(viewport()->mapToGlobal(point) + kDragImageOffset);
    m_dragImage->show();
    viewport()->grabMouse();
}

void CTreeCtrlEx::EndDrag()
{
    m_dragging = false;
    viewport()->releaseMouse();
    delete m_dragImage;
    m_dragImage = nullptr;
    SetDropHighlight(nullptr);
    m_dragItem = nullptr;
    m_dropTarget = nullptr;
}

void CTreeCtrlEx::SetDropHighlight(QTreeWidgetItem* item)
{
    if (m_dropHighlight != item) {
        m_dropHighlight = item;
        viewport()->update();
    }
}

void CTreeCtrlEx::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const
{
    if (m_dropHighlight && index == indexFromItem(m_dropHighlight)) {
        QStyleOptionViewItem highlighted = option;
        highlighted.state |= QStyle::State_Selected;
        QTreeWidget::drawRow(painter, highlighted, index);
        return;
    }
    QTreeWidget::drawRow(painter, option, index);
}

bool CTreeCtrlEx::IsBelow(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) const
{
    for (const QTreeWidgetItem* up = item->parent(); up; up = up->parent()) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
}

void CTreeCtrlEx::OnSelectionChanged()
{
    // Each change restarts the wait, so only the last of a burst is told.
    m_selectionSettle.start();
}

void CTreeCtrlEx::OnSelectionSettled()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty()) {
        emit selectionSettled(selected.first());
    }
}
