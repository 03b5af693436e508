#pragma once
// The barometric pressure of the optical dissolved-oxygen calibration: the probe's live value shown,
// confirmed or entered as a pressure or through the elevation, in the units the user picks, and written
// to the probe on Next and on Back.

#include "ui/calibration/CDlgWizPage_CalBase.h"
#include "ui/setup/BaroElevationValue.h"

class CCalDataOlvar;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CDlgWizPage_CalOlvarStep2_Baro : public CDlgWizPage_CalBase
{
    Q_OBJECT

public:
    static constexpr int kPressureRadio = 2157;
    static constexpr int kElevationRadio = 2158;
    static constexpr int kPressureEdit = 2151;
    static constexpr int kPressureUnitList = 2156;
    static constexpr int kPressureRange = 2154;
    static constexpr int kElevationEdit = 1372;
    static constexpr int kElevationUnitList = 2152;
    static constexpr int kElevationRange = 2153;
    static constexpr uint16_t kFirstPressureUnit = 17;  // PSI; 17 to 25
    static constexpr uint16_t kFirstElevationUnit = 34; // cm; 34 to 38
    static constexpr uint16_t kMillibar = 21;

    CDlgWizPage_CalOlvarStep2_Baro(CDlgWizFrame_Cal& frame, CCalDataOlvar& engine);

    bool OnSetActive(int direction) override;
    bool OnWizardNext() override { return OnWizardNextOrBack(); }
    bool OnWizardBack() override { return OnWizardNextOrBack(); }
    bool OnWizardNextOrBack();
    bool IsValid() const;
    void OnPressureMode() { SetMode(1); }
    void OnElevationMode() { SetMode(0); }
    void OnPressureUnitChanged();
    void OnElevationUnitChanged();

    const BaroElevationValue_s& Value() const { return m_value; }

protected:
    bool OnInitDialog() override;
    void OnNewReading() override {}
    void OnNumberFieldChanged(QLineEdit* edit) override;

private:
    void SetMode(int mode);
    void ShowMode();
    void ShowRanges();
    void RefreshText(uint32_t kind);
    // A unit list's choice: the value in the new unit, the other quantity refreshed, the unit remembered.
    void ChangeUnit(uint32_t kind, uint16_t& unit, uint16_t newUnit, const QString& profileValue);
    void EnableNavigation(bool enable);
    void SetText(QLineEdit* edit, const QString& text);
    // One box of a failed write of the live pressure (the code), with what the probe now holds as read
    // back, or that this is unknown; true when the line is found lost.
    bool ReportWriteFailure(uint32_t code);

    CCalDataOlvar& m_engine;
    BaroElevationValue_s m_value;
    uint16_t m_pressureUnit = kMillibar;
    uint16_t m_elevationUnit = 35;
    int m_mode = 1; // 1 pressure, 0 elevation
    double m_pressureMin = 0, m_pressureMax = 0, m_elevationMin = 0, m_elevationMax = 0;
    QRadioButton* m_pressureRadio = nullptr;
    QRadioButton* m_elevationRadio = nullptr;
    QLineEdit* m_pressure = nullptr;
    QLineEdit* m_elevation = nullptr;
    QComboBox* m_pressureUnits = nullptr;
    QComboBox* m_elevationUnits = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_pressureRange = nullptr;
    QLabel* m_elevationRange = nullptr;
    QList<QWidget*> m_pressureGroup;
    QList<QWidget*> m_elevationGroup;
};
