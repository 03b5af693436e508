#pragma once
// The wizard page of the level reference.
// Stand-in until the page is built: it shows nothing of its own and always lets the user go on.

#include "ui/logging/CDlgWizardLogSetupPage.h"

class CDlgWizardLogSetupLevelReference : public CDlgWizardLogSetupPage
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 211;
    static constexpr int kBackgroundBitmap = 247;

    explicit CDlgWizardLogSetupLevelReference(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;
};
