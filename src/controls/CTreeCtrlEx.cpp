/*
 * Runs item dragging on plain mouse events and delays the news of a changed selection. A press
 * remembers the item, a move beyond the drag distance starts the drag with a floating picture of
 * the row, and the release files the dragged and target items under a number and posts that number
 * to the parent, which fetches the pair with TakeDroppedItems. Items are kept as persistent
 * indexes and turned back into pointers at each use, so an index whose item has gone yields null.
 * Selection changes restart a timer, and its timeout reports the selection.
 */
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
    // Qt's own item dragging stays off, or it would compete with the press, move and release
    // handling below.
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
    // The picture has no parent widget that would delete it; outside a drag the pointer is null
    // and this does nothing.
    delete m_dragImage;
}

void CTreeCtrlEx::mousePressEvent(QMouseEvent* event)
{
    QTreeWidget::mousePressEvent(event);
    // Looked up after the base class has handled the press. Another button, or a press on empty
    // space, clears the remembered item, so no drag can start from it.
    m_pressedItem =
        IndexOf(event->button() == Qt::LeftButton ? itemAt(event->position().toPoint()) : nullptr);
    m_pressPoint = event->position().toPoint();
}

void CTreeCtrlEx::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    QTreeWidgetItem* pressed = ItemOf(m_pressedItem);
    if (!m_dragging && pressed && (event->buttons() & Qt::LeftButton) &&
        (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        // The press is forgotten even when BeginDrag refuses a root, so the refusal is not
        // repeated on further moves.
        BeginDrag(pressed, m_pressPoint);
        m_pressedItem = QPersistentModelIndex();
    }
    if (m_dragging && !ItemOf(m_dragItem)) {
        EndDrag(); // the tree was rebuilt under the drag
    }
    if (!m_dragging) {
        // A press that moves is a drag or nothing: the pointer never drags the selection along.
        if (!(event->buttons() & Qt::LeftButton)) {
            QTreeWidget::mouseMoveEvent(event);
        }
        return;
    }
    m_dragImage->move(viewport()->mapToGlobal(point) + kDragImageOffset);
    // Over empty space the last highlight and target stay; the release checks separately that the
    // pointer is on an item.
    if (QTreeWidgetItem* hovered = itemAt(point)) {
        // A root is not highlighted when it is the dragged item's own parent; it is still the target.
        const bool highlight = hovered->parent() != nullptr || hovered != ItemOf(m_dragItem)->parent();
        SetDropHighlight(highlight ? hovered : nullptr);
        m_dropTarget = IndexOf(hovered);
    }
    event->accept();
}

void CTreeCtrlEx::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    m_pressedItem = QPersistentModelIndex();
    if (!m_dragging) {
        return;
    }
    // Both items are resolved before EndDrag, which clears their indexes.
    QTreeWidgetItem* dragged = ItemOf(m_dragItem);
    QTreeWidgetItem* target = ItemOf(m_dropTarget);
    EndDrag();
    const QTreeWidgetItem* underPointer = itemAt(event->position().toPoint());
    // A target below the dragged item is refused, since moving a branch into itself would cut it
    // off from the tree.
    if (!dragged || !target || target == dragged || !underPointer || IsBelow(target, dragged)) {
        return;
    }
    const uintptr_t drop = ++m_lastDrop;
    m_drops.emplace(drop, std::make_pair(IndexOf(dragged), IndexOf(target)));
    // The pair is stored before the post, so the number is known when the message arrives; a
    // failed post takes it out again, as nobody would fetch it.
    if (!PostRegisteredMessage(parentWidget(), WindowMessage::TreeItemDropped, drop)) {
        m_drops.erase(drop);
    }
}

bool CTreeCtrlEx::TakeDroppedItems(uintptr_t drop, QTreeWidgetItem*& dragged, QTreeWidgetItem*& target)
{
    dragged = nullptr;
    target = nullptr;
    const auto found = m_drops.find(drop);
    if (found == m_drops.end()) {
        return false;
    }
    dragged = ItemOf(found->second.first);
    target = ItemOf(found->second.second);
    // The entry goes whether or not its items still exist, so a number can be redeemed once.
    m_drops.erase(found);
    if (!dragged || !target) {
        dragged = nullptr;
        target = nullptr;
        return false;
    }
    return true;
}

QPersistentModelIndex CTreeCtrlEx::IndexOf(QTreeWidgetItem* item) const
{
    return item ? QPersistentModelIndex(indexFromItem(item)) : QPersistentModelIndex();
}

QTreeWidgetItem* CTreeCtrlEx::ItemOf(const QPersistentModelIndex& index) const
{
    return index.isValid() ? itemFromIndex(index) : nullptr;
}

void CTreeCtrlEx::BeginDrag(QTreeWidgetItem* item, const QPoint& point)
{
    if (!item->parent()) {
        return; // roots stay where they are
    }
    m_dragItem = IndexOf(item);
    m_dropTarget = QPersistentModelIndex();
    m_dragging = true;
    // The drag image: the item's row as drawn, following the pointer over the whole screen.
    m_dragImage = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    // Without this the picture could catch the mouse events meant for the tree.
    m_dragImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dragImage->setPixmap(viewport()->grab(visualItemRect(item)));
    m_dragImage->move(viewport()->mapToGlobal(point) + kDragImageOffset);
    m_dragImage->show();
    // The grab brings moves and the release to the viewport even when the pointer has left it;
    // EndDrag must give it back.
    viewport()->grabMouse();
}

void CTreeCtrlEx::EndDrag()
{
    m_dragging = false;
    viewport()->releaseMouse();
    delete m_dragImage;
    m_dragImage = nullptr;
    SetDropHighlight(nullptr);
    m_dragItem = QPersistentModelIndex();
    m_dropTarget = QPersistentModelIndex();
}

void CTreeCtrlEx::SetDropHighlight(QTreeWidgetItem* item)
{
    // Moves within the same row cause no repaint.
    if (ItemOf(m_dropHighlight) != item) {
        m_dropHighlight = IndexOf(item);
        viewport()->update();
    }
}

void CTreeCtrlEx::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const
{
    if (m_dropHighlight.isValid() && index == m_dropHighlight) {
        // The target is painted as if selected through a copy of the option; the real selection is
        // untouched.
        QStyleOptionViewItem highlighted = option;
        highlighted.state |= QStyle::State_Selected;
        QTreeWidget::drawRow(painter, highlighted, index);
        return;
    }
    QTreeWidget::drawRow(painter, option, index);
}

bool CTreeCtrlEx::IsBelow(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) const
{
    // The walk begins at the parent, so an item does not count as below itself; the release tests
    // that case on its own.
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
    // The selection is read when the wait ends, not when it began, and one that is empty by then
    // is not reported.
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (!selected.isEmpty()) {
        emit selectionSettled(selected.first());
    }
}
