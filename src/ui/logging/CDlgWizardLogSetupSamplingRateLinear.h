#pragma once
// The wizard page of the Linear sampling interval (log type 1).
// Stand-in until the page is built: it shows nothing of its own and always lets the user go on.

#include "ui/logging/CDlgWizardLogSetupSamplingRateGeneral.h"

class CDlgWizardLogSetupSamplingRateLinear : public CDlgWizardLogSetupSamplingRateGeneral
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 217;

    explicit CDlgWizardLogSetupSamplingRateLinear(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;
};
