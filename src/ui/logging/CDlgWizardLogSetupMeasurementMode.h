#pragma once
// The wizard page of the level output of a level log: depth, depth to water or elevation for ground
// water, depth, gauge height or elevation for surface water. Leaving it gives every logged record of the
// level parameter the parameter id of the chosen mode.

#include "ui/logging/CDlgWizardLogSetupPage.h"

#include <cstdint>

class CDlgWizardLogSetupMeasurementMode : public CDlgWizardLogSetupPage
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 214;
    static constexpr int kBackgroundBitmap = 245;

    explicit CDlgWizardLogSetupMeasurementMode(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;
    // Checks the radio of a mode 4 to 8 with its description and diagram; any other value selects 3.
    void SelectMode(uint16_t mode);
};
