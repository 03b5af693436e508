#pragma once
// "Edit Salinity Values": the salinity (0 to 42 PSU) an optical DO sensor corrects with, and whether
// it becomes the power-on default. Nothing reaches the instrument: the host reads both after OK.

#include "ui/setup/CDlgPopupEditValueBase.h"

#include <QString>

class QLineEdit;

class CDlgPopupEditSalinity : public CDlgPopupEditValueBase
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 565;
    static constexpr int kSalinityLabel = 1276;
    static constexpr int kSalinityEdit = 1275;
    static constexpr int kRangeLabel = 1274;
    static constexpr double kLowestSalinity = 0.0;
    static constexpr double kHighestSalinity = 42.0;

    explicit CDlgPopupEditSalinity(QWidget* parent = nullptr);

    // Before exec(): the current salinity in PSU, shown with 6 significant digits.
    void SetSalinityValue(double psu);
    // The salinity text read as a number.
    double GetSalinityValue() const;

private:
    void OnSalinityEdited();

    QString m_salinityText;
    QLineEdit* m_edit = nullptr;
};
