#pragma once
// The Sensor panel: the connected instrument's sensors, their set-up and calibration.
// Until its list is built, the panel is empty.

#include <QWidget>

#include <cstdint>

class CMVesk;
class ISettings;

class CDlgMainCalibrate : public QWidget
{
    Q_OBJECT

public:
    CDlgMainCalibrate(CMVesk& vesk, ISettings& settings, QWidget* parent = nullptr);

    // Reads the sensor list again and selects the sensor of that port (65535: keep the selection).
    void RefreshSensorList(uint16_t selectPort);

private:
    CMVesk& m_vesk;
    ISettings& m_settings;
};
