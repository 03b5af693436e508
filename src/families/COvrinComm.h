#pragma once
// The multiparameter sondes (device types 5 and 10): conductivity with, on the type-5 sonde, pressure,
// temperature and level of the sensor of port 1; set-up registers from 40120 and the dynamic specific
// gravity at 40154; the conductivity set-up at 40128 to 40153 (cell offset and constant, the
// specific-conductance compensation, the TDS factor), read once more after each cache update and
// added to a log's meta tags when the log records specific conductance or dissolved solids.

#include "families/CLevelFamilyComm.h"

#include <array>
#include <cstdint>
#include <memory>

namespace TWSystem {

class COvrinComm : public CLevelFamilyComm<ISensor_ConductivityPTL, kOvrinTag>
{
public:
    explicit COvrinComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});

    static bool IsOvrinComm(const CDeviceComm* device) { return HasFamilyTag(device, kOvrinTag); }
    std::shared_ptr<COvrinComm> AsOvrinComm() override { return Self<COvrinComm>(kOvrinTag); }
    ISensor_ConductivityPTL* GetConductivityPTLInterface() override { return this; }
    // The sonde without pressure and level parameters has no such view.
    ISensor_PressureTempLevel* GetPressureTempLevelInterface() override
    {
        return IsOvrinComm(this) && HasPressureAndLevel() ? this : nullptr;
    }

    // Re-reads the conductivity set-up after the device cache (values not kept).
    uint32_t UpdateCache() override;

    uint32_t ReadConductivityParam(uint32_t number, float& value, uint16_t& quality, uint16_t& unitId,
                                   uint32_t cachedOnly) override;
    uint32_t GetConductivityParamUnits(uint32_t number, uint16_t& unitId) override;
    uint32_t SetConductivityParamUnits(uint32_t number, uint16_t unitId) override;
    // Noted in an active log; the note's result is not this one's.
    uint32_t SetTDSFactor(float factor) override;
    uint32_t GetTDSFactor(float& factor) override;
    uint32_t SetCellConstant(float constant) override;
    uint32_t GetCellConstant(float& constant) override;
    uint32_t SetCellOffset(float offset) override;
    uint32_t GetCellOffset(float& offset) override;
    // One read of the block 40132-40151, high word first; on a failure the outputs stay 0 and empty.
    uint32_t GetSpecCondCoefficients(float& referenceTemperature, float& alpha, CDynArray<float>& beta) override;
    // The curve 1, 0, 0, 0, 0, 0, 0, 0.
    uint32_t SetSpecCondLinear(float referenceTemperature, float alpha) override;
    // A curve shorter than eight is padded with 0.0. The result is that of the writes; the curve's
    // note in an active log does not change it.
    uint32_t SetSpecCondCoefficients(float referenceTemperature, float alpha, CDynArray<float> beta) override;
    uint32_t GetConductivitySensorSerialNumber() override { return DeviceSerialNumber(); }
    uint16_t GetConductivitySensorPort() override { return 1; }
    // kFailure, without a transaction, when no log is active.
    uint32_t LogConductivityCalNote(float referenceTemperature, float coefficient) override;

protected:
    const char16_t* TracePrefix() const override { return u"Ovrin Device: "; }
    // A dynamic specific gravity in use replaces the fixed one in the log's tags.
    uint32_t FillOwnTags(CTWLogFileCfg& cfg) override;

    // The parameter numbers of conductivity parameters 1 to 6 on the sensor of port 1.
    const std::array<uint16_t, 6>& ConductivityParameters() const { return m_conductivityParameters; }

private:
    // The sensor parameter of conductivity parameter 1..6; false for another number.
    bool ConductivityParameter(uint32_t number, uint16_t& parameter) const;
    // Tag 38 when the log records dissolved solids, tags 41 to 51 when it records specific
    // conductance; a value that cannot be read leaves its tags out.
    void FillConductivityTags(CTWLogFileCfg& cfg);

    std::array<uint16_t, 6> m_conductivityParameters;
};

} // namespace TWSystem
