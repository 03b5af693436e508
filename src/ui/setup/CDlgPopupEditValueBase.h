#pragma once
// The frame of the entry dialogs for a value an optical DO sensor corrects with (the barometric
// pressure, the salinity): the dialog's own rows, then the "Use value for power on default" box over OK
// (the default button) and Cancel. OK keeps the box's state and accepts; Cancel rejects.

#include <QDialog>

class QCheckBox;
class QPushButton;
class QString;
class QVBoxLayout;

class CDlgPopupEditValueBase : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kPowerOnDefaultCheck = 1271;

    // After Accepted: the "Use value for power on default" box.
    bool IsPowerOnDefault() const { return m_powerOnDefault; }

protected:
    CDlgPopupEditValueBase(const QString& title, QWidget* parent);

    // Closes the dialog's layout, under its own rows, with the box and the foot.
    void AddPowerOnDefaultFoot(QVBoxLayout* layout);
    QPushButton* OkButton() const { return m_ok; }

private:
    bool m_powerOnDefault = false;
    QCheckBox* m_powerOnDefaultBox = nullptr;
    QPushButton* m_ok = nullptr;
};
