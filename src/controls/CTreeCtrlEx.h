#pragma once
// The data browser tree: the user drags an item onto another and the tree posts the drop to its parent
// window (WindowMessage::TreeItemDropped, wParam the drop's number for TakeDroppedItems); and a burst
// of selection changes is told once, the last, after it has stayed for 500 ms (selectionSettled). The
// drag is the tree's own press, move and release handling, with no drag-and-drop session of the
// platform. The drag and the posted drop hold the items by persistent model indexes, so a rebuild of
// the tree meanwhile leaves nothing dangling: a drop whose items are gone is not handed out.

#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <cstdint>
#include <map>
#include <utility>

class QLabel;

class CTreeCtrlEx : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr int kSelectionSettleMs = 500;

    explicit CTreeCtrlEx(QWidget* parent = nullptr);
    ~CTreeCtrlEx() override;

    bool IsDragging() const { return m_dragging; }
    QTreeWidgetItem* DropHighlight() const { return ItemOf(m_dropHighlight); }
    // The dragged and the target item of the posted drop of that number, once: false when the drop
    // is unknown, was taken already or one of its items is gone.
    bool TakeDroppedItems(uintptr_t drop, QTreeWidgetItem*& dragged, QTreeWidgetItem*& target);

signals:
    // The selection changed and stayed; a direct call of the owner on the user-interface thread.
    void selectionSettled(QTreeWidgetItem* selected);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    void BeginDrag(QTreeWidgetItem* item, const QPoint& point);
    void EndDrag();
    void SetDropHighlight(QTreeWidgetItem* item);
    bool IsBelow(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) const;
    QPersistentModelIndex IndexOf(QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemOf(const QPersistentModelIndex& index) const;
    void OnSelectionChanged();
    void OnSelectionSettled();

    QPersistentModelIndex m_pressedItem;
    QPoint m_pressPoint;
    QPersistentModelIndex m_dragItem;
    QPersistentModelIndex m_dropTarget;
    QPersistentModelIndex m_dropHighlight;
    // Posted drops not taken yet, by number: the dragged item and the target.
    std::map<uintptr_t, std::pair<QPersistentModelIndex, QPersistentModelIndex>> m_drops;
    uintptr_t m_lastDrop = 0;
    bool m_dragging = false;
    QLabel* m_dragImage = nullptr;
    QTimer m_selectionSettle;
};
