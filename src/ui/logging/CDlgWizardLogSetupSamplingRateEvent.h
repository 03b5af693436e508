#pragma once
// The wizard page of the Event sampling: event parameter, conditions and rates (log type 6).
// Stand-in until the page is built: it shows nothing of its own and always lets the user go on.

#include "ui/logging/CDlgWizardLogSetupSamplingRateGeneral.h"

class CDlgWizardLogSetupSamplingRateEvent : public CDlgWizardLogSetupSamplingRateGeneral
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 215;

    explicit CDlgWizardLogSetupSamplingRateEvent(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;
};
