/*
 * Ties two lists of calibration points to the engine: the chosen entries help decide whether Next
 * is on and, on Next, how many points the engine gets. The live fields are for display only and
 * take no part in that choice. The restore side comes from the base class.
 */
#pragma once
// The points of the optical dissolved-oxygen calibration (100 % saturation, and 0 % or none), or the
// factory calibration restored on Finish; the live readings.

#include "ui/calibration/CDlgWizPage_CalRestoreBase.h"

class CCalDataOlvar;
class QComboBox;
class QLineEdit;

class CDlgWizPage_CalOlvarStep1_Setup : public CDlgWizPage_CalRestoreBase
{
    Q_OBJECT

public:
    static constexpr int kPoint1List = 2144;
    static constexpr int kPoint2List = 2142;
    static constexpr int kTemperatureField = 2072;
    static constexpr int kDOField = 2154;
    static constexpr int kSaturationField = 2153;
    static constexpr int kBaroField = 2151;

    CDlgWizPage_CalOlvarStep1_Setup(CDlgWizFrame_Cal& frame, CCalDataOlvar& engine);

    bool OnSetActive(int direction) override;
    bool OnWizardNext() override;
    bool CanGoNext() const override;
    void OnPointChanged() { UpdateNext(); }

protected:
    bool OnInitDialog() override;
    void OnNewReading() override;

private:
    // Not owned: the engine must outlive the page.
    CCalDataOlvar& m_engine;
    QComboBox* m_point1 = nullptr;
    QComboBox* m_point2 = nullptr;
    QLineEdit* m_temperature = nullptr;
    QLineEdit* m_do = nullptr;
    QLineEdit* m_saturation = nullptr;
    QLineEdit* m_baro = nullptr;
};
