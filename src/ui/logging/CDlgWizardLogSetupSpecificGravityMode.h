#pragma once
// The wizard page of the specific gravity mode.
// Stand-in until the page is built: it shows nothing of its own and always lets the user go on.

#include "ui/logging/CDlgWizardLogSetupPage.h"

class CDlgWizardLogSetupSpecificGravityMode : public CDlgWizardLogSetupPage
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 209;
    static constexpr int kBackgroundBitmap = 246;

    explicit CDlgWizardLogSetupSpecificGravityMode(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;
};
