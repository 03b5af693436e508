#pragma once
// The ORP standard of the pH and ORP calibration: ZoBell's, Brisolve or a typed value in mV; the live
// temperature and ORP.

#include "ui/calibration/CDlgWizPage_CalBase.h"

class CCalDataPHORP;
class QComboBox;
class QLabel;
class QLineEdit;

class CDlgWizPage_CalORPStep1 : public CDlgWizPage_CalBase
{
    Q_OBJECT

public:
    static constexpr int kStandardList = 2144;
    static constexpr int kValueEdit = 2153;
    static constexpr int kTemperatureField = 2156;
    static constexpr int kORPField = 2158;

    CDlgWizPage_CalORPStep1(CDlgWizFrame_Cal& frame, CCalDataPHORP& engine);

    bool OnSetActive(int direction) override;
    bool OnWizardNext() override;
    bool CanGoNext() const override;
    void OnStandardChanged();

protected:
    bool OnInitDialog() override;
    void OnNewReading() override;
    void OnNumberFieldChanged(QLineEdit*) override { UpdateNextAndHint(); }

private:
    // Next follows CanGoNext; the hint says why it is off for a value that is no number.
    void UpdateNextAndHint();

    CCalDataPHORP& m_engine;
    QLabel* m_hint = nullptr;
    QComboBox* m_standards = nullptr;
    QLineEdit* m_value = nullptr;
    QLineEdit* m_temperature = nullptr;
    QLineEdit* m_orp = nullptr;
};
