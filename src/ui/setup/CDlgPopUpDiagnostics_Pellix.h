#pragma once
// The health figures and device settings of a level or barometric logger (Pellix, Brannoc, Dravik):
// battery and memory, measurement counts, supply voltages, the Modbus message counters, and the level
// set-up and measurement cache time-out of the types that have them. Reset clears the message
// counters; Set writes the cache time-out. Nothing else is written.

#include "ui/setup/CDlgFamilyDiagnosticsBase.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace TWSystem {
class CPellixComm;
}

class QGroupBox;

class CDlgPopUpDiagnostics_Pellix : public CDlgFamilyDiagnosticsBase
{
    Q_OBJECT

public:
    static constexpr int kSpecificGravityEdit = 1455;
    static constexpr int kPressureOffsetEdit = 1456;
    static constexpr int kLevelReferenceEdit = 1457;
    static constexpr int kPressureReferenceEdit = 1458;

    explicit CDlgPopUpDiagnostics_Pellix(QWidget* parent = nullptr);
    ~CDlgPopUpDiagnostics_Pellix() override;

protected:
    // Any device, and a level logger's view too (none for a barometric logger).
    std::shared_ptr<TWSystem::CDeviceComm>
    HoldView(const std::shared_ptr<TWSystem::CDeviceComm>& device) override;
    void ReadValues() override;
    void ArrangeByType() override;
    void ShowFamilyValues() override;

private:
    void BuildControls();
    void OnSetCacheTimeout();

    std::shared_ptr<TWSystem::CPellixComm> m_pellix;
    std::optional<float> m_specificGravity;
    std::optional<float> m_pressureOffset;
    std::optional<float> m_levelReference;
    std::optional<float> m_pressureReference;
    QGroupBox* m_settings = nullptr;
};
