#pragma once
// The health figures and device settings of a Quenby control unit: battery and memory, the external
// supply voltage and the Modbus message counters. Reset clears the message counters; Set writes the
// measurement cache time-out. Nothing else is written.

#include "ui/setup/CDlgFamilyDiagnosticsBase.h"

#include <memory>

namespace TWSystem {
class CQuenbyComm;
}

class CDlgPopUpDiagnostics_Quenby : public CDlgFamilyDiagnosticsBase
{
    Q_OBJECT

public:
    explicit CDlgPopUpDiagnostics_Quenby(QWidget* parent = nullptr);
    ~CDlgPopUpDiagnostics_Quenby() override;

protected:
    // The control-unit view of the device.
    std::shared_ptr<TWSystem::CDeviceComm>
    HoldView(const std::shared_ptr<TWSystem::CDeviceComm>& device) override;
    void ReadValues() override;

private:
    void BuildControls();

    std::shared_ptr<TWSystem::CQuenbyComm> m_unit;
};
