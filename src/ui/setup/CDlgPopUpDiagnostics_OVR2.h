#pragma once
// The health figures and device settings of a multiparameter sonde (types 5 and 10): battery and
// memory, measurement counts, supply voltages, the Modbus message counters, the conductivity set-up
// and, on the type-5 sonde, the level set-up. Reset clears the message counters; Set writes the
// measurement cache time-out (0 to 5000 ms). Nothing else is written.

#include "ui/setup/DiagnosticsValues.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <optional>

namespace TWSystem {
class CDeviceComm;
class COvrinComm;
} // namespace TWSystem

class CDlgPopUpDiagnostics_OVR2 : public QDialog
{
    Q_OBJECT

public:
    static constexpr uint32_t kAttachFailed = 0x80004005;
    static constexpr int kSpecificGravityEdit = 1455;
    static constexpr int kPressureOffsetEdit = 1456;
    static constexpr int kLevelReferenceEdit = 1457;
    static constexpr int kPressureReferenceEdit = 1458;
    static constexpr int kDynamicGravityEdit = 2046;
    static constexpr int kCellOffsetEdit = 2042;
    static constexpr int kCellConstantEdit = 2043;
    static constexpr int kReferenceTemperatureEdit = 2044;
    static constexpr int kTdsFactorEdit = 2045;
    static constexpr int kTemperatureCoefficientEdit = 2047;
    static constexpr uint16_t kMaxCacheTimeout = 5000;

    explicit CDlgPopUpDiagnostics_OVR2(QWidget* parent = nullptr);
    ~CDlgPopUpDiagnostics_OVR2() override;

    // Holds the sonde view of the device; 0x80004005 for an object that is no sonde, else the result of
    // reading its type id.
    uint32_t AttachDevice(std::shared_ptr<TWSystem::CDeviceComm> device);
    // Reads the instrument once into the fields; false when the held view is no sonde.
    bool InitDialog();
    // Starts with InitDialog; when that fails the dialog ends at once with Cancel, unshown.
    int exec() override;

private:
    void BuildControls();
    void ReadValues();
    void ShowValues();
    void OnSetCacheTimeout();

    std::shared_ptr<TWSystem::COvrinComm> m_sonde;
    uint16_t m_deviceTypeId = 0;
    bool m_initialised = false;

    DiagnosticsValues m_values;
    std::optional<float> m_specificGravity;
    std::optional<float> m_pressureOffset;
    std::optional<float> m_levelReference;
    std::optional<float> m_pressureReference;
    std::optional<float> m_cellOffset;
    std::optional<float> m_cellConstant;
    std::optional<float> m_referenceTemperature;
    std::optional<float> m_tdsFactor;
    std::optional<float> m_dynamicGravityFactor;
    std::optional<float> m_temperatureCoefficient;
};
