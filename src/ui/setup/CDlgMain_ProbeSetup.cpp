#include "ui/setup/CDlgMain_ProbeSetup.h"

CDlgMain_ProbeSetup::CDlgMain_ProbeSetup(CMVesk& vesk, ISettings& settings, QWidget* parent)
    : QWidget(parent), m_vesk(vesk), m_settings(settings)
{
}

void CDlgMain_ProbeSetup::RefreshDeviceSetupPage() {}

void CDlgMain_ProbeSetup::RefreshDeviceStatus() {}
