#pragma once
// A log set-up wizard host for testing pages without the frame: the test's instrument and settings,
// a fixed "now", and a record of the frame operations the pages asked for.

#include "foundation/SystemTypes.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "ui/logging/ILogSetupWizardHost.h"

#include <optional>
#include <vector>

class FakeLogSetupWizardHost : public ILogSetupWizardHost
{
public:
    FakeLogSetupWizardHost(CMVesk& vesk, ISettings& settings) : m_vesk(vesk), m_settings(settings) {}

    CMVesk& Vesk() override { return m_vesk; }
    ISettings& Settings() override { return m_settings; }
    SYSTEMTIME Now() override { return now; }
    bool IsEditMode() const override { return editMode; }
    uint16_t GetLogNumber() const override { return logNumber; }
    int LoadLastUsedEntries(int index) override
    {
        loadedEntries.push_back(index);
        return 1;
    }
    int LoadLevelSetupEntries(CLevelConfigurationData_s& record) override
    {
        record = levelEntries;
        ++levelLoads;
        return 1;
    }
    void EndWizard(int result) override { endedWith = result; }

    SYSTEMTIME now{};
    bool editMode = false;
    uint16_t logNumber = 0xFFFF;
    CLevelConfigurationData_s levelEntries;
    std::vector<int> loadedEntries;
    int levelLoads = 0;
    std::optional<int> endedWith;

private:
    CMVesk& m_vesk;
    ISettings& m_settings;
};
