#include "ui/logging/CDlgPopupLogNotes.h"

CDlgPopupLogNotes::CDlgPopupLogNotes(CMVesk& vesk, QWidget* parent) : QDialog(parent), m_vesk(vesk) {}

int CDlgPopupLogNotes::exec()
{
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
}
