#pragma once
// The first page of the pH and ORP calibration: restore the factory calibration, calibrate pH or
// calibrate ORP.

#include "ui/calibration/CDlgWizPage_CalBase.h"

class CCalDataPHORP;
class QRadioButton;

class CDlgWizPage_CalPHORPSelect : public CDlgWizPage_CalBase
{
    Q_OBJECT

public:
    static constexpr int kRestoreRadio = 2149;
    static constexpr int kPHRadio = 2150;
    static constexpr int kORPRadio = 2151;

    CDlgWizPage_CalPHORPSelect(CDlgWizFrame_Cal& frame, CCalDataPHORP& engine);

    bool OnSetActive(int direction) override;
    bool OnWizardNext() override { return true; }
    bool QueryFinish() override;

    void OnRestoreSelected();
    void OnPHSelected();
    void OnORPSelected();

protected:
    void OnNewReading() override {}

private:
    CCalDataPHORP& m_engine;
};
