#pragma once
// The wizard page of the level measurement mode.
// Stand-in until the page is built: it shows nothing of its own and always lets the user go on.

#include "ui/logging/CDlgWizardLogSetupPage.h"

class CDlgWizardLogSetupMeasurementMode : public CDlgWizardLogSetupPage
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 214;
    static constexpr int kBackgroundBitmap = 245;

    explicit CDlgWizardLogSetupMeasurementMode(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;
};
