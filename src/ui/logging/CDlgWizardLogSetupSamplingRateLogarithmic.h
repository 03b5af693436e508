#pragma once
// The wizard page of the True Logarithmic cut-off (log type 5): days, hours and minutes of the linear
// interval the logarithmic schedule ends with, from 1 minute to 40 days, normalised on leaving.

#include "ui/logging/CDlgWizardLogSetupSamplingRateGeneral.h"
#include "ui/logging/MinutesIntervalPageBody.h"

class CDlgWizardLogSetupSamplingRateLogarithmic : public CDlgWizardLogSetupSamplingRateGeneral
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 219;
    static constexpr int kTitleLabel = 1992;
    static constexpr int kPromptLabel = MinutesIntervalPageBody::kPromptLabel;

    explicit CDlgWizardLogSetupSamplingRateLogarithmic(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;

private:
    MinutesIntervalPageBody m_body;
};
