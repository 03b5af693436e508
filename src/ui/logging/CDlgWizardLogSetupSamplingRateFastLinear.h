#pragma once
// The wizard page of the Fast Linear interval (log type 3).
// Stand-in until the page is built: it shows nothing of its own and always lets the user go on.

#include "ui/logging/CDlgWizardLogSetupSamplingRateGeneral.h"

class CDlgWizardLogSetupSamplingRateFastLinear : public CDlgWizardLogSetupSamplingRateGeneral
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 216;

    explicit CDlgWizardLogSetupSamplingRateFastLinear(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;
};
