/*
 * Holds the salinity as text: SetSalinityValue formats the number into the field, each edit is
 * filtered and decides whether OK is enabled, and GetSalinityValue parses the text again.
 * m_salinityText is the shared state and must match the field, since the filter and the getter
 * both work from it.
 */
#include "ui/setup/CDlgPopupEditSalinity.h"

#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/DialogUtilities.h"
#include "controls/NumericTextFilter.h"
#include "controls/WidgetTexts.h"
#include "ui/setup/BaroEntryTexts.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr uint16_t kPracticalSalinityUnit = 97;
constexpr unsigned kDisplayDigits = 6;
constexpr unsigned kEntryLimit = 10;

} // namespace

CDlgPopupEditSalinity::CDlgPopupEditSalinity(QWidget* parent)
    : CDlgPopupEditValueBase(ProgramTextString(u"Edit Salinity Values"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto* label = new CLabel(this);
    SetControlId(label, kSalinityLabel);
    label->setText(ProgramTextString(u"Salinity (PSU):"));
    label->SetTransparent(true);
    m_edit = new QLineEdit(this);
    SetControlId(m_edit, kSalinityEdit);
    auto* range = new CLabel(this);
    SetControlId(range, kRangeLabel);
    range->SetTransparent(true);
    // Set once here, because the limits are constants and there is no unit to choose.
    range->setText(BaroRangeText(kLowestSalinity, kHighestSalinity, kPracticalSalinityUnit));
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_edit, 0, 1);
    grid->addWidget(range, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    AddPowerOnDefaultFoot(layout);

    connect(m_edit, &QLineEdit::textEdited, this, &CDlgPopupEditSalinity::OnSalinityEdited);
}

void CDlgPopupEditSalinity::SetSalinityValue(double psu)
{
    m_salinityText = FormatSignificantDigits(psu, kDisplayDigits);
    m_edit->setText(m_salinityText);
}

double CDlgPopupEditSalinity::GetSalinityValue() const
{
    // The result has the precision of the text: a host value of 35.12341 is shown as 35.1234 and
    // comes back as 35.1234. Text that is no number gives 0.0, which looks like a real salinity of
    // 0; OnSalinityEdited disables OK for such text.
    return BaroEntryNumber(m_salinityText).value_or(0.0);
}

void CDlgPopupEditSalinity::OnSalinityEdited()
{
    m_salinityText = FilterNumericText(m_salinityText, m_edit->text(), false, true, kEntryLimit);
    if (m_edit->text() != m_salinityText) {
        // setText does not raise textEdited, so putting the filtered text back does not call this
        // handler again.
        m_edit->setText(m_salinityText);
    }
    m_edit->end(false);
    m_edit->setFocus();
    const std::optional<double> salinity = BaroEntryNumber(m_salinityText);
    // Both limits are included: 0 and 42 enable OK, 42.5 does not. The test for a number comes
    // first, so an empty result is not dereferenced.
    OkButton()->setEnabled(salinity && *salinity >= kLowestSalinity && *salinity <= kHighestSalinity);
}
