#pragma once
// The common base of the sampling pages, one per log type: the page of the configuration's log type
// follows the logging method. The frame hands each sampling page the configuration through
// SetSamplingSettings and calls UpdatePage and SetPageFocus through the current sampling page.

#include "ui/logging/CDlgWizardLogSetupPage.h"

class CDlgWizardLogSetupSamplingRateGeneral : public CDlgWizardLogSetupPage
{
    Q_OBJECT

public:
    static constexpr int kBackgroundBitmap = 244;

    CDlgWizardLogSetupSamplingRateGeneral(ILogSetupWizardHost& host, int templateId,
                                          QWidget* parent = nullptr);

    // The configuration whose sampling settings the page edits (owned by the frame).
    void SetSamplingSettings(CLogConfigurationData_s* config) { SetConfigData(config); }
};
