#pragma once
// The data browser tree: the user drags an item onto another and the tree posts the drop to its parent
// window (WindowMessage::TreeItemDropped, wParam the dragged item, lParam the target, both
// QTreeWidgetItem*); and a burst of selection changes is told once, the last, after it has stayed
// for 500 ms (selectionSettled). The drag is the tree's own press, move and release handling, with no
// drag-and-drop session of the platform.

#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

class QLabel;

class CTreeCtrlEx : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr int kSelectionSettleMs = 500;

    explicit CTreeCtrlEx(QWidget* parent = nullptr);
    ~CTreeCtrlEx() override;

    bool IsDragging() const { return m_dragging; }
    QTreeWidgetItem* DropHighlight() const { return m_dropHighlight; }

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
    void OnSelectionChanged();
    void OnSelectionSettled();

    QTreeWidgetItem* m_pressedItem = nullptr;
    QPoint m_pressPoint;
    QTreeWidgetItem* m_dragItem = nullptr;
    QTreeWidgetItem* m_dropTarget = nullptr;
    QTreeWidgetItem* m_dropHighlight = nullptr;
    bool m_dragging = false;
    QLabel* m_dragImage = nullptr;
    QTimer m_selectionSettle;
};
