#pragma once
// The level reference reminder: asks the user to set the level reference of the connected instrument.
// Until the level reference page is built, the dialog ends at once with Cancel and shows nothing.

#include <QDialog>

class CDlgWizardLevelReferenceBase : public QDialog
{
    Q_OBJECT

public:
    explicit CDlgWizardLevelReferenceBase(int parameter, QWidget* parent = nullptr);

    int GetParameter() const { return m_parameter; }
    int exec() override;

private:
    int m_parameter;
};
