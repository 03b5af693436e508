#pragma once
// "Total Dissolved Solids Setup": reads the instrument's TDS factor into its one page, lets the user
// change it and writes it back on Finish.

#include <QDialog>

class CDlgPopupSensorSetup_TDS;
class CMVesk;

class CDlgWizardTdsSetupBase : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 230;
    static constexpr int kFinishButton = 1177;
    static constexpr int kBandImage = 1838;

    explicit CDlgWizardTdsSetupBase(CMVesk& vesk, QWidget* parent = nullptr);

    CDlgPopupSensorSetup_TDS& Page() { return *m_page; }

private:
    // Writes a checked factor and closes with Accepted whatever the write gave; a refused one stays.
    void OnFinish();

    CDlgPopupSensorSetup_TDS* m_page = nullptr;
};
