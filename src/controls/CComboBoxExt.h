#pragma once
// A combo box with operations keyed by item data.

#include <QComboBox>
#include <QString>

#include <cstdint>

class CComboBoxExt : public QComboBox
{
    Q_OBJECT

public:
    static constexpr int kError = -1;

    using QComboBox::QComboBox;

    // Appends the entry; its index.
    int AddStringWithData(const QString& text, intptr_t data);
    // Selects the first entry carrying the data and returns its index; -1 for an empty list. No entry
    // with that data answers 0 and keeps the selection: callers take 0 for "nothing to change".
    int SelectByItemData(intptr_t data);
    // The data of the selected entry; -1 without a selection.
    intptr_t GetSelectedItemData() const;
    // The text of the selected entry; empty without a selection.
    QString GetSelectedText() const;
};
