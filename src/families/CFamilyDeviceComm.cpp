/*
 * Supplies the steps from which the family classes build their operations: register numbers taken
 * from a probe block, single-register Modbus accesses, and lookups of counters and serial numbers.
 * A register step goes through the attached channel with the device's own time-outs and retries. A
 * nonzero code passes through TraceFailure, which returns it unchanged, so callers can hand it
 * straight on. The setting functions put an action line and a success line around those steps.
 */
#include "families/CFamilyDeviceComm.h"

#include "device/DeviceModels.h"
#include "families/FamilyMetaTagIds.h"
#include "logfile/ActiveLogNote.h"
#include "logfile/CTWLogFileCfg.h"

namespace TWSystem {

CVariant DWordValue(uint32_t value)
{
    CVariant variant;
    variant.SetDWord(value);
    return variant;
}

void CFamilyDeviceComm::StoreFamilyRegisters(const FamilyRegisterSet& set, bool cacheTimeout, bool scratchPad)
{
    SetRegisterNumber(RegisterEntry::ProbeRegisterMapVersion, set.probeRegisterMapVersion);
    SetRegisterNumber(RegisterEntry::ExternalVoltage, set.externalVoltage);
    SetRegisterNumber(RegisterEntry::InternalBatteryVoltage, set.internalBatteryVoltage);
    SetRegisterNumber(RegisterEntry::TotalMeasurementCounter, set.totalMeasurementCounter);
    SetRegisterNumber(RegisterEntry::TotalBatteryCounter, set.totalBatteryCounter);
    // When the flag is off the entry keeps its present number instead of taking the set's 0.
    if (cacheTimeout) {
        SetRegisterNumber(RegisterEntry::MeasurementCacheTimeout, set.measurementCacheTimeout);
    }
    if (scratchPad) {
        SetRegisterNumber(RegisterEntry::ScratchPad, set.scratchPad);
    }
}

const FamilyRegisterSet* CFamilyDeviceComm::ModelProbeBlock(uint16_t deviceTypeId)
{
    // The 47000 trait is tested first and wins if a model has both. The result points at a
    // constant, so the caller owns nothing.
    const uint32_t traits = GetDeviceModelTraits(deviceTypeId);
    if (traits & kModelProbeBlock47000) {
        return &k47000Set;
    }
    if (traits & kModelProbeBlock40108) {
        return &k40108Set;
    }
    return nullptr;
}

uint32_t CFamilyDeviceComm::TraceFailure(const char16_t* text, uint32_t code) const
{
    FamilyTrace() << text << kTraceHex << code << kTraceEnd;
    return code;
}

uint32_t CFamilyDeviceComm::ReadFloatRegister(uint16_t reg, float& value, const char16_t* failureText)
{
    const uint32_t result =
        AttachedChannel().ReadFloat(ModbusAddress(), reg, value, ReadTimeout(), Retries());
    return result == 0 ? 0 : TraceFailure(failureText, result);
}

uint32_t CFamilyDeviceComm::WriteFloatRegister(uint16_t reg, float value, const char16_t* failureText,
                                               uint32_t timeoutMs)
{
    // A timeoutMs of 0 selects the device's write time-out; another value, such as 5000, is used
    // as it is.
    const uint32_t result = AttachedChannel().WriteFloat(
        ModbusAddress(), reg, value, timeoutMs != 0 ? timeoutMs : WriteTimeout(), Retries());
    return result == 0 ? 0 : TraceFailure(failureText, result);
}

uint32_t CFamilyDeviceComm::ReadUShortRegister(uint16_t reg, uint16_t& value, const char16_t* failureText)
{
    const uint32_t result =
        AttachedChannel().ReadUShort(ModbusAddress(), reg, value, ReadTimeout(), Retries());
    return result == 0 ? 0 : TraceFailure(failureText, result);
}

uint32_t CFamilyDeviceComm::WriteUShortRegister(uint16_t reg, uint16_t value, const char16_t* failureText)
{
    const uint32_t result =
        AttachedChannel().WriteUShortAt(ModbusAddress(), reg, value, WriteTimeout(), Retries());
    return result == 0 ? 0 : TraceFailure(failureText, result);
}

uint32_t CFamilyDeviceComm::GetFloatSetting(uint16_t reg, float& value, const char16_t* actionText,
                                            const char16_t* failureText)
{
    // Cleared before the access, so the caller's earlier value cannot pass for a reading.
    value = 0.0f;
    FamilyTrace() << actionText << kTraceEnd;
    if (const uint32_t result = ReadFloatRegister(reg, value, failureText); result != 0) {
        return result;
    }
    FamilyTrace(3) << u" - success" << kTraceEnd;
    return 0;
}

uint32_t CFamilyDeviceComm::SetFloatSetting(uint16_t reg, float value, const char16_t* actionText,
                                            const char16_t* failureText)
{
    FamilyTrace() << actionText << value << kTraceEnd;
    if (const uint32_t result = WriteFloatRegister(reg, value, failureText); result != 0) {
        return result;
    }
    FamilyTrace() << u" - success" << kTraceEnd;
    return 0;
}

uint32_t CFamilyDeviceComm::WriteNote(uint32_t createResult, const CTWStdNote& note)
{
    // A failed creation is returned before the note is touched, so callers can pass the Create
    // call and the note in one expression.
    return createResult != 0 ? createResult : WriteUserNoteToActiveLog(*this, note);
}

void CFamilyDeviceComm::FillCounterTags(CTWLogFileCfg& cfg)
{
    // The count is stored only inside the branch of its own successful read. Codes of reads and
    // stores are dropped, so a missing counter does not fail the caller's log set-up.
    uint32_t count = 0;
    if (GetTotalBatteryCount(count) == 0) {
        cfg.SetMetaTag(kMetaTagLogSetupBattMeasCnt, DWordValue(count));
    }
    if (GetTotalMeasurementCount(count) == 0) {
        cfg.SetMetaTag(kMetaTagLogSetupTotalMeasCnt, DWordValue(count));
    }
}

uint32_t CFamilyDeviceComm::PortOneSerialNumber()
{
    // The code of a failed read is lost here: the caller cannot tell it from a serial number that
    // really is 0.
    uint32_t serial = 0;
    if (GetSensorSerialNumber(1, serial) != 0) {
        return 0;
    }
    return serial;
}

uint32_t CFamilyDeviceComm::DeviceSerialNumber() const
{
    uint32_t serial = 0;
    if (GetSerialNumber(serial) != 0) {
        return 0;
    }
    return serial;
}

} // namespace TWSystem
