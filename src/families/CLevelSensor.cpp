/*
 * Reads pressure, temperature and level from one sensor port and keeps the level set-up held in
 * that port's sensor block. Readings and units go straight to the port functions of the base class
 * with a fixed parameter number. Set-up work runs as a lambda inside Operation, which checks the
 * object and then hands the lambda to the device; a lambda may call other methods that enter
 * Operation again. The pressure offset and the level reference are set between SensorCalModeOn and
 * SensorCalModeOff, and the error exits in between switch the mode off again. Results are codes,
 * with 0 for success.
 */
#include "families/CLevelSensor.h"

#include "device/Catalogue.h"
#include "device/SensorResultCodes.h"
#include "families/CFamilyDeviceCommInternal.h"
#include "families/CGravlockComm.h"
#include "families/CLevelFamilyComm.h"
#include "families/FamilyMetaTagIds.h"
#include "families/LevelSetupMetaTags.h"
#include "logfile/ActiveLogNote.h"
#include "logfile/CTWLogFileCfg.h"
#include "logfile/CTWUserNotes.h"

#include <algorithm>

namespace TWSystem {

namespace {

// Parameter numbers on the sensor's own port. kLevelParameter also decides which log channels make
// FillLevelLogTags do any work.
constexpr uint16_t kPressureParameter = 1;
constexpr uint16_t kTemperatureParameter = 2;
constexpr uint16_t kLevelParameter = 3;

// Offsets into the port's sensor block, not absolute registers: SetLevelReference adds
// sensorBlockBaseRegister to get an address. The level mode is a 16-bit value, while the others
// are floats and so sit two registers apart, from 40100 to 40106.
constexpr uint16_t kLevelModeOffset = SensorBlockOffset(40056);
constexpr uint16_t kSpecificGravityOffset = SensorBlockOffset(40100);
constexpr uint16_t kPressureOffsetOffset = SensorBlockOffset(40102);
constexpr uint16_t kLevelReferenceOffset = SensorBlockOffset(40104);
constexpr uint16_t kLevelPressureReferenceOffset = SensorBlockOffset(40106);

} // namespace

// Operation asks this before it touches the device, so an object that is unusable or carries
// another tag yields kDevInvalidObject and no traffic.
uint32_t CLevelSensor::CheckSensor() const
{
    return IsUsable(kLevelSensorTag) ? 0 : kDevInvalidObject;
}

// The check has to come first, because the next step dereferences GetDevice(). exceptionCode goes
// to SensorOperation along with the body; ReadDepthOfProbeEx is the one caller that replaces the
// default. The template can be defined here instead of in the header because it is private and
// used only by this file's methods.
template <typename F> uint32_t CLevelSensor::Operation(F&& body, uint32_t exceptionCode)
{
    if (const uint32_t result = CheckSensor(); result != 0) {
        return result;
    }
    return GetDevice()->SensorOperation(std::forward<F>(body), exceptionCode);
}

// Dereferences the device without a check, so call it only from a body that Operation has let
// through.
CTraceStream& CLevelSensor::Trace(uint32_t level) const
{
    return GetDevice()->SensorTrace(u"Level Sensor: ", level);
}

// Hands the code back unchanged so that a caller can trace and return in one statement. In nested
// calls both levels may trace the same code, as when WritePressureOffset fails inside
// SetPressureOffset.
uint32_t CLevelSensor::TraceFailure(const char16_t* text, uint32_t code) const
{
    Trace() << text << kTraceHex << code << kTraceEnd;
    return code;
}

// Traces only a failure; the success line is left to the caller, which may have more writes to do
// before it can claim success.
uint32_t CLevelSensor::WriteTracedFloat(uint16_t offset, float value, const char16_t* failureText)
{
    const uint32_t result = WriteBlockFloat(offset, value);
    return result == 0 ? 0 : TraceFailure(failureText, result);
}

uint32_t CLevelSensor::GetTracedFloat(uint16_t offset, float& value, const char16_t* actionText,
                                      const char16_t* failureText)
{
    // Cleared before Operation, so the caller gets 0 instead of its old value even when the object
    // check fails and the body never runs.
    value = 0.0f;
    return Operation([&]() -> uint32_t {
        Trace() << actionText << kTraceEnd;
        if (const uint32_t result = GetDevice()->ReadSensorFloat(GetPortNumber(), offset, value);
            result != 0) {
            return TraceFailure(failureText, result);
        }
        // Successful reads are traced at level 3, while the action line and failures use the
        // default level 1.
        Trace(3) << u" - success" << kTraceEnd;
        return 0;
    });
}

// Best effort: without an active log, or when Create fails, no note is written and the caller
// isn't told. The restore itself has already been done by then, so its result must not depend on
// the note.
void CLevelSensor::NoteFactoryRestore(uint32_t serialNumber, uint32_t restoreKind)
{
    if (GetDevice()->IsLoggingActive(true)) {
        CTWUserNote_RestoreFactoryCal_Sensor note;
        if (note.Create(serialNumber, restoreKind) == 0) {
            WriteUserNoteToActiveLog(*GetDevice(), note);
        }
    }
}

// Readings and units -----------------------------------------------------------------------------------

uint32_t CLevelSensor::ReadTemperature(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly)
{
    // The reading and unit methods differ only in the parameter number they pass on. They add no
    // trace line and don't enter Operation themselves.
    return ReadPortValue(kTemperatureParameter, value, quality, unitId, cachedOnly);
}

uint32_t CLevelSensor::GetTemperatureUnits(uint16_t& unitId)
{
    return GetPortUnits(kTemperatureParameter, unitId);
}

uint32_t CLevelSensor::SetTemperatureUnits(uint16_t unitId)
{
    return SetPortUnits(kTemperatureParameter, unitId);
}

uint32_t CLevelSensor::GetPressureUnits(uint16_t& unitId)
{
    return GetPortUnits(kPressureParameter, unitId);
}

uint32_t CLevelSensor::SetPressureUnits(uint16_t unitId)
{
    return SetPortUnits(kPressureParameter, unitId);
}

uint32_t CLevelSensor::ReadPressure(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly)
{
    return ReadPortValue(kPressureParameter, value, quality, unitId, cachedOnly);
}

uint32_t CLevelSensor::GetLevelUnits(uint16_t& unitId)
{
    return GetPortUnits(kLevelParameter, unitId);
}

uint32_t CLevelSensor::SetLevelUnits(uint16_t unitId)
{
    return SetPortUnits(kLevelParameter, unitId);
}

uint32_t CLevelSensor::ReadLevel(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly)
{
    return ReadPortValue(kLevelParameter, value, quality, unitId, cachedOnly);
}

// Pressure ---------------------------------------------------------------------------------------------

uint32_t CLevelSensor::WritePressureOffset(float offset)
{
    // Leaves calibration mode to the caller: SetPressureOffset switches it on before calling here
    // and off afterwards. Operation is entered a second time in that case, nested in the caller's
    // body.
    return Operation([&]() -> uint32_t {
        Trace() << u" - writing pressure offset: " << offset << kTraceEnd;
        if (const uint32_t result =
                WriteTracedFloat(kPressureOffsetOffset, offset, u" - failed to write Pressure Offset, EC: ");
            result != 0) {
            return result;
        }
        Trace() << u" - success" << kTraceEnd;
        return 0;
    });
}

uint32_t CLevelSensor::SetPressureOffset(float offset)
{
    return Operation([&]() -> uint32_t {
        CGravlockComm& owner = *GetDevice();
        Trace() << u" - setting pressure offset to: " << offset << kTraceEnd;
        uint16_t unit = 0;
        // The unit is read before calibration mode goes on, so a failure here can return at once
        // with nothing to undo.
        if (const uint32_t result = GetPressureUnits(unit); result != 0) {
            return TraceFailure(u" - failed to get Pressure Units, EC: ", result);
        }
        if (const uint32_t result = owner.SensorCalModeOn(GetPortNumber()); result != 0) {
            return TraceFailure(u" - failed to set sensor to Cal-Continuous mode, EC: ", result);
        }
        if (const uint32_t result = WritePressureOffset(offset); result != 0) {
            // The result of switching the mode off is dropped here, so the caller sees the error
            // that stopped the write and not one from the clean-up.
            owner.SensorCalModeOff(GetPortNumber());
            return TraceFailure(u" - failed to set Pressure Offset, EC: ", result);
        }
        // The new offset is already in the sensor block; the calibration update has to follow that
        // write and come before the mode is switched off.
        owner.UpdateSensorCalibration(GetPortNumber());
        if (const uint32_t result = owner.SensorCalModeOff(GetPortNumber()); result != 0) {
            return TraceFailure(u" - failed to set pressure offset value, EC: ", result);
        }
        Trace() << u" - success" << kTraceEnd;
        return 0;
    });
}

uint32_t CLevelSensor::GetPressureOffset(float& offset)
{
    return GetTracedFloat(kPressureOffsetOffset, offset, u" - reading pressure offset",
                          u" - failed to get Pressure Offset, EC: ");
}

// Takes the pressure measured now as the new offset. With a reading of 0.12, the value 0.12 is
// written to the pressure offset register, in whatever unit the port reports. The reading is taken
// after calibration mode is on, and no failed reading ever reaches the register.
uint32_t CLevelSensor::ZeroPressure()
{
    return Operation([&]() -> uint32_t {
        CGravlockComm& owner = *GetDevice();
        if (const uint32_t result = owner.SensorCalModeOn(GetPortNumber()); result != 0) {
            return TraceFailure(u" - failed to set sensor to Cal-Continuous mode, EC: ", result);
        }
        float pressure = 0.0f;
        uint16_t quality = 0;
        uint16_t unit = 0;
        if (const uint32_t result = ReadPressure(pressure, quality, unit, 0); result != 0) {
            owner.SensorCalModeOff(GetPortNumber());
            return TraceFailure(u" - failed to get pressure value, EC: ", result);
        }
        // One result variable serves both steps, so the calibration update runs only after a good
        // write and a failure of either shares one clean-up path.
        uint32_t result = owner.WriteSensorFloat(GetPortNumber(), kPressureOffsetOffset, pressure);
        if (result == 0) {
            result = owner.UpdateSensorCalibration(GetPortNumber());
        }
        if (result != 0) {
            owner.SensorCalModeOff(GetPortNumber());
            return TraceFailure(u" - failed to set Pressure Offset, EC: ", result);
        }
        if (owner.IsLoggingActive(true)) {
            LogZeroPressureNote();
        }
        // By now the offset has been written, so an error from this point means that leaving
        // calibration mode failed, not that the old offset is still in force.
        if (const uint32_t off = owner.SensorCalModeOff(GetPortNumber()); off != 0) {
            return TraceFailure(u" - failed to set pressure offset value, EC: ", off);
        }
        return 0;
    });
}

// Works in two stages: the pressure offset is set to 0 in calibration mode, then both level
// references are set to 0 with the mode off again. A failure in the second stage returns an error
// although the pressure offset has already been reset.
uint32_t CLevelSensor::RestorePressureFactoryCal()
{
    return Operation([&]() -> uint32_t {
        CGravlockComm& owner = *GetDevice();
        // Read once, before calibration mode is switched on, and used for both notes.
        const uint32_t serial = SensorSerialNumber();
        if (const uint32_t result = owner.SensorCalModeOn(GetPortNumber()); result != 0) {
            return TraceFailure(u" - failed to set sensor to Cal-Continuous mode, EC: ", result);
        }
        if (const uint32_t result = owner.WriteSensorFloat(GetPortNumber(), kPressureOffsetOffset, 0.0f);
            result != 0) {
            owner.SensorCalModeOff(GetPortNumber());
            return TraceFailure(u" - failed to set Pressure Offset, EC: ", result);
        }
        // Noted as soon as the offset is reset, so the log keeps this change even if leaving
        // calibration mode or a later write fails.
        NoteFactoryRestore(serial, kRestoredPressureOffset);
        if (const uint32_t result = owner.SensorCalModeOff(GetPortNumber()); result != 0) {
            return TraceFailure(u" - failed to set pressure offset value, EC: ", result);
        }
        if (const uint32_t result =
                WriteTracedFloat(kLevelReferenceOffset, 0.0f, u" - failed to reset Level Reference, EC: ");
            result != 0) {
            return result;
        }
        if (const uint32_t result = WriteTracedFloat(kLevelPressureReferenceOffset, 0.0f,
                                                     u" - failed to reset Level Pressure Reference, EC: ");
            result != 0) {
            return result;
        }
        // Reached only when both references were written, so the log never records a half-done
        // reference reset from here.
        NoteFactoryRestore(serial, kRestoredLevelReference);
        return 0;
    });
}

// Level ------------------------------------------------------------------------------------------------

uint32_t CLevelSensor::ReadDepthOfProbe(float& depth)
{
    // The extended method does the work; its units and pressure are thrown away, so a caller that
    // needs the unit of the depth must use that one.
    uint16_t depthUnit = 0;
    float pressure = 0.0f;
    uint16_t pressureUnit = 0;
    return ReadDepthOfProbeEx(depth, depthUnit, pressure, pressureUnit);
}

// Computes the depth from a pressure reading and the stored specific gravity, not from the level
// parameter. All outputs are zeroed first, so a failure leaves 0 in whatever had not yet been
// read. If the conversion fails, for instance, depth is 0 but pressure and both units are filled.
uint32_t CLevelSensor::ReadDepthOfProbeEx(float& depth, uint16_t& depthUnitId, float& pressure,
                                          uint16_t& pressureUnitId)
{
    depth = 0.0f;
    depthUnitId = 0;
    pressure = 0.0f;
    pressureUnitId = 0;
    return Operation(
        [&]() -> uint32_t {
            if (const uint32_t result = GetLevelUnits(depthUnitId); result != 0) {
                return result;
            }
            float gravity = 0.0f;
            if (const uint32_t result = GetSpecificGravity(gravity); result != 0) {
                return result;
            }
            // A gravity of 0 gives no usable density to convert with, so the method ends with
            // success before reading the pressure. The caller then gets depth 0, pressure 0 and
            // pressure unit 0, with only the depth unit filled in.
            if (gravity == 0.0f) {
                return 0;
            }
            uint16_t quality = 0;
            if (const uint32_t result = ReadPressure(pressure, quality, pressureUnitId, 0); result != 0) {
                return result;
            }
            // The conversion delivers a double; it is narrowed to float only after it has
            // succeeded.
            double depthInUnit = 0.0;
            if (const uint32_t result =
                    ConvertPressureToDepth(pressureUnitId, pressure, gravity, depthUnitId, depthInUnit);
                result != 0) {
                return result;
            }
            depth = static_cast<float>(depthInUnit);
            return 0;
        },
        kDepthOfProbeException);
}

// Accepts a reference only in the two modes that use one, depth to water and surface elevation.
// All the queries and the mode test come before SensorCalModeOn, so their early returns need no
// clean-up. After that the order is write, update calibration, switch the mode off, then note and
// header refresh.
uint32_t CLevelSensor::SetLevelReference(float reference)
{
    return Operation([&]() -> uint32_t {
        CGravlockComm& owner = *GetDevice();
        const uint32_t port = GetPortNumber();
        TWSensorPortInfo_s info;
        if (const uint32_t result = owner.GetSensorPortInfo(port, info); result != 0) {
            return TraceFailure(u" - failed to get level parameter id, EC: ", result);
        }
        Trace() << u" - setting level reference: " << reference << kTraceEnd;
        uint16_t parameterId = 0;
        if (const uint32_t result = owner.GetSensorParameterId(port, kLevelParameter, parameterId);
            result != 0) {
            return TraceFailure(u" - failed to get level parameter id, EC: ", result);
        }
        // The level parameter's id doubles as the level mode, which is why an id is compared with
        // mode constants. SetLevelMode refreshes that parameter for this reason, so set the mode
        // before the reference.
        if (parameterId != kLevelModeDepthToWater && parameterId != kLevelModeSurfaceElevation) {
            return kDevInvalidParameter;
        }
        uint16_t warmup = 0;
        uint16_t fastest = 0;
        // Both times are needed for the write further down; the second is asked for only if the
        // first was read.
        uint32_t result = owner.GetSensorWarmupTime(port, warmup);
        if (result == 0) {
            result = owner.GetSensorFastestSampleRate(port, fastest);
        }
        if (result != 0) {
            return TraceFailure(u" - failed to get sensor warm up time, EC: ", result);
        }
        if (result = owner.SensorCalModeOn(port); result != 0) {
            return result;
        }
        // The sensor takes a fresh reading before it answers.
        const uint16_t reg = static_cast<uint16_t>(info.sensorBlockBaseRegister + kLevelReferenceOffset);
        // The third argument is the warm-up time plus the fastest sample rate, added as 32-bit
        // values: 60000 and 10000 give 70000, which a uint16_t could not hold.
        if (result = owner.WriteOwnerFloat(reg, reference, uint32_t{warmup} + fastest); result != 0) {
            TraceFailure(u" - failed to set Level Ref, EC: ", result);
            owner.SensorCalModeOff(port);
            return result;
        }
        if (result = owner.UpdateSensorCalibration(port); result != 0) {
            owner.SensorCalModeOff(port);
            return result;
        }
        if (result = owner.SensorCalModeOff(port); result != 0) {
            return result;
        }
        if (owner.IsLoggingActive(true)) {
            // The result is ignored on purpose: this class's version returns kFailure, and that
            // must not turn a stored reference into an error.
            LogLevelReferenceNote();
        }
        owner.RefreshSensorHeader(port);
        Trace() << u" - success" << kTraceEnd;
        return 0;
    });
}

uint32_t CLevelSensor::GetLevelReference(float& reference)
{
    return GetTracedFloat(kLevelReferenceOffset, reference, u" - reading level reference",
                          u" - failed to get Level Ref, EC: ");
}

uint32_t CLevelSensor::SetPressureReference(float reference)
{
    return Operation([&]() -> uint32_t {
        Trace() << u" - setting pressure reference: " << reference << kTraceEnd;
        return 0;
    });
}

uint32_t CLevelSensor::GetPressureReference(float& reference)
{
    return GetTracedFloat(kLevelPressureReferenceOffset, reference, u" - reading pressure reference",
                          u" - failed to get Pressure Ref, EC: ");
}

// A caller can tell two failures apart through LevelModeWritten(). If the register write fails the
// flag is false; if the write succeeds and the refresh after it fails, the method returns an error
// but the flag is true, because the sensor already has the new mode.
uint32_t CLevelSensor::SetLevelMode(uint16_t mode)
{
    // Reset outside Operation, so that a call refused by the object check does not leave the flag
    // from an earlier success.
    m_levelModeWritten = false;
    return Operation([&]() -> uint32_t {
        Trace() << u" - setting level mode: " << mode << kTraceEnd;
        if (const uint32_t result = GetDevice()->WriteSensorUShort(GetPortNumber(), kLevelModeOffset, mode);
            result != 0) {
            return TraceFailure(u" - failed to set Level Mode, EC: ", result);
        }
        m_levelModeWritten = true;
        // The level parameter reports the new mode as its parameter id; a set-up that goes on without
        // it would judge the reference by the old id, so the instrument's failure is the mode's. A
        // parameter the program has not read yet has no old id to keep.
        if (const uint32_t result = GetDevice()->RefreshSensorParameter(GetPortNumber(), kLevelParameter);
            result != 0 && result != kDevInvalidParameterNumber) {
            return TraceFailure(u" - failed to read the level parameter, EC: ", result);
        }
        Trace() << u" - success" << kTraceEnd;
        return 0;
    });
}

uint32_t CLevelSensor::GetLevelMode(uint32_t& mode)
{
    // Gives the caller a valid mode even when the object check or the read fails.
    mode = kLevelModeDepth;
    return Operation([&]() -> uint32_t {
        Trace() << u" - reading level mode" << kTraceEnd;
        uint16_t stored = 0;
        if (const uint32_t result = GetDevice()->ReadSensorUShort(GetPortNumber(), kLevelModeOffset, stored);
            result != 0) {
            return TraceFailure(u" - failed to get Level Mode, EC: ", result);
        }
        // A stored value outside the range from kLevelModeDepth to kLevelModeSurfaceElevation is
        // reported as kLevelModeDepth, with success. The test relies on the mode constants being
        // consecutive; a new mode beyond the upper one would need this bound moved.
        mode = stored >= kLevelModeDepth && stored <= kLevelModeSurfaceElevation ? stored : kLevelModeDepth;
        Trace(3) << u" - success" << kTraceEnd;
        return 0;
    });
}

uint32_t CLevelSensor::SetSpecificGravity(float gravity)
{
    return Operation([&]() -> uint32_t {
        CGravlockComm& owner = *GetDevice();
        Trace() << u" - setting SG to: " << gravity << kTraceEnd;
        if (const uint32_t result =
                WriteTracedFloat(kSpecificGravityOffset, gravity, u" - failed to set SG, EC: ");
            result != 0) {
            return result;
        }
        Trace() << u" - success" << kTraceEnd;
        // Holds the outcome of the dynamic gravity step until the note is written. The fixed
        // gravity is on the sensor by then, so the change is logged even if that step fails.
        uint32_t result = 0;
        // A fixed gravity replaces the dynamic one.
        if (CGravlockComm::IsGravlockComm(&owner)) {
            result = owner.ClearDynamicGravity();
        }
        if (owner.IsLoggingActive(true)) {
            CTWUserNote_NewSpecificGravity note;
            if (note.Create(SensorSerialNumber(), gravity) == 0) {
                WriteUserNoteToActiveLog(owner, note);
            }
        }
        return result;
    });
}

uint32_t CLevelSensor::GetSpecificGravity(float& gravity)
{
    return GetTracedFloat(kSpecificGravityOffset, gravity, u" - reading SG", u" - failed to get SG, EC: ");
}

// Looks for a channel with both this port and the level parameter before any device read, so other
// logs cost nothing and cfg stays as it was. The condition tags come first and the mode tags
// second; if the parameter id can't be read in between, cfg may keep the first group.
uint32_t CLevelSensor::FillLevelLogTags(CTWLogFileCfg& cfg)
{
    return Operation([&]() -> uint32_t {
        const uint16_t port = Port();
        const auto& channels = cfg.GetChannels();
        if (std::none_of(channels.begin(), channels.end(), [port](const LogChannelRef& channel) {
                return channel.sensorConnection == port && channel.parameterNumber == kLevelParameter;
            })) {
            return 0;
        }
        if (const uint32_t result = FillLevelConditionTags(*this, cfg, kMetaTagLevelUnitId, true);
            result != 0) {
            return result;
        }
        uint16_t parameterId = 0;
        // The id stands for the current level mode, and FillLevelModeTags receives it to choose
        // what to add.
        if (const uint32_t result = GetDevice()->GetSensorParameterId(port, kLevelParameter, parameterId);
            result != 0) {
            return TraceFailure(u" - failed to get level parameter id, EC: ", result);
        }
        return FillLevelModeTags(*this, *GetDevice(), parameterId, cfg);
    });
}

// Does the same two writes and the same note as the end of RestorePressureFactoryCal, but leaves
// the pressure offset alone. The writes are separate: if the second fails, the level reference is
// already 0, the pressure reference keeps its old value and no note is written.
uint32_t CLevelSensor::ResetLevelReference()
{
    return Operation([&]() -> uint32_t {
        Trace() << u" - resetting level reference to factory defaults" << kTraceEnd;
        if (const uint32_t result =
                WriteTracedFloat(kLevelReferenceOffset, 0.0f, u" - failed to reset Level Reference, EC: ");
            result != 0) {
            return result;
        }
        if (const uint32_t result = WriteTracedFloat(kLevelPressureReferenceOffset, 0.0f,
                                                     u" - failed to reset Level Pressure Reference, EC: ");
            result != 0) {
            return result;
        }
        Trace() << u" - success" << kTraceEnd;
        NoteFactoryRestore(SensorSerialNumber(), kRestoredLevelReference);
        return 0;
    });
}

} // namespace TWSystem
