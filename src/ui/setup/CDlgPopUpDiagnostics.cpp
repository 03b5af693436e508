#include "ui/setup/CDlgPopUpDiagnostics.h"

CDlgPopUpDiagnostics::CDlgPopUpDiagnostics(QWidget* parent) : QDialog(parent) {}

uint32_t CDlgPopUpDiagnostics::AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> /*device*/)
{
    return kNotBuilt;
}
