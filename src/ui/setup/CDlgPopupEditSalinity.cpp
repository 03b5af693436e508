#include "ui/setup/CDlgPopupEditSalinity.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/NumericTextFilter.h"
#include "controls/PopupSkin.h"
#include "ui/setup/BaroEntryTexts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr uint16_t kPracticalSalinityUnit = 97;
constexpr unsigned kDisplayDigits = 6;
constexpr unsigned kEntryLimit = 10;

} // namespace

CDlgPopupEditSalinity::CDlgPopupEditSalinity(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Edit Salinity Values"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* label = new CLabel(this);
    SetControlId(label, kSalinityLabel);
    label->setText(QStringLiteral("Salinity (PSU):"));
    label->SetTransparent(true);
    m_edit = new QLineEdit(this);
    SetControlId(m_edit, kSalinityEdit);
    auto* range = new CLabel(this);
    SetControlId(range, kRangeLabel);
    range->SetTransparent(true);
    range->setText(BaroRangeText(kLowestSalinity, kHighestSalinity, kPracticalSalinityUnit));
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_edit, 0, 1);
    grid->addWidget(range, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    m_powerOnDefaultBox = new QCheckBox(QStringLiteral("Use value for power on default"), this);
    SetControlId(m_powerOnDefaultBox, kPowerOnDefaultCheck);
    layout->addWidget(m_powerOnDefaultBox);
    layout->addStretch(1);
    const PopupFoot foot = AddPopupFoot(this, layout);
    m_ok = foot.ok;
    m_ok->setDefault(true);

    connect(m_edit, &QLineEdit::textEdited, this, &CDlgPopupEditSalinity::OnSalinityEdited);
    connect(m_ok, &QAbstractButton::clicked, this, &CDlgPopupEditSalinity::OnOk);
    connect(foot.cancel, &QAbstractButton::clicked, this, &QDialog::reject);
}

void CDlgPopupEditSalinity::SetSalinityValue(double psu)
{
    m_salinityText = FormatSignificantDigits(psu, kDisplayDigits);
    m_edit->setText(m_salinityText);
}

double CDlgPopupEditSalinity::GetSalinityValue() const
{
    return BaroEntryNumber(m_salinityText);
}

void CDlgPopupEditSalinity::OnSalinityEdited()
{
    m_salinityText = FilterNumericText(m_salinityText, m_edit->text(), false, true, kEntryLimit);
    if (m_edit->text() != m_salinityText) {
        m_edit->setText(m_salinityText);
    }
    m_edit->end(false);
    m_edit->setFocus();
    const double salinity = GetSalinityValue();
    m_ok->setEnabled(!m_salinityText.isEmpty() && salinity >= kLowestSalinity &&
                     salinity <= kHighestSalinity);
}

void CDlgPopupEditSalinity::OnOk()
{
    m_powerOnDefault = m_powerOnDefaultBox->isChecked();
    accept();
}
