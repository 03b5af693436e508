#pragma once
// The first page of the conductivity calibration: the reference temperature of specific conductance
// (written into the sensor at once), the calibration standard or a typed value, or the factory
// calibration restored on Finish; the live temperature and specific conductivity.

#include "ui/calibration/CDlgWizPage_CalRestoreBase.h"

class CCalDataConductivity;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace TWSystem {
class ISensor_ConductivityPTL;
} // namespace TWSystem

class CDlgWizPage_CalCondStep1 : public CDlgWizPage_CalRestoreBase
{
    Q_OBJECT

public:
    static constexpr int kRefTemp20Radio = 2151;
    static constexpr int kRefTemp25Radio = 2152;
    static constexpr int kStandardList = 2155;
    static constexpr int kValueEdit = 2153;
    static constexpr int kTemperatureField = 2160;
    static constexpr int kConductivityField = 2162;
    static constexpr int kValueLabel = 2167;
    static constexpr int kConductivityLabel = 2157;

    CDlgWizPage_CalCondStep1(CDlgWizFrame_Cal& frame, CCalDataConductivity& engine);

    bool OnSetActive(int direction) override;
    bool OnWizardNext() override;

    bool CanGoNext() const override;
    QString ReadBackUnknownWrite() override;
    void OnRefTemp20() { OnRefTemp(20.0f); }
    void OnRefTemp25() { OnRefTemp(25.0f); }
    void OnStandardChanged();

protected:
    bool OnInitDialog() override;
    void OnNewReading() override;
    void OnNumberFieldChanged(QLineEdit* edit) override;

private:
    void OnRefTemp(float celsius);
    // The engine's compensation reference from the standard and the reference temperature chosen.
    void ApplyCompensationReference();
    void SetReferenceLabels(float celsius);
    // 20 or 25 checks that radio, anything else none.
    void CheckReferenceRadio(float celsius);
    // One box of a failed write of the reference temperature (the code), with what the sensor now holds
    // as read back, or that this is unknown; true when the read-back shows that it took the new one.
    bool ReportReferenceFailure(TWSystem::ISensor_ConductivityPTL& sensor, float celsius, uint32_t code);
    // The box's line of the reference the sensor holds as read back (readBack 0), or of the read-back's
    // failure.
    static QString HeldReferenceText(uint32_t readBack, float held);
    int32_t SelectedCode() const;

    CCalDataConductivity& m_engine;
    float m_checkedReference = 0.0f; // the radio checked, 0 for none
    bool m_referenceUnknown = false; // a write's outcome was told unknown, and nothing read it since
    QRadioButton* m_ref20 = nullptr;
    QRadioButton* m_ref25 = nullptr;
    QComboBox* m_standards = nullptr;
    QLineEdit* m_value = nullptr;
    QLineEdit* m_temperature = nullptr;
    QLineEdit* m_conductivity = nullptr;
    QLabel* m_valueLabel = nullptr;
    QLabel* m_conductivityLabel = nullptr;
};
