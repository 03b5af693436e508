#pragma once
// The wizard's first page: the site under which the new log is kept (from the site database, with the
// site list to add or edit sites) and the log's name.

#include "ui/logging/CDlgWizardLogSetupPage.h"

class CBitmapButtonEx;
class CComboBoxExt;
class CLabel;
class QLineEdit;

class CDlgWizardLogSetupBasicInformation : public CDlgWizardLogSetupPage
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 207;
    static constexpr int kBackgroundBitmap = 243;
    static constexpr int kSiteCombo = 1302;
    static constexpr int kSiteListButton = 1208;
    static constexpr int kLogNameEdit = 1396;
    static constexpr int kSiteLabel = 1958;
    static constexpr int kLogNameLabel = 1847;

    explicit CDlgWizardLogSetupBasicInformation(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;

    // Refills the combo from the site database; the instrument's site (case ignored) is preselected.
    void FillSiteCombo();
    // 1 for an empty name (nothing changes); 0 when an entry of exactly that text is selected (the last
    // of them), -1 when none matched (the selection stays).
    int SelectSiteByName(const QString& name);
    void OnSiteList();

private:
    bool StoreSelectedSite();
    void RefuseLogName();

    CComboBoxExt* m_sites = nullptr;
    CBitmapButtonEx* m_siteList = nullptr;
    QLineEdit* m_logName = nullptr;
};
