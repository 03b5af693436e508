#include "ui/setup/CDlgPopUpDiagnostics_Pellix.h"

CDlgPopUpDiagnostics_Pellix::CDlgPopUpDiagnostics_Pellix(QWidget* parent) : QDialog(parent) {}

uint32_t CDlgPopUpDiagnostics_Pellix::AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> /*device*/)
{
    return kNotBuilt;
}
