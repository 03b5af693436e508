#pragma once
// The pH and ORP calibration wizard: the choice of channel (or the factory calibration restored), the
// ORP point or up to three pH points, each stabilised, then the report.

#include "services/CCalDataPHORP.h"
#include "ui/calibration/CDlgWizFrame_Cal.h"
#include "ui/calibration/CDlgWizPage_CalORPStep1.h"
#include "ui/calibration/CDlgWizPage_CalORPStep2.h"
#include "ui/calibration/CDlgWizPage_CalPHORPSelect.h"
#include "ui/calibration/CDlgWizPage_CalPHStep1.h"
#include "ui/calibration/CDlgWizPage_CalPHStep2.h"
#include "ui/calibration/CDlgWizPage_CalSummary.h"

class IHomePollClock;

class CDlgWizFrame_CalPHORP : public CDlgWizFrame_Cal
{
    Q_OBJECT

public:
    CDlgWizFrame_CalPHORP(CMVesk& vesk, QWidget* parent, IHomePollClock* clock = nullptr);
    ~CDlgWizFrame_CalPHORP() override;

    // Which pair of pages follows the selection page.
    void ShowORPPages();
    void ShowPHPages();

    CCalDataPHORP& PHORPEngine() { return m_engine; }
    CDlgWizPage_CalPHORPSelect& SelectPage() { return m_select; }
    CDlgWizPage_CalORPStep1& ORPStep1() { return m_orpStep1; }
    CDlgWizPage_CalORPStep2& ORPStep2() { return m_orpStep2; }
    CDlgWizPage_CalPHStep1& PHStep1() { return m_phStep1; }
    CDlgWizPage_CalPHStep2& PHStep2() { return m_phStep2; }
    CDlgWizPage_CalSummary& Summary() { return m_summary; }

protected:
    bool OnInitDialog() override;
    QList<CDlgWizPage_CalBase*> Pages() override
    {
        return {&m_select, &m_orpStep1, &m_orpStep2, &m_phStep1, &m_phStep2, &m_summary};
    }

private:
    CDlgWizPage_CalSummary m_summary;
    CDlgWizPage_CalPHORPSelect m_select;
    CDlgWizPage_CalORPStep1 m_orpStep1;
    CDlgWizPage_CalORPStep2 m_orpStep2;
    CDlgWizPage_CalPHStep1 m_phStep1;
    CDlgWizPage_CalPHStep2 m_phStep2;
    CCalDataPHORP m_engine; // last: it goes first
};
