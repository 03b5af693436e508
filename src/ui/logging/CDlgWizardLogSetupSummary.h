#pragma once
// The wizard's last page: everything the configuration will program into the instrument, as a list of
// captions and values. It only reads the configuration.

#include "ui/logging/CDlgWizardLogSetupPage.h"

#include <QString>

class CListCtrlEx;
class CLogConfigurationData_s;

class CDlgWizardLogSetupSummary : public CDlgWizardLogSetupPage
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 223;
    static constexpr int kBackgroundBitmap = 248;
    static constexpr int kSummaryList = 1473;
    static constexpr int kTitle = 1786;

    explicit CDlgWizardLogSetupSummary(ILogSetupWizardHost& host, QWidget* parent = nullptr);

    bool UpdatePage(int mode) override;
    void FillSummaryList();
    CListCtrlEx& List() const { return *m_list; }

private:
    void AddRow(const QString& caption, const QString& value);
    void AddBlankRow() { AddRow(QString(), QString()); }
    void AddMethodRows(const CLogConfigurationData_s& config);
    void AddParameterRows(const CLogConfigurationData_s& config);
    void AddLevelRows(const CLogConfigurationData_s& config);

    CListCtrlEx* m_list = nullptr;
    int m_rows = 0;
    QString m_logTypeText;
    QString m_startText;
    QString m_stopText;
};
