#pragma once
// The conductivity calibration wizard: the standard and reference temperature (or the factory
// calibration restored), one stabilised calibration point, the report.

#include "services/CCalDataConductivity.h"
#include "ui/calibration/CDlgWizFrame_Cal.h"
#include "ui/calibration/CDlgWizPage_CalCondStep1.h"
#include "ui/calibration/CDlgWizPage_CalCondStep2.h"
#include "ui/calibration/CDlgWizPage_CalSummary.h"

class IHomePollClock;

class CDlgWizFrame_CalConductivity : public CDlgWizFrame_Cal
{
    Q_OBJECT

public:
    static constexpr int kBackgroundBitmap = 575;

    // A null clock is the system's.
    CDlgWizFrame_CalConductivity(CMVesk& vesk, QWidget* parent, IHomePollClock* clock = nullptr);
    ~CDlgWizFrame_CalConductivity() override;

    CCalDataConductivity& ConductivityEngine() { return m_engine; }
    CDlgWizPage_CalCondStep1& Step1() { return m_step1; }
    CDlgWizPage_CalCondStep2& Step2() { return m_step2; }
    CDlgWizPage_CalSummary& Summary() { return m_summary; }

protected:
    QList<CDlgWizPage_CalBase*> Pages() override { return {&m_step1, &m_step2, &m_summary}; }

private:
    CDlgWizPage_CalSummary m_summary;
    CDlgWizPage_CalCondStep1 m_step1;
    CDlgWizPage_CalCondStep2 m_step2;
    // Last: it goes first, its reading thread joined before the pages go.
    CCalDataConductivity m_engine;
};
