#pragma once
// The health figures and device settings of a Quenby control unit: battery and memory, the external
// supply voltage and the Modbus message counters. Reset clears the message counters; Set writes the
// measurement cache time-out. Nothing else is written.

#include <QDialog>

#include <cstdint>
#include <memory>
#include <optional>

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
    void ShowValues();
    void OnResetCounters();
    void OnSetCacheTimeout();

    std::shared_ptr<TWSystem::CQuenbyComm> m_unit;
    uint16_t m_deviceTypeId = 0;
    bool m_initialised = false;

    std::optional<uint32_t> m_availableBattery;
    std::optional<uint32_t> m_usedBattery;
    std::optional<uint32_t> m_availableMemory;
    std::optional<uint32_t> m_usedMemory;
    std::optional<uint32_t> m_goodMessages;
    std::optional<uint32_t> m_badMessages;
    std::optional<uint32_t> m_exceptions;
    std::optional<uint32_t> m_maxLogs;
    std::optional<uint32_t> m_externalVoltage;
    std::optional<uint32_t> m_cacheTimeout;
};
