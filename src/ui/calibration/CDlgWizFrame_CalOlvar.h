#pragma once
// The optical dissolved-oxygen calibration wizard: the points (100 % and optionally 0 % saturation) or
// the factory calibration restored, the barometric pressure, each point stabilised, the report.

#include "services/CCalDataOlvar.h"
#include "ui/calibration/CDlgWizFrame_Cal.h"
#include "ui/calibration/CDlgWizPage_CalOlvarStep1_Setup.h"
#include "ui/calibration/CDlgWizPage_CalOlvarStep2_Baro.h"
#include "ui/calibration/CDlgWizPage_CalOlvarStep3_Calibrate.h"
#include "ui/calibration/CDlgWizPage_CalSummary.h"

class IHomePollClock;

class CDlgWizFrame_CalOlvar : public CDlgWizFrame_Cal
{
    Q_OBJECT

public:
    static constexpr int kBackgroundBitmap = 573;

    CDlgWizFrame_CalOlvar(CMVesk& vesk, QWidget* parent, IHomePollClock* clock = nullptr);
    ~CDlgWizFrame_CalOlvar() override;

    CCalDataOlvar& OlvarEngine() { return m_engine; }
    CDlgWizPage_CalOlvarStep1_Setup& Step1() { return m_step1; }
    CDlgWizPage_CalOlvarStep2_Baro& Step2() { return m_step2; }
    CDlgWizPage_CalOlvarStep3_Calibrate& Step3() { return m_step3; }
    CDlgWizPage_CalSummary& Summary() { return m_summary; }

protected:
    QList<CDlgWizPage_CalBase*> Pages() override { return {&m_step1, &m_step2, &m_step3, &m_summary}; }

private:
    CDlgWizPage_CalSummary m_summary;
    CDlgWizPage_CalOlvarStep1_Setup m_step1;
    CDlgWizPage_CalOlvarStep2_Baro m_step2;
    CDlgWizPage_CalOlvarStep3_Calibrate m_step3;
    CCalDataOlvar m_engine; // last: it goes first
};
