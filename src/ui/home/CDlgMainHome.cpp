#include "ui/home/CDlgMainHome.h"

CDlgMainHome::CDlgMainHome(CMVesk& vesk, ISettings& settings, QWidget* parent)
    : QWidget(parent), m_vesk(vesk), m_settings(settings)
{
}

void CDlgMainHome::SetCurrentView(int) {}

int CDlgMainHome::ReadSensorsOnce()
{
    return 0;
}

uint32_t CDlgMainHome::StartPolling()
{
    return 0x80004005u;
}

uint32_t CDlgMainHome::StopPolling()
{
    return 0;
}

bool CDlgMainHome::IsPollingRunning()
{
    return false;
}

void CDlgMainHome::CopyGraphToClipboard() {}

bool CDlgMainHome::SaveMeterReadings()
{
    return false;
}

bool CDlgMainHome::PrintCurrentView()
{
    return false;
}

void CDlgMainHome::ReloadParameterSettings() {}

void CDlgMainHome::RefreshSensorParameters() {}

void CDlgMainHome::ResetReadings() {}
