#pragma once
// The level set-up's pop-up that derives the specific gravity from a water density, the latitude and the
// elevation of the site and writes it into the level record on OK.
// Until the log set-up pop-ups are built it shows only its title and a Cancel button, writes nothing and
// ends with Cancel.

#include <QDialog>

class CLevelConfigurationData_s;

class CDlgWizardLogSetupConversionAdvanced : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 208;

    explicit CDlgWizardLogSetupConversionAdvanced(QWidget* parent = nullptr);

    // The record the pop-up edits (not owned).
    void SetConfigData(CLevelConfigurationData_s* config) { m_config = config; }

private:
    CLevelConfigurationData_s* m_config = nullptr;
};
