/*
 * Runs the optical oxygen probe as a device that is also its own sensor view. The view's GetValue
 * and SetValue arrive at ReadStoredValue and WriteStoredValue, which pick the trace texts by the
 * value's index, look up its register with ValueRegister and transfer one float inside
 * FamilyOperation. The current-loop sample interval takes a separate path straight to the attached
 * channel, with its own time-out.
 */
#include "families/CZephalComm.h"

#include "device/DeviceModels.h"
#include "families/CFamilyDeviceCommInternal.h"

#include <array>

namespace TWSystem {

namespace {

constexpr uint32_t kCurrentLoopTimeoutMs = 500;

// Trace texts of each stored value, in the order of ISensor_Zephal::Value.
struct ValueTexts_s
{
    const char16_t* read;
    const char16_t* readFailure;
    const char16_t* write;
    const char16_t* writeFailure;
};

// Indexed by the number of the Value, so the rows must keep the order of the enumeration; a
// swapped row would still compile but trace one value under another's name. The size is also the
// limit for a valid Value: indexes 0 to 11 are accepted and 12 is refused. A new Value therefore
// needs a row here before it can be read or written.
constexpr std::array<ValueTexts_s, 12> kValueTexts{{
    {u" - read live salinity value: ", u" - failed to read live salinity value, EC: ",
     u" - set live salinity value: ", u" - failed to set live salinity value, EC: "},
    {u" - read default salinity value: ", u" - failed to read default salinity value, EC: ",
     u" - set default salinity value: ", u" - failed to set default salinity value, EC: "},
    {u" - read live baro value: ", u" - failed to read live baro value, EC: ", u" - set live baro value: ",
     u" - failed to set live baro value, EC: "},
    {u" - read default baro value: ", u" - failed to read default baro value, EC: ",
     u" - set default baro value: ", u" - failed to set default baro value, EC: "},
    {u" - read calibration reading - DO 100pct value: ",
     u" - failed to read calibration reading - DO 100pct value, EC: ",
     u" - set cal reading DO 100pct value: ", u" - failed to set cal reading DO 100pct value, EC: "},
    {u" - read calibration reading - Temp 100pct value: ",
     u" - failed to read calibration reading - Temp 100pct value, EC: ",
     u" - set cal reading Temp 100pct value: ", u" - failed to set cal reading Temp 100pct value, EC: "},
    {u" - read calibration reading - Salinity 100pct value: ",
     u" - failed to read calibration reading - Salinity 100pct value, EC: ",
     u" - set cal reading Salinity 100pct value: ",
     u" - failed to set cal reading salinity 100pct value, EC: "},
    {u" - read calibration reading - Baro 100pct value: ",
     u" - failed to read calibration reading - Baro 100pct value, EC: ",
     u" - set cal reading baro 100pct value: ", u" - failed to set cal reading baro 100pct value, EC: "},
    {u" - read calibration reading - DO 0 pct value: ",
     u" - failed to read calibration reading - DO 0 pct value, EC: ", u" - set cal reading DO 0 pct value: ",
     u" - failed to set cal reading DO 0 pct value, EC: "},
    {u" - read calibration reading - Temp 0 pct value: ",
     u" - failed to read calibration reading - Temp 0 pct value, EC: ",
     u" - set cal reading Temp 0 pct value: ", u" - failed to set cal reading Temp 0 pct value, EC: "},
    {u" - read calibration slope value: ", u" - failed to read calibration slope value, EC: ",
     u" - set cal slope value: ", u" - failed to set cal slope value, EC: "},
    {u" - read calibration offset value: ", u" - failed to read calibration offset value, EC: ",
     u" - set cal offset value: ", u" - failed to set cal offset value, EC: "},
}};

// The conversion to an unsigned type lets the callers test the upper bound only, as a negative
// number would turn into a very large index.
size_t IndexOf(ISensor_Zephal::Value which)
{
    return static_cast<size_t>(which);
}

} // namespace

CZephalComm::CZephalComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CFamilyDeviceComm(record, std::move(ticks))
{
    SetRegisterNumber(RegisterEntry::ProbeRegisterMapVersion, 47000);
    SetRegisterNumber(RegisterEntry::ExternalVoltage, 47001);
    // The same constant is what CheckZephalObject and the operations below ask for.
    m_familyTag = kZephalTag;
}

// The argument is not looked at, so a null pointer gets the same answer as a real configuration.
uint32_t CZephalComm::FillLogMetaTags(CTWLogFileCfg* /*cfg*/)
{
    return kFailure;
}

uint32_t CZephalComm::IsSensorPresent()
{
    // Only the success of the read counts and the date is dropped. A failure of whatever kind
    // therefore answers 0, not just a missing sensor.
    CDeviceTime due;
    return GetSensorNextFactoryCalDate(1, due) == 0 ? 1 : 0;
}

uint32_t CZephalComm::ReadStoredValue(Value which, float& value)
{
    // Tested before the table is indexed and before FamilyOperation is entered, so an invalid
    // Value costs no transaction and leaves value unchanged.
    if (IndexOf(which) >= kValueTexts.size()) {
        return kInvalidArgument;
    }
    const ValueTexts_s& texts = kValueTexts[IndexOf(which)];
    return FamilyOperation(kZephalTag, [&]() -> uint32_t {
        // The failure text travels with the read, so this body traces only the success.
        if (const uint32_t result = ReadFloatRegister(ValueRegister(which), value, texts.readFailure);
            result != 0) {
            return result;
        }
        FamilyTrace(3) << texts.read << value << kTraceEnd;
        return 0;
    });
}

uint32_t CZephalComm::WriteStoredValue(Value which, float value)
{
    // The same limit as for reading; without it an invalid Value would index past the end of the
    // table.
    if (IndexOf(which) >= kValueTexts.size()) {
        return kInvalidArgument;
    }
    const ValueTexts_s& texts = kValueTexts[IndexOf(which)];
    return FamilyOperation(kZephalTag, [&]() -> uint32_t {
        if (const uint32_t result = WriteFloatRegister(ValueRegister(which), value, texts.writeFailure);
            result != 0) {
            return result;
        }
        // Traced after the write has succeeded, so the text reports a value that was accepted.
        FamilyTrace() << texts.write << value << kTraceEnd;
        return 0;
    });
}

uint32_t CZephalComm::SetCurrentLoopSampleInterval(uint16_t seconds)
{
    return FamilyOperation(kZephalTag, [&]() -> uint32_t {
        uint16_t typeId = 0;
        // The write is skipped only when the type id was read and its model has the trait; if the
        // type can't be read, the write is still tried. Answering 0 lets a caller set the interval
        // without knowing the probe's type.
        if (GetDeviceTypeId(typeId) == 0 && HasDeviceModelTrait(typeId, kModelNoCurrentLoopInterval)) {
            return 0;
        }
        FamilyTrace() << u" - setting current loop sample interval to(secs): " << seconds << kTraceEnd;
        // The seconds are sent unscaled and without a range check, so 60 is written as 60.
        const uint32_t result = AttachedChannel().WriteUShortAt(
            ModbusAddress(), m_currentLoopIntervalRegister, seconds, kCurrentLoopTimeoutMs, Retries());
        if (result != 0) {
            return TraceFailure(u" - failed to set current loop sample interval, EC: ", result);
        }
        FamilyTrace() << u" - success" << kTraceEnd;
        return 0;
    });
}

} // namespace TWSystem
