#pragma once
// The paged health figures and device settings of an Ovrin O4 probe.
// Until its pages are built, attaching fails with E_FAIL, so the dialog is never shown.

#include <QDialog>

#include <cstdint>
#include <memory>

namespace TWSystem {
class CDeviceComm;
}

class CDlgPopUpDiagnostics : public QDialog
{
    Q_OBJECT

public:
    static constexpr uint32_t kNotBuilt = 0x80004005;

    explicit CDlgPopUpDiagnostics(QWidget* parent = nullptr);

    // The device object the dialog reads and writes; a negative result when it cannot be used.
    uint32_t AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> device);
};
