/*
 * Handles check box entries by row index; an index without an entry reads as unchecked and is
 * ignored when set.
 */
#include "controls/CTWCheckListBox.h"

int CTWCheckListBox::AddString(const QString& text)
{
    // Passing the list as parent appends the entry at once.
    auto* entry = new QListWidgetItem(text, this);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(Qt::Unchecked);
    return row(entry);
}

bool CTWCheckListBox::GetCheck(int index) const
{
    const QListWidgetItem* entry = item(index);
    return entry && entry->checkState() == Qt::Checked;
}

void CTWCheckListBox::SetCheck(int index, bool checked)
{
    if (QListWidgetItem* entry = item(index)) {
        entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}
