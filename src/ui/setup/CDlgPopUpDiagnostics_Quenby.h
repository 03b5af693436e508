#pragma once
// The health figures and device settings of a Quenby control unit: battery and memory, the external
// supply voltage and the Modbus message counters. Reset clears the message counters; Set writes the
// measurement cache time-out. Nothing else is written.

#include "ui/setup/DiagnosticsValues.h"

#include <QDialog>

#include <cstdint>
#include <memory>

namespace TWSystem {
class CDeviceComm;
class CQuenbyComm;
} // namespace TWSystem

class CDlgPopUpDiagnostics_Quenby : public QDialog
{
    Q_OBJECT

public:
    static constexpr uint32_t kAttachFailed = 0x80004005;

    explicit CDlgPopUpDiagnostics_Quenby(QWidget* parent = nullptr);
    ~CDlgPopUpDiagnostics_Quenby() override;

    // Holds the control-unit view of the device; 0x80004005 for an object that is no control unit,
    // else the result of reading its type id.
    uint32_t AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> device);
    // Reads the instrument once into the fields; false when the held view is no control unit.
    bool InitDialog();
    // Starts with InitDialog; when that fails the dialog ends at once with Cancel, unshown.
    int exec() override;

private:
    void BuildControls();
    void ReadValues();

    std::shared_ptr<TWSystem::CQuenbyComm> m_unit;
    uint16_t m_deviceTypeId = 0;
    bool m_initialised = false;

    DiagnosticsValues m_values;
};
