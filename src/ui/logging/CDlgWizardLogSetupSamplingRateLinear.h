#pragma once
// The wizard page of the Linear sampling interval (log type 1): days, hours and minutes of one interval
// from 1 minute to 40 days, normalised on leaving, with the readings-per-day question.

#include "ui/logging/CDlgWizardLogSetupSamplingRateGeneral.h"
#include "ui/logging/MinutesIntervalPageBody.h"

class CDlgWizardLogSetupSamplingRateLinear : public CDlgWizardLogSetupSamplingRateGeneral
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 217;
    static constexpr int kTitleLabel = 1841;
    static constexpr int kPromptLabel = MinutesIntervalPageBody::kPromptLabel;

    explicit CDlgWizardLogSetupSamplingRateLinear(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;

private:
    MinutesIntervalPageBody m_body;
};
