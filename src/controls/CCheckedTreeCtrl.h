#pragma once
// A tree whose items carry a check box. Checking or unchecking an item does the same to its whole
// subtree and then updates its parent (one level only: the grandparent stays as it was). The checks
// are the program's own, not Qt's tristate: Qt never toggles an item by itself here.

#include <QTreeWidget>

class CCheckedTreeCtrl : public QTreeWidget
{
    Q_OBJECT

public:
    explicit CCheckedTreeCtrl(QWidget* parent = nullptr);

    void SetCheckingEnabled(bool enabled) { m_checkingEnabled = enabled; }
    bool IsChecked(const QTreeWidgetItem* item) const;
    // Checks or unchecks the item and tells the owner (checkChanged).
    bool SetCheck(QTreeWidgetItem* item, bool checked);
    // The item and all its descendants, depth first, each change told.
    void CheckSubtree(QTreeWidgetItem* item);
    void UncheckSubtree(QTreeWidgetItem* item);
    // Checked becomes unchecked, anything else checked.
    void ToggleCheck(QTreeWidgetItem* item);
    // False for an item without children or with any child not checked.
    bool AreAllChildrenChecked(const QTreeWidgetItem* item) const;
    bool AreSiblingsChecked(const QTreeWidgetItem* item) const;
    // A toggle by the user: the subtree follows, then the parent; the item becomes the current one.
    void OnItemCheckToggled(QTreeWidgetItem* item);
    // Where the item's check box is drawn, in viewport coordinates.
    QRect CheckBoxRect(QTreeWidgetItem* item) const;

signals:
    // Sent after every change of a check.
    void checkChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetSubtreeCheck(QTreeWidgetItem* item, bool checked);
    bool IsOnCheckBox(QTreeWidgetItem* item, const QPoint& point) const;

    bool m_checkingEnabled = true;
};
