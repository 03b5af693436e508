#pragma once
// The wizard page of the Linear Average sampling (log type 2).
// Stand-in until the page is built: it shows nothing of its own and always lets the user go on.

#include "ui/logging/CDlgWizardLogSetupSamplingRateGeneral.h"

class CDlgWizardLogSetupSamplingRateLinearAverage : public CDlgWizardLogSetupSamplingRateGeneral
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 218;

    explicit CDlgWizardLogSetupSamplingRateLinearAverage(ILogSetupWizardHost& host,
                                                         QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;
};
