#pragma once
// The flow logger (device type 11): pressure 1, temperature 2 and head 3 of the sensor of port 1, and
// two flow channels (4 and 5) that the instrument computes from the head with a formula whose
// coefficients K0 to K4 and N the user sets. The level operations serve the head; its level mode is
// always surface elevation. Reached through GetSensorInterface: no static test, no view by kind.

#include "families/CLevelFamilyComm.h"

#include <memory>

namespace TWSystem {

class CKestivComm : public CLevelFamilyComm<ISensor_FlowHeadTemp, kKestivTag>
{
public:
    explicit CKestivComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});

    std::shared_ptr<CKestivComm> AsKestivComm() override { return Self<CKestivComm>(kKestivTag); }

    using CLevelFamilyComm::FillLogMetaTags;
    uint32_t FillLogMetaTags(CTWLogFileCfg& cfg) override;

    // Only for a head parameter (catalogue id 27); no calibration mode.
    uint32_t SetLevelReference(float reference) override;
    uint32_t GetLevelReference(float& reference) override;
    uint32_t SetLevelMode(uint16_t mode) override;
    uint32_t GetLevelMode(uint32_t& mode) override;
    uint32_t ResetLevelReference() override;

    uint32_t GetFlowChannel1SerialNumber() override { return DeviceSerialNumber(); }
    uint32_t GetFlowChannel2SerialNumber() override { return DeviceSerialNumber(); }
    uint16_t GetFlowChannel1Port() override { return 1; }
    uint16_t GetFlowChannel2Port() override { return 1; }
    uint32_t GetFlowChannel1Units(uint16_t& unitId) override { return GetUnitsOf(kFlow1Parameter, unitId); }
    uint32_t SetFlowChannel1Units(uint16_t unitId) override { return SetUnitsOf(kFlow1Parameter, unitId); }
    uint32_t GetFlowChannel2Units(uint16_t& unitId) override { return GetUnitsOf(kFlow2Parameter, unitId); }
    uint32_t SetFlowChannel2Units(uint16_t unitId) override { return SetUnitsOf(kFlow2Parameter, unitId); }
    uint32_t ReadFlowChannel1(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly) override
    {
        return ReadParameter(kFlow1Parameter, value, quality, unitId, cachedOnly);
    }
    uint32_t ReadFlowChannel2(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly) override
    {
        return ReadParameter(kFlow2Parameter, value, quality, unitId, cachedOnly);
    }
    uint32_t SetFlowCoefficients(const FlowCoefficients_s& coefficients) override;
    uint32_t GetFlowCoefficients(FlowCoefficients_s& coefficients) override;

    // The flow logger's sensor takes the instrument's own calibration commands.
    uint32_t SensorCalModeOn(uint32_t port) override { return CDeviceComm::SensorCalModeOn(port); }
    uint32_t SensorCalModeOff(uint32_t port) override { return CDeviceComm::SensorCalModeOff(port); }
    uint32_t UpdateSensorCalibration(uint32_t port) override
    {
        return CDeviceComm::UpdateSensorCalibration(port);
    }
    uint32_t RestoreSensorCalDefaults(uint32_t port) override
    {
        return CDeviceComm::RestoreSensorCalDefaults(port);
    }
    uint32_t RestoreSensorFactoryDefaults(uint32_t port) override
    {
        return CDeviceComm::RestoreSensorFactoryDefaults(port);
    }

protected:
    const char16_t* TracePrefix() const override { return u"Kestiv Device: "; }

    // A head reference, with its depth in the first flow channel's unit.
    std::unique_ptr<CTWReferenceNote> NewReferenceNote(uint16_t& depthUnit) override;

private:
    static constexpr uint16_t kFlow1Parameter = 4;
    static constexpr uint16_t kFlow2Parameter = 5;

    // The head reference tags of the log set-up; the first failed read or failed store.
    uint32_t FillHeadReferenceTags(CTWLogFileCfg& cfg);
};

} // namespace TWSystem
