#include "ui/setup/CDlgPopUpDiagnostics_Zephal.h"

CDlgPopUpDiagnostics_Zephal::CDlgPopUpDiagnostics_Zephal(QWidget* parent) : QDialog(parent) {}

uint32_t CDlgPopUpDiagnostics_Zephal::AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> /*device*/)
{
    return kNotBuilt;
}
