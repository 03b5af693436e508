#pragma once
// The health figures and device settings of a Zephal instrument.
// Until its pages are built, attaching fails with E_FAIL, so the dialog is never shown.

#include <QDialog>

#include <cstdint>
#include <memory>

namespace TWSystem {
class CDeviceComm;
}

class CDlgPopUpDiagnostics_Zephal : public QDialog
{
    Q_OBJECT

public:
    static constexpr uint32_t kNotBuilt = 0x80004005;

    explicit CDlgPopUpDiagnostics_Zephal(QWidget* parent = nullptr);

    // The device object the dialog reads and writes; a negative result when it cannot be used.
    uint32_t AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> device);
};
