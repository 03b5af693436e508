#include "ui/calibration/CDlgControlPanelCalibrate.h"

CDlgControlPanelCalibrate::CDlgControlPanelCalibrate(CDlgMainCalibrate& panel, QWidget* parent)
    : QWidget(parent), m_panel(panel)
{
}
