#pragma once
// The health figures and device settings of a multiparameter sonde (types 5 and 10): battery and
// memory, measurement counts, supply voltages, the Modbus message counters, the conductivity set-up
// and, on the type-5 sonde, the level set-up. Reset clears the message counters; Set writes the
// measurement cache time-out (0 to 5000 ms). Nothing else is written.

#include "ui/setup/CDlgFamilyDiagnosticsBase.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace TWSystem {
class COvrinComm;
}

class CDlgPopUpDiagnostics_OVR2 : public CDlgFamilyDiagnosticsBase
{
    Q_OBJECT

public:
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

protected:
    // The sonde view of the device.
    std::shared_ptr<TWSystem::CDeviceComm>
    HoldView(const std::shared_ptr<TWSystem::CDeviceComm>& device) override;
    QString Title() const override { return QStringLiteral("Ovrin Diagnostics"); }
    void ReadValues() override;
    // The type-10 sonde has no level set-up.
    void ArrangeByType() override;
    void ShowFamilyValues() override;

private:
    void BuildControls();
    void OnSetCacheTimeout();

    std::shared_ptr<TWSystem::COvrinComm> m_sonde;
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
