#pragma once
// The pressure, temperature and level operations that the level loggers, the multiparameter sonde and
// the flow logger run over the instrument's set-up registers: pressure offset and zeroing, level
// reference and level pressure reference, level mode, specific gravity and (where the instrument has
// it) the dynamic specific gravity. Set-up changes are noted in the active log while a log is active;
// a note never changes the result of the set-up operation. The family gives its register numbers.

#include "families/CSensorFamilyComm.h"

#include <cstdint>
#include <memory>

namespace TWSystem {

class CTWReferenceNote;

// Restore kinds of the restore-factory-calibration note.
inline constexpr uint32_t kRestoredPressureOffset = 0;
inline constexpr uint32_t kRestoredLevelReference = 1;
inline constexpr uint32_t kRestoredHeadReference = 3;

// What the level families differ in besides their parameter numbers.
struct LevelFamilyFacts_s
{
    uint16_t pressureOffsetRegister = 0;         // f32
    uint16_t levelModeRegister = 0;              // u16
    uint16_t specificGravityRegister = 0;        // f32
    uint16_t levelReferenceRegister = 0;         // f32
    uint16_t levelPressureReferenceRegister = 0; // f32
    uint16_t dynamicGravityRegister = 0;         // f32 local-gravity factor; 0: none
    bool dynamicGravitySupported = false;        // the model uses that factor
    bool levelChannelOnAnyConnection = false;    // meta tags: a level channel of any sensor connection counts
    bool depthUnitWithoutGravity = false;        // the depth unit is reported also when the gravity is 0
    bool onlineAfterFailedZero = false;          // a failed zero-offset write also sends the device online
    // The factory restore: what its reference resets are called in the trace, and the note's kind.
    const char16_t* referenceResetFailure = u" - failed to reset Level Reference, EC: ";
    const char16_t* pressureReferenceResetFailure = u" - failed to reset Level Pressure Reference, EC: ";
    uint32_t referenceRestoreKind = kRestoredLevelReference;
};

template <class Interface, uint32_t Tag> class CLevelFamilyComm : public CSensorFamilyComm<Interface, Tag>
{
    using Base = CSensorFamilyComm<Interface, Tag>;

public:
    using Base::FillLogMetaTags;
    uint32_t FillLogMetaTags(CTWLogFileCfg& cfg) override;

    uint32_t SetPressureOffset(float offset) override;
    uint32_t GetPressureOffset(float& offset) override;
    uint32_t ZeroPressure() override;
    uint32_t RestorePressureFactoryCal() override;
    uint32_t LogZeroPressureNote() override;

    uint32_t GetLevelSensorSerialNumber() override { return this->DeviceSerialNumber(); }
    uint16_t GetLevelSensorPort() override { return 1; }
    uint32_t GetLevelUnits(uint16_t& unitId) override;
    uint32_t SetLevelUnits(uint16_t unitId) override;
    uint32_t ReadLevel(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly) override;
    uint32_t ReadDepthOfProbe(float& depth) override;
    uint32_t ReadDepthOfProbeEx(float& depth, uint16_t& depthUnitId, float& pressure,
                                uint16_t& pressureUnitId) override;
    uint32_t SetLevelReference(float reference) override;
    uint32_t GetLevelReference(float& reference) override;
    uint32_t SetPressureReference(float reference) override;
    uint32_t GetPressureReference(float& reference) override;
    uint32_t SetLevelMode(uint16_t mode) override;
    bool LevelModeWritten() const override { return m_levelModeWritten; }
    uint32_t GetLevelMode(uint32_t& mode) override;
    uint32_t SetSpecificGravity(float gravity) override;
    uint32_t GetSpecificGravity(float& gravity) override;
    uint32_t SetDynamicSGFactor(float factor) override;
    uint32_t SetDynamicSGLocation(double latitudeDegrees, double elevationMeters) override;
    uint32_t GetDynamicSGFactor(float& factor) override;
    bool IsDynamicSGSupported() override;
    uint32_t ResetLevelReference() override;
    uint32_t LogLevelReferenceNote() override;

    // Continuous calibration sampling stands for calibration mode; going online ends it. The instrument
    // keeps these sensors' calibration without a commit or restore command.
    uint32_t SensorCalModeOn(uint32_t port) override;
    uint32_t SensorCalModeOff(uint32_t port) override;
    uint32_t UpdateSensorCalibration(uint32_t port) override;
    uint32_t RestoreSensorCalDefaults(uint32_t port) override;
    uint32_t RestoreSensorFactoryDefaults(uint32_t port) override;

    // The pressure offset register, traced; no calibration mode of its own.
    virtual uint32_t WritePressureOffset(float offset);

protected:
    CLevelFamilyComm(const TWSlaveIdRecord_s& record, TickSource ticks, SensorParameterNumbers_s parameters,
                     const LevelFamilyFacts_s& facts)
        : Base(record, std::move(ticks), parameters), m_facts(facts)
    {
    }
    ~CLevelFamilyComm() override = default;

    const LevelFamilyFacts_s& Facts() const { return m_facts; }
    bool HasPressureAndLevel() const
    {
        return this->Parameters().pressure != 0 && this->Parameters().level != 0;
    }
    // A pressure or level operation: the family shape, and kSensorFeatureNotSupported without a
    // transaction on an instrument without pressure and level parameters.
    template <typename F>
    uint32_t LevelOperation(F&& body, uint32_t exceptionCode = kDevUnexpectedExceptionCdc);
    // The note of a new reference, and the unit (read here) that it gives the depth in: the level's.
    virtual std::unique_ptr<CTWReferenceNote> NewReferenceNote(uint16_t& depthUnit);
    // The family's own meta tags between the counters and the pressure tags; 0 here.
    virtual uint32_t FillOwnTags(CTWLogFileCfg& cfg);
    // Writes 0.0 to both level references; the failure texts name what was reset.
    uint32_t ClearReferences(const char16_t* referenceFailure, const char16_t* pressureReferenceFailure);
    // A restore-factory-calibration note of the kind, while a log is active.
    void NoteFactoryRestore(uint32_t serialNumber, uint32_t restoreKind);
    // The parameter id of the level parameter; a failure is traced.
    uint32_t ReadLevelParameterId(uint16_t& parameterId);
    // Writes a level reference with "Write Register TO" plus the warm-up and the fastest sample time of
    // port 1 as its time-out (a failed warm-up read is traced and returned; a fastest sample time that
    // cannot be read counts 0), then notes it and re-reads the sensor header.
    uint32_t WriteLevelReference(float reference, const char16_t* failureText);

private:
    LevelFamilyFacts_s m_facts;
    bool m_levelModeWritten = false;
};

template <class Interface, uint32_t Tag>
template <typename F>
uint32_t CLevelFamilyComm<Interface, Tag>::LevelOperation(F&& body, uint32_t exceptionCode)
{
    return this->Operation(
        [&]() -> uint32_t { return HasPressureAndLevel() ? body() : kSensorFeatureNotSupported; },
        exceptionCode);
}

} // namespace TWSystem
