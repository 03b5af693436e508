#pragma once
// The level set-up's pop-up that derives the local gravitational factor (0.9 to 1.1) from the latitude and
// the elevation of the site and writes it into the level record on OK.
// Until the log set-up pop-ups are built it shows only its title and a Cancel button, writes nothing and
// ends with Cancel.

#include <QDialog>

class CLevelConfigurationData_s;

class CDlgWizardLogSetupDynamicSpGravity : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 210;

    explicit CDlgWizardLogSetupDynamicSpGravity(QWidget* parent = nullptr);

    // The record the pop-up edits (not owned).
    void SetConfigData(CLevelConfigurationData_s* config) { m_config = config; }

private:
    CLevelConfigurationData_s* m_config = nullptr;
};
