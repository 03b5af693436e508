#include "ui/setup/CDlgPopUpDiagnostics_OVR2.h"

CDlgPopUpDiagnostics_OVR2::CDlgPopUpDiagnostics_OVR2(QWidget* parent) : QDialog(parent) {}

uint32_t CDlgPopUpDiagnostics_OVR2::AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> /*device*/)
{
    return kNotBuilt;
}
