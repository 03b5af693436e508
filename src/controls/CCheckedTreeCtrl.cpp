/*
 * Gives a tree its own check box rules. A click on a box and the Space key both go to
 * OnItemCheckToggled, which toggles the item, carries the new state down its subtree and then
 * adjusts the parent. Each change passes through SetCheck, which emits checkChanged at once, so a
 * slot can run while the tree is only partly updated. m_checkingEnabled stops only these user
 * toggles; SetCheck and the subtree methods work regardless.
 */
#include "controls/CCheckedTreeCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

CCheckedTreeCtrl::CCheckedTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
}

bool CCheckedTreeCtrl::IsChecked(const QTreeWidgetItem* item) const
{
    return item && item->checkState(0) == Qt::Checked;
}

bool CCheckedTreeCtrl::SetCheck(QTreeWidgetItem* item, bool checked)
{
    if (!item) {
        return false;
    }
    // The check is shown by the view but not user-checkable, so Qt's own toggling stays out.
    item->setFlags(item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate));
    // Storing a check state is also what makes the view draw a box for the item.
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    // Emitted even when the item already had the requested state.
    emit checkChanged();
    return true;
}

void CCheckedTreeCtrl::SetSubtreeCheck(QTreeWidgetItem* item, bool checked)
{
    if (!item) {
        return;
    }
    SetCheck(item, checked);
    for (int i = 0; i < item->childCount(); ++i) {
        SetSubtreeCheck(item->child(i), checked);
    }
}

void CCheckedTreeCtrl::CheckSubtree(QTreeWidgetItem* item)
{
    SetSubtreeCheck(item, true);
}

void CCheckedTreeCtrl::UncheckSubtree(QTreeWidgetItem* item)
{
    SetSubtreeCheck(item, false);
}

void CCheckedTreeCtrl::ToggleCheck(QTreeWidgetItem* item)
{
    SetCheck(item, !IsChecked(item));
}

bool CCheckedTreeCtrl::AreAllChildrenChecked(const QTreeWidgetItem* item) const
{
    if (!item || item->childCount() == 0) {
        return false;
    }
    for (int i = 0; i < item->childCount(); ++i) {
        if (!IsChecked(item->child(i))) {
            return false;
        }
    }
    return true;
}

bool CCheckedTreeCtrl::AreSiblingsChecked(const QTreeWidgetItem* item) const
{
    // The item counts among its siblings. A top-level item has no parent and so gives false.
    return item && AreAllChildrenChecked(item->parent());
}

void CCheckedTreeCtrl::OnItemCheckToggled(QTreeWidgetItem* item)
{
    if (!m_checkingEnabled || !item) {
        return;
    }
    ToggleCheck(item);
    QTreeWidgetItem* parentItem = item->parent();
    // ToggleCheck has already run, so this reads the new state. The subtree pass sets the item
    // once more: unchecking a leaf under a parent emits checkChanged three times.
    if (!IsChecked(item)) {
        UncheckSubtree(item);
        if (parentItem) {
            SetCheck(parentItem, false);
        }
    } else {
        CheckSubtree(item);
        // With two of three children checked the parent stays as it was; checking the third checks
        // it.
        if (parentItem && AreAllChildrenChecked(parentItem)) {
            SetCheck(parentItem, true);
        }
    }
    setCurrentItem(item);
    setFocus();
}

QRect CCheckedTreeCtrl::CheckBoxRect(QTreeWidgetItem* item) const
{
    if (!item) {
        return QRect();
    }
    const QModelIndex index = indexFromItem(item);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // initViewItemOption fills in only the view's settings, so the item's box and state are added
    // by hand for the style to place the indicator.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = item->checkState(0);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

bool CCheckedTreeCtrl::IsOnCheckBox(QTreeWidgetItem* item, const QPoint& point) const
{
    return item && CheckBoxRect(item).contains(point);
}

void CCheckedTreeCtrl::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && IsOnCheckBox(item, event->position().toPoint())) {
        // The press is consumed even while checking is disabled, so a click on a box then does
        // nothing.
        OnItemCheckToggled(item);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CCheckedTreeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // The press on a box was kept from QTreeWidget, so its release is kept from it as well.
    if (event->button() == Qt::LeftButton && IsOnCheckBox(item, event->position().toPoint())) {
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void CCheckedTreeCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && currentItem()) {
        OnItemCheckToggled(currentItem());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
