#pragma once
// The health figures and device settings of a level or barometric logger (Pellix, Brannoc, Dravik):
// battery and memory, measurement counts, supply voltages, the Modbus message counters, and the level
// set-up and measurement cache time-out of the types that have them. Reset clears the message
// counters; Set writes the cache time-out. Nothing else is written.

#include "ui/setup/DiagnosticsValues.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <optional>

namespace TWSystem {
class CDeviceComm;
class CPellixComm;
} // namespace TWSystem

class QGroupBox;

class CDlgPopUpDiagnostics_Pellix : public QDialog
{
    Q_OBJECT

public:
    static constexpr uint32_t kAttachFailed = 0x80004005;
    static constexpr int kSpecificGravityEdit = 1455;
    static constexpr int kPressureOffsetEdit = 1456;
    static constexpr int kLevelReferenceEdit = 1457;
    static constexpr int kPressureReferenceEdit = 1458;

    explicit CDlgPopUpDiagnostics_Pellix(QWidget* parent = nullptr);
    ~CDlgPopUpDiagnostics_Pellix() override;

    // Holds the device (a level logger's view too, none for a barometric logger); 0x80004005 for an
    // object that is no device, else the result of reading its type id.
    uint32_t AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> device);
    // Reads the instrument once into the fields; false when there is no device to read.
    bool InitDialog();
    // Starts with InitDialog; when that fails the dialog ends at once with Cancel, unshown.
    int exec() override;

private:
    void BuildControls();
    void ReadValues();
    void ShowValues();
    void ArrangeByType();
    void OnSetCacheTimeout();

    std::shared_ptr<TWSystem::CDeviceComm> m_device;
    std::shared_ptr<TWSystem::CPellixComm> m_pellix;
    uint16_t m_deviceTypeId = 0;
    bool m_initialised = false;

    DiagnosticsValues m_values;
    std::optional<float> m_specificGravity;
    std::optional<float> m_pressureOffset;
    std::optional<float> m_levelReference;
    std::optional<float> m_pressureReference;
    QGroupBox* m_settings = nullptr;
};
