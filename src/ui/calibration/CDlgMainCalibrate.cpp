#include "ui/calibration/CDlgMainCalibrate.h"

CDlgMainCalibrate::CDlgMainCalibrate(CMVesk& vesk, ISettings& settings, QWidget* parent)
    : QWidget(parent), m_vesk(vesk), m_settings(settings)
{
}

void CDlgMainCalibrate::RefreshSensorList(uint16_t) {}
