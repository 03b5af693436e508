#pragma once
// "Select Parameter for Calibration": takes the sensor selected on the Sensor panel and starts the
// wizard that fits its type at once (the dialog itself never shows then), or, for a sensor that
// measures pressure and conductivity, shows itself so that the user picks the parameter.

#include "services/CSensor_s.h"

#include <QDialog>
#include <QPixmap>

class CDlgMainCalibrate;
class CMVesk;
class IHomePollClock;
class ISettings;
class QComboBox;
class QLabel;

namespace TWSystem {
class ISensor_Interface;
}

class CDlgWizardCalibrateBase : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kParameterList = 1275;
    static constexpr int kCalibrateButton = 1132;
    static constexpr int kSensorName = 1935;
    static constexpr int kSerialNumber = 1948;
    static constexpr int kBanner = 1857;
    static constexpr int kBackgroundBitmap = 251;
    static constexpr int kPressureItem = 2;     // catalogue parameter Pressure
    static constexpr int kConductivityItem = 9; // catalogue parameter Actual Conductivity

    // Copies the pane's selected sensor; a null clock gives the engines the system's.
    CDlgWizardCalibrateBase(CDlgMainCalibrate& pane, CMVesk& vesk, ISettings& settings,
                            IHomePollClock* clock = nullptr);

    // Dispatches before the dialog shows; 0 when it ended without showing.
    int exec() override;
    // True keeps the dialog (shown), false ends it.
    bool SetupAndDispatch();
    void OnCalibrate();

    const CSensor_s& Sensor() const { return m_sensor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TWSystem::ISensor_Interface* GetSensorInterface() const;
    void RunPressureWizard();
    void RunConductivityWizard(TWSystem::ISensor_Interface* sensor, QWidget* parent);
    void RunPHORPWizard(TWSystem::ISensor_Interface* sensor);
    void RunOlvarWizard(TWSystem::ISensor_Interface* sensor);

    CMVesk& m_vesk;
    ISettings& m_settings;
    IHomePollClock* m_clock;
    CSensor_s m_sensor;
    QPixmap m_background;
    QComboBox* m_parameters = nullptr;
    QLabel* m_sensorName = nullptr;
    QLabel* m_serialNumber = nullptr;
};
