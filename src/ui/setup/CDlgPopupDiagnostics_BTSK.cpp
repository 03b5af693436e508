#include "ui/setup/CDlgPopupDiagnostics_BTSK.h"

CDlgPopupDiagnostics_BTSK::CDlgPopupDiagnostics_BTSK(QWidget* parent) : QDialog(parent) {}

uint32_t CDlgPopupDiagnostics_BTSK::AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> /*device*/)
{
    return kNotBuilt;
}
