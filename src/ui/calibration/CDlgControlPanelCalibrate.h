#pragma once
// The Sensor panel's page of the control panel: set up and calibrate the selected sensor.
// Until its buttons are built, the page is empty.

#include <QWidget>

class CDlgMainCalibrate;

class CDlgControlPanelCalibrate : public QWidget
{
    Q_OBJECT

public:
    explicit CDlgControlPanelCalibrate(CDlgMainCalibrate& panel, QWidget* parent = nullptr);

private:
    CDlgMainCalibrate& m_panel;
};
