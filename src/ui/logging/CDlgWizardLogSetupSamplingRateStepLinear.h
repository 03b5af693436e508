#pragma once
// The wizard page of the Step Linear schedule (log type 4).
// Stand-in until the page is built: it shows nothing of its own and always lets the user go on.

#include "ui/logging/CDlgWizardLogSetupSamplingRateGeneral.h"

class CDlgWizardLogSetupSamplingRateStepLinear : public CDlgWizardLogSetupSamplingRateGeneral
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 220;

    explicit CDlgWizardLogSetupSamplingRateStepLinear(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;
};
