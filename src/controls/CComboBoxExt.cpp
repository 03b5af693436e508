/*
 * Stores an integer with each entry as a qlonglong variant and finds entries by it, searching from
 * the top.
 */
#include "controls/CComboBoxExt.h"

#include <QVariant>

int CComboBoxExt::AddStringWithData(const QString& text, intptr_t data)
{
    addItem(text, QVariant::fromValue<qlonglong>(data));
    return count() - 1;
}

int CComboBoxExt::SelectByItemData(intptr_t data)
{
    if (count() <= 0) {
        return kError;
    }
    for (int i = 0; i < count(); ++i) {
        // An entry without data reads as 0 and so matches a search for 0.
        if (itemData(i).toLongLong() == data) {
            setCurrentIndex(i);
            return currentIndex() == i ? i : kError;
        }
    }
    // A match at entry 0 returns 0 too; GetSelectedItemData tells the two apart.
    return 0;
}

intptr_t CComboBoxExt::GetSelectedItemData() const
{
    const int selected = currentIndex();
    return selected < 0 ? -1 : static_cast<intptr_t>(itemData(selected).toLongLong());
}

QString CComboBoxExt::GetSelectedText() const
{
    const int selected = currentIndex();
    return selected < 0 ? QString() : itemText(selected);
}
