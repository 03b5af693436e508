#include "ui/setup/CDlgPopUpDiagnostics_Quenby.h"

CDlgPopUpDiagnostics_Quenby::CDlgPopUpDiagnostics_Quenby(QWidget* parent) : QDialog(parent) {}

uint32_t CDlgPopUpDiagnostics_Quenby::AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> /*device*/)
{
    return kNotBuilt;
}
