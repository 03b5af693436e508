#pragma once
// The wizard-state files "LgCfgWizard.dat" and "LevelCfgWizard.dat" in the per-user
// application-data folder.

#include "services/ILogDataHandler.h"

class CWizardStateStore : public ILogDataHandler
{
public:
    int SaveLogSetupWizardData(uint16_t index, const CLogConfigurationData_s& data) override;
    int LoadLogSetupWizardData(uint16_t index, CLogConfigurationData_s& data) override;
    int SaveLevelSetupWizardData(const CLevelConfigurationData_s& data) override;
    int LoadLevelSetupWizardData(CLevelConfigurationData_s& data) override;
};
