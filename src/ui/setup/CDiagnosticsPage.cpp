/*
 * Keeps a map from control id to text between the sensor reads and the widgets. Rows enter the map
 * empty, derived pages overwrite the texts while loading, and FinishLoading copies them all to the
 * controls at once.
 */
#include "ui/setup/CDiagnosticsPage.h"

#include "controls/CLabel.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"

#include <QGridLayout>
#include <QLineEdit>

CDiagnosticsPage::CDiagnosticsPage(QWidget* parent) : CTWDialog(parent), m_grid(new QGridLayout(this)) {}

void CDiagnosticsPage::AddValueRow(int row, int column, int editId, const QString& label, int labelId)
{
    AddValueRowIn(this, m_grid, row, column, editId, label, labelId);
}

void CDiagnosticsPage::AddValueRowIn(QWidget* group, QGridLayout* grid, int row, int column, int editId,
                                     const QString& label, int labelId)
{
    auto* caption = new CLabel(group);
    if (labelId != 0) {
        SetControlId(caption, labelId);
    }
    caption->SetTransparent(true);
    caption->setText(label);
    auto* edit = new QLineEdit(group);
    SetControlId(edit, editId);
    edit->setReadOnly(true);
    grid->addWidget(caption, row, column);
    grid->addWidget(edit, row, column + 1);
    // The empty entry makes FinishLoading cover this edit even when no value is ever set for it.
    m_texts.insert(editId, QString());
}

void CDiagnosticsPage::FinishLoading()
{
    // Derived pages test this flag first, so later calls do not read the sensor again.
    m_loaded = true;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        SetControlText(FindControl<QWidget>(this, it.key()), it.value());
    }
}
