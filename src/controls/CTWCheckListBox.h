#pragma once
// A list of entries that each carry a check box, the user toggling them by the box.

#include <QListWidget>
#include <QString>

class CTWCheckListBox : public QListWidget
{
    Q_OBJECT

public:
    using QListWidget::QListWidget;

    // Appends an unchecked entry; its index.
    int AddString(const QString& text);
    bool GetCheck(int index) const;
    void SetCheck(int index, bool checked);
};
