/*
 * Implements the pressure, level and specific-gravity operations as register reads and writes,
 * with the register numbers and small behavioural differences taken from the family's facts.
 * Operations wrapped in LevelOperation are refused on an instrument without pressure and level
 * parameters; inside it, each step returns its result code and the first non-zero one normally
 * ends the operation. Offset changes are bracketed by calibration mode on and off, and the failure
 * paths between them also switch it off. A successful change may then write a note to the active
 * log, for which current values are read back from the instrument. The level parameter's id
 * doubles as the level mode when references and meta tags are handled.
 */
#include "families/CLevelFamilyComm.h"

#include "device/Catalogue.h"
#include "device/SensorResultCodes.h"
#include "families/CFamilyDeviceCommInternal.h"
#include "families/FamilyMetaTagIds.h"
#include "families/FamilyResultCodes.h"
#include "families/LevelSetupMetaTags.h"
#include "logfile/CTWLogFileCfg.h"
#include "logfile/CTWUserNotes.h"
#include "modbus/ModbusCommSettings.h"

namespace TWSystem {

namespace {

// Pressure offset work here always addresses the sensor of port 1, the same port whose serial
// number goes into the notes.
constexpr uint32_t kCalibrationPort = 1;

} // namespace

// Pressure ---------------------------------------------------------------------------------------------

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::WritePressureOffset(float offset)
{
    // Uses Operation and not LevelOperation, so calling this directly skips the check for pressure
    // and level parameters; SetPressureOffset has already made that check when it gets here.
    // Because the method is virtual, a family can replace the register write alone and keep the
    // calibration-mode bracket of its caller.
    return this->Operation([&]() -> uint32_t {
        this->FamilyTrace() << u" - writing pressure offset: " << offset << kTraceEnd;
        if (const uint32_t result = this->WriteFloatRegister(m_facts.pressureOffsetRegister, offset,
                                                             u" - failed to write Pressure Offset, EC: ");
            result != 0) {
            return result;
        }
        this->FamilyTrace() << u" - success" << kTraceEnd;
        return 0;
    });
}

// Writes the offset between SensorCalModeOn and SensorCalModeOff. Both are virtual, so a family
// that overrides them, as the flow logger does, gets its own commands here without changing this
// method.
template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::SetPressureOffset(float offset)
{
    return LevelOperation([&]() -> uint32_t {
        this->FamilyTrace() << u" - setting pressure offset to: " << offset << kTraceEnd;
        uint16_t unit = 0;
        if (const uint32_t result = this->GetPressureUnits(unit); result != 0) {
            return this->TraceFailure(u" - failed to get Pressure Units, EC: ", result);
        }
        if (const uint32_t result = this->SensorCalModeOn(kCalibrationPort); result != 0) {
            return this->TraceFailure(u" - failed to set sensor to Cal-Continuous mode, EC: ", result);
        }
        // From here on the sensor is in calibration mode, so a failed write must leave it before
        // returning. The result of that mode change is dropped, because the caller needs the code
        // of the write that failed first.
        if (const uint32_t result = WritePressureOffset(offset); result != 0) {
            this->SensorCalModeOff(kCalibrationPort);
            return this->TraceFailure(u" - failed to set Pressure Offset, EC: ", result);
        }
        // On the good path the mode change counts: the offset is already in the register, yet the
        // operation reports failure when the sensor does not leave calibration mode.
        if (const uint32_t result = this->SensorCalModeOff(kCalibrationPort); result != 0) {
            return this->TraceFailure(u" - failed to set pressure offset value, EC: ", result);
        }
        this->FamilyTrace() << u" - success" << kTraceEnd;
        return 0;
    });
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::GetPressureOffset(float& offset)
{
    // Cleared before LevelOperation, so the caller gets 0 and not an old value when the instrument
    // is refused or the read fails. The other getters in this file clear their outputs in the same
    // place for the same reason.
    offset = 0.0f;
    return LevelOperation([&]() -> uint32_t {
        return this->GetFloatSetting(m_facts.pressureOffsetRegister, offset, u" - reading pressure offset",
                                     u" - failed to get Pressure Offset, EC: ");
    });
}

// Zeroes the sensor by reading the current pressure and storing that reading as the offset. If the
// reading is 0.25, then 0.25 goes to the offset register, in whatever pressure unit the reading
// came in; no conversion takes place in between.
template <class Interface, uint32_t Tag> uint32_t CLevelFamilyComm<Interface, Tag>::ZeroPressure()
{
    return LevelOperation([&]() -> uint32_t {
        if (const uint32_t result = this->SensorCalModeOn(kCalibrationPort); result != 0) {
            return this->TraceFailure(u" - failed to set sensor to Cal-Continuous mode, EC: ", result);
        }
        float pressure = 0.0f;
        uint16_t quality = 0;
        uint16_t unit = 0;
        // The last argument is cachedOnly; 0 asks for more than a cached value, since the offset
        // has to match the pressure at this moment.
        if (const uint32_t result = this->ReadPressure(pressure, quality, unit, 0); result != 0) {
            this->SensorCalModeOff(kCalibrationPort);
            return this->TraceFailure(u" - failed to get pressure value, EC: ", result);
        }
        // Goes to the channel directly instead of through WriteFloatRegister, which takes a
        // failure text and would trace at once; this way the mode is restored before the failure
        // appears in the trace.
        if (const uint32_t result =
                this->AttachedChannel().WriteFloat(this->ModbusAddress(), m_facts.pressureOffsetRegister,
                                                   pressure, this->WriteTimeout(), this->Retries());
            result != 0) {
            // Out of calibration mode first, then the failure is traced.
            if (m_facts.onlineAfterFailedZero) {
                this->SetOnline();
            }
            this->SensorCalModeOff(kCalibrationPort);
            return this->TraceFailure(u" - failed to set Pressure Offset, EC: ", result);
        }
        // Must follow the write, because the note reads the offset back from the register. Its
        // result is dropped: a note that cannot be written does not undo or fail the zeroing.
        if (this->IsLoggingActive(true)) {
            LogZeroPressureNote();
        }
        if (const uint32_t result = this->SensorCalModeOff(kCalibrationPort); result != 0) {
            return this->TraceFailure(u" - failed to set pressure offset value, EC: ", result);
        }
        return 0;
    });
}

// Works in two stages: the offset is set to 0 in calibration mode, then both level references are
// cleared after the mode has ended. A failure in the second stage leaves the first one done and
// already noted, so an error code does not mean that nothing changed.
template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::RestorePressureFactoryCal()
{
    return LevelOperation([&]() -> uint32_t {
        // Read once before calibration mode starts and used for both notes, so they name the same
        // sensor.
        const uint32_t serial = this->PortOneSerialNumber();
        if (const uint32_t result = this->SensorCalModeOn(kCalibrationPort); result != 0) {
            return this->TraceFailure(u" - failed to set sensor to Cal-Continuous mode, EC: ", result);
        }
        if (const uint32_t result = this->WriteFloatRegister(m_facts.pressureOffsetRegister, 0.0f,
                                                             u" - failed to set Pressure Offset, EC: ");
            result != 0) {
            this->SensorCalModeOff(kCalibrationPort);
            return result;
        }
        // Noted as soon as the register is written, so the log records the change even when
        // leaving calibration mode fails below.
        NoteFactoryRestore(serial, kRestoredPressureOffset);
        if (const uint32_t result = this->SensorCalModeOff(kCalibrationPort); result != 0) {
            return this->TraceFailure(u" - failed to set pressure offset value, EC: ", result);
        }
        if (const uint32_t result =
                ClearReferences(m_facts.referenceResetFailure, m_facts.pressureReferenceResetFailure);
            result != 0) {
            return result;
        }
        // Reached after both references were cleared. A full restore during logging therefore
        // tries to write two notes: kind 0 for the offset, then the family's kind, which is 1
        // unless its facts set another.
        NoteFactoryRestore(serial, m_facts.referenceRestoreKind);
        return 0;
    });
}

template <class Interface, uint32_t Tag> uint32_t CLevelFamilyComm<Interface, Tag>::LogZeroPressureNote()
{
    return LevelOperation([&]() -> uint32_t {
        // ZeroPressure has checked this already, but the method is also public; a direct call
        // without an active log gets kFailure and writes nothing.
        if (!this->IsLoggingActive(true)) {
            return kFailure;
        }
        float offset = 0.0f;
        uint16_t unit = 0;
        // The results of both reads are ignored so that a note is still attempted. A failed offset
        // read leaves 0 in the note.
        GetPressureOffset(offset);
        this->GetPressureUnits(unit);
        CTWUserNote_Calibration_ZeroPressureSensor note;
        return this->WriteNote(note.Create(this->PortOneSerialNumber(), offset, unit), note);
    });
}

// Level ------------------------------------------------------------------------------------------------

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::GetLevelUnits(uint16_t& unitId)
{
    // The parameter number is the family's, so the same three unit and reading methods serve a
    // level on one instrument and a head on another.
    return this->GetUnitsOf(this->Parameters().level, unitId);
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::SetLevelUnits(uint16_t unitId)
{
    return this->SetUnitsOf(this->Parameters().level, unitId);
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::ReadLevel(float& value, uint16_t& quality, uint16_t& unitId,
                                                     uint32_t cachedOnly)
{
    return this->ReadParameter(this->Parameters().level, value, quality, unitId, cachedOnly);
}

// Drops the units and the pressure that ReadDepthOfProbeEx also delivers. A result of 0 with a
// depth of 0 can also mean that the specific gravity is 0, and this form gives the caller no way
// to tell.
template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::ReadDepthOfProbe(float& depth)
{
    uint16_t depthUnit = 0;
    float pressure = 0.0f;
    uint16_t pressureUnit = 0;
    return ReadDepthOfProbeEx(depth, depthUnit, pressure, pressureUnit);
}

// Derives the depth from a pressure reading and the stored specific gravity, expressed in the
// level's unit. The unit and the gravity are read first, so a gravity of 0 ends the call before
// the sensor is read.
template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::ReadDepthOfProbeEx(float& depth, uint16_t& depthUnitId,
                                                              float& pressure, uint16_t& pressureUnitId)
{
    depth = 0.0f;
    depthUnitId = 0;
    pressure = 0.0f;
    pressureUnitId = 0;
    return LevelOperation(
        [&]() -> uint32_t {
            uint16_t depthUnit = 0;
            if (const uint32_t result = GetLevelUnits(depthUnit); result != 0) {
                return result;
            }
            float gravity = 0.0f;
            if (const uint32_t result = GetSpecificGravity(gravity); result != 0) {
                return result;
            }
            // A gravity of 0 counts as success, with no conversion attempted: depth, pressure and
            // pressure unit stay 0. The depth unit is 0 as well, unless the family's facts ask for
            // it to be reported.
            if (gravity == 0.0f) {
                depthUnitId = m_facts.depthUnitWithoutGravity ? depthUnit : 0;
                return 0;
            }
            uint16_t quality = 0;
            // Fills the caller's pressure and unit directly. If the conversion then fails, those
            // two hold the reading while depth and depth unit are still 0, so the outputs are to
            // be used together only when the result is 0.
            if (const uint32_t result = this->ReadPressure(pressure, quality, pressureUnitId, 0);
                result != 0) {
                return result;
            }
            double meters = 0.0;
            if (const uint32_t result =
                    ConvertPressureToDepth(pressureUnitId, pressure, gravity, depthUnit, meters);
                result != 0) {
                return result;
            }
            depth = static_cast<float>(meters);
            depthUnitId = depthUnit;
            return 0;
        },
        kDepthOfProbeException);
}

// Fetches the id that the level parameter currently reports on port 1. Callers compare it with the
// level mode constants, which is why SetLevelMode has to refresh the parameter after changing the
// mode.
template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::ReadLevelParameterId(uint16_t& parameterId)
{
    if (const uint32_t result = this->GetSensorParameterId(1, this->Parameters().level, parameterId);
        result != 0) {
        return this->TraceFailure(u" - failed to get level parameter id, EC: ", result);
    }
    return 0;
}

// The shared tail of setting a reference. It does not check whether the current mode accepts one;
// SetLevelReference does that before calling.
template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::WriteLevelReference(float reference, const char16_t* failureText)
{
    uint16_t warmup = 0;
    if (const uint32_t result = this->GetSensorWarmupTime(1, warmup); result != 0) {
        return this->TraceFailure(u" - failed to get sensor warm up time, EC: ", result);
    }
    uint16_t fastest = 0;
    // Reset to 0 explicitly, so that nothing a failed call may have left in the variable can enter
    // the time-out.
    if (this->GetSensorFastestSampleRate(1, fastest) != 0) {
        fastest = 0;
    }
    // The instrument takes a fresh reading of the sensor before it answers.
    const uint32_t timeout = this->WriteTimeout() + warmup + fastest;
    // The time-out is a plain sum: a write time-out of 1000, a warm-up of 200 and a fastest sample
    // time of 250 give 1450. Without the two additions, a sensor that is slow to wake could make a
    // good write look like a failed one.
    if (const uint32_t result =
            this->WriteFloatRegister(m_facts.levelReferenceRegister, reference, failureText, timeout);
        result != 0) {
        return result;
    }
    // Comes after the write, since the note reads the reference back. Neither the note nor the
    // header refresh that follows can change the result, because the register already holds the
    // new value.
    if (this->IsLoggingActive(true)) {
        LogLevelReferenceNote();
    }
    this->RefreshSensorHeader(1);
    this->FamilyTrace() << u" - success" << kTraceEnd;
    return 0;
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::SetLevelReference(float reference)
{
    return LevelOperation([&]() -> uint32_t {
        this->FamilyTrace() << u" - setting level reference: " << reference << kTraceEnd;
        uint16_t parameterId = 0;
        if (const uint32_t result = ReadLevelParameterId(parameterId); result != 0) {
            return result;
        }
        // Only depth to water and surface elevation are measured against a reference. With any
        // other id, plain depth included, the call ends before anything is written.
        if (parameterId != kLevelModeDepthToWater && parameterId != kLevelModeSurfaceElevation) {
            return kDevInvalidParameter;
        }
        return WriteLevelReference(reference, u" - failed to set Level Ref, EC: ");
    });
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::GetLevelReference(float& reference)
{
    reference = 0.0f;
    return LevelOperation([&]() -> uint32_t {
        return this->GetFloatSetting(m_facts.levelReferenceRegister, reference, u" - reading level reference",
                                     u" - failed to get Level Ref, EC: ");
    });
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::SetPressureReference(float reference)
{
    return LevelOperation([&]() -> uint32_t {
        this->FamilyTrace() << u" - setting pressure reference: " << reference << kTraceEnd;
        return 0;
    });
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::GetPressureReference(float& reference)
{
    reference = 0.0f;
    return LevelOperation([&]() -> uint32_t {
        return this->GetFloatSetting(m_facts.levelPressureReferenceRegister, reference,
                                     u" - reading pressure reference",
                                     u" - failed to get Pressure Ref, EC: ");
    });
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::SetLevelMode(uint16_t mode)
{
    // Cleared outside LevelOperation, so that LevelModeWritten also answers false when the
    // instrument is refused, and never repeats the answer of an earlier call.
    m_levelModeWritten = false;
    return LevelOperation([&]() -> uint32_t {
        this->FamilyTrace() << u" - setting level mode: " << mode << kTraceEnd;
        if (const uint32_t result = this->WriteUShortRegister(m_facts.levelModeRegister, mode,
                                                              u" - failed to set Level Mode, EC: ");
            result != 0) {
            return result;
        }
        // Set between the write and the refresh. When SetLevelMode fails, LevelModeWritten thus
        // tells the two cases apart: false means the register write did not succeed, true means
        // the mode was stored but the level parameter could not be re-read.
        m_levelModeWritten = true;
        // The level parameter reports the new mode as its parameter id; a set-up that goes on without
        // it would judge the reference by the old id, so the instrument's failure is the mode's. A
        // parameter the program has not read yet has no old id to keep.
        if (const uint32_t result = this->RefreshSensorParameter(1, this->Parameters().level);
            result != 0 && result != kDevInvalidParameterNumber) {
            return this->TraceFailure(u" - failed to read the level parameter, EC: ", result);
        }
        this->FamilyTrace() << u" - success" << kTraceEnd;
        return 0;
    });
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::GetLevelMode(uint32_t& mode)
{
    // Depth is the answer on failure as well, so a caller that ignores the result still holds a
    // valid mode.
    mode = kLevelModeDepth;
    return LevelOperation([&]() -> uint32_t {
        this->FamilyTrace() << u" - reading level mode" << kTraceEnd;
        uint16_t stored = 0;
        if (const uint32_t result = this->ReadUShortRegister(m_facts.levelModeRegister, stored,
                                                             u" - failed to get Level Mode, EC: ");
            result != 0) {
            return result;
        }
        // The register content is checked against the range from depth to surface elevation, both
        // included. A value outside it is reported as depth with result 0, so callers can switch
        // on the mode without handling unknown numbers.
        mode = stored >= kLevelModeDepth && stored <= kLevelModeSurfaceElevation ? stored : kLevelModeDepth;
        this->FamilyTrace(3) << u" - success: " << mode << kTraceEnd;
        return 0;
    });
}

// Specific gravity -------------------------------------------------------------------------------------

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::SetSpecificGravity(float gravity)
{
    return LevelOperation([&]() -> uint32_t {
        if (const uint32_t result =
                this->SetFloatSetting(m_facts.specificGravityRegister, gravity, u" - setting SG to: ",
                                      u" - failed to set SG, EC: ");
            result != 0) {
            return result;
        }
        // A fixed gravity replaces the dynamic one.
        if (m_facts.dynamicGravityRegister != 0) {
            // This call writes its own note when a log is active, so on such an instrument the log
            // gets a factor note with 0 first and the new gravity's note after it. Its result is
            // not checked: the fixed gravity is already stored and decides the outcome.
            SetDynamicSGFactor(0.0f);
        }
        if (this->IsLoggingActive(true)) {
            CTWUserNote_NewSpecificGravity note;
            this->WriteNote(note.Create(this->PortOneSerialNumber(), gravity), note);
        }
        return 0;
    });
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::GetSpecificGravity(float& gravity)
{
    gravity = 0.0f;
    return LevelOperation([&]() -> uint32_t {
        return this->GetFloatSetting(m_facts.specificGravityRegister, gravity, u" - reading SG",
                                     u" - failed to get SG, EC: ");
    });
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::SetDynamicSGFactor(float factor)
{
    return LevelOperation([&]() -> uint32_t {
        // Register number 0 marks a family without the factor. The test has to come before the
        // write, or the factor would be sent to register 0.
        if (m_facts.dynamicGravityRegister == 0) {
            return kSensorFeatureNotSupported;
        }
        if (const uint32_t result =
                this->SetFloatSetting(m_facts.dynamicGravityRegister, factor, u" - setting dynamic SG: ",
                                      u" - failed to set dynamic SG factor, EC: ");
            result != 0) {
            return result;
        }
        if (this->IsLoggingActive(true)) {
            CTWUserNote_NewSpecificGravFactor note;
            this->WriteNote(note.Create(this->PortOneSerialNumber(), factor), note);
        }
        return 0;
    });
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::SetDynamicSGLocation(double latitudeDegrees,
                                                                double elevationMeters)
{
    return LevelOperation([&]() -> uint32_t {
        // Repeats the test of SetDynamicSGFactor so that an instrument without the factor is
        // refused before the location is traced or a factor computed.
        if (m_facts.dynamicGravityRegister == 0) {
            return kSensorFeatureNotSupported;
        }
        this->FamilyTrace() << u" - setting dynamic SG - Lat(deg) : " << latitudeDegrees << u" Elev(m): "
                            << elevationMeters << kTraceEnd;
        // GetLocalGravityFactor takes the elevation first and the latitude second, the reverse of
        // this method's own parameters; both are doubles, so swapping them would compile
        // unnoticed. The result is narrowed because the register holds a 32-bit float.
        return SetDynamicSGFactor(
            static_cast<float>(GetLocalGravityFactor(elevationMeters, latitudeDegrees)));
    });
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::GetDynamicSGFactor(float& factor)
{
    factor = 0.0f;
    return LevelOperation([&]() -> uint32_t {
        if (m_facts.dynamicGravityRegister == 0) {
            return kSensorFeatureNotSupported;
        }
        this->FamilyTrace() << u" - reading dynamic SG factor" << kTraceEnd;
        if (const uint32_t result = this->ReadFloatRegister(m_facts.dynamicGravityRegister, factor,
                                                            u" - failed to read dynamic SG factor, EC: ");
            result != 0) {
            return result;
        }
        this->FamilyTrace(3) << u" - success, Dynamic SG Factor: " << factor << kTraceEnd;
        return 0;
    });
}

template <class Interface, uint32_t Tag> bool CLevelFamilyComm<Interface, Tag>::IsDynamicSGSupported()
{
    // Answers from the model's flag and not from the register number. The set and get operations
    // test the register, so the two facts can differ: a family may have the register and still
    // answer false here.
    return m_facts.dynamicGravitySupported;
}

// References -------------------------------------------------------------------------------------------

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::ClearReferences(const char16_t* referenceFailure,
                                                           const char16_t* pressureReferenceFailure)
{
    // The level reference goes first, and its failure leaves the pressure reference untouched. A
    // failure of the second write leaves the level reference at 0 with the old pressure reference
    // beside it; repeating the call is harmless, as both writes store a constant.
    if (const uint32_t result =
            this->WriteFloatRegister(m_facts.levelReferenceRegister, 0.0f, referenceFailure);
        result != 0) {
        return result;
    }
    return this->WriteFloatRegister(m_facts.levelPressureReferenceRegister, 0.0f, pressureReferenceFailure);
}

template <class Interface, uint32_t Tag>
void CLevelFamilyComm<Interface, Tag>::NoteFactoryRestore(uint32_t serialNumber, uint32_t restoreKind)
{
    // The check lets callers ask for a note unconditionally. The result of the note is not passed
    // on, which is why the method returns nothing.
    if (this->IsLoggingActive(true)) {
        CTWUserNote_RestoreFactoryCal_Sensor note;
        this->WriteNote(note.Create(serialNumber, restoreKind), note);
    }
}

template <class Interface, uint32_t Tag> uint32_t CLevelFamilyComm<Interface, Tag>::ResetLevelReference()
{
    return LevelOperation([&]() -> uint32_t {
        this->FamilyTrace() << u" - resetting level reference to factory defaults" << kTraceEnd;
        if (const uint32_t result = ClearReferences(u" - failed to reset Level Reference, EC: ",
                                                    u" - failed to reset Level Pressure Reference, EC: ");
            result != 0) {
            return result;
        }
        this->FamilyTrace() << u" - success" << kTraceEnd;
        // Placed after both writes, so the log never records a reset that stopped halfway.
        NoteFactoryRestore(this->PortOneSerialNumber(), kRestoredLevelReference);
        return 0;
    });
}

// Collects the state around a new reference, namely depth, pressure reference, offset and
// temperature, and writes it as one note. The values are read from the instrument here, so the
// method works equally after a change and when called on its own.
template <class Interface, uint32_t Tag> uint32_t CLevelFamilyComm<Interface, Tag>::LogLevelReferenceNote()
{
    return LevelOperation([&]() -> uint32_t {
        if (!this->IsLoggingActive(true)) {
            return kFailure;
        }
        float reference = 0.0f;
        float depth = 0.0f;
        float pressureReference = 0.0f;
        float offset = 0.0f;
        float temperature = 0.0f;
        uint16_t quality = 0;
        uint16_t temperatureUnit = 0;
        uint16_t depthUnit = 0;
        uint16_t pressureUnit = 0;
        // None of these reads is checked, so one failing sensor value does not cost the whole
        // note. The variables start at 0, and a depth of 0 also appears when the specific gravity
        // is 0.
        GetLevelReference(reference);
        ReadDepthOfProbe(depth);
        GetPressureReference(pressureReference);
        GetPressureOffset(offset);
        this->ReadTemperature(temperature, quality, temperatureUnit, 0);
        // Has to run before Create, because it fills the depth unit as well as choosing the kind
        // of note. The flow logger overrides it and supplies a flow channel's unit instead of the
        // level's.
        std::unique_ptr<CTWReferenceNote> note = NewReferenceNote(depthUnit);
        this->GetPressureUnits(pressureUnit);
        return this->WriteNote(note->Create(this->PortOneSerialNumber(), reference, depth, pressureReference, offset,
                                            temperature, depthUnit, pressureUnit, temperatureUnit),
                               *note);
    });
}

template <class Interface, uint32_t Tag>
std::unique_ptr<CTWReferenceNote> CLevelFamilyComm<Interface, Tag>::NewReferenceNote(uint16_t& depthUnit)
{
    GetLevelUnits(depthUnit);
    return std::make_unique<CTWUserNote_Calibrate_SetNewLevelRef>();
}

// Calibration mode -------------------------------------------------------------------------------------

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::SensorCalModeOn(uint32_t port)
{
    // Callers in this file reach this through virtual dispatch, so it serves the families that do
    // not override it. What it starts lasts until SensorCalModeOff, and each successful call needs
    // that counterpart.
    return this->EnableSensorCalContinuous(port);
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::SensorCalModeOff(uint32_t /*port*/)
{
    // The port is ignored, since going online concerns the whole device and not a single sensor.
    return this->SetOnline();
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::UpdateSensorCalibration(uint32_t /*port*/)
{
    // Returns success without a transaction, so code that runs the general calibration sequence
    // need not treat these sensors differently. The same holds for the two restore methods below;
    // the flow logger overrides all three with the device's commands.
    return 0;
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::RestoreSensorCalDefaults(uint32_t /*port*/)
{
    return 0;
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::RestoreSensorFactoryDefaults(uint32_t /*port*/)
{
    return 0;
}

// Meta tags --------------------------------------------------------------------------------------------

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::FillOwnTags(CTWLogFileCfg& /*cfg*/)
{
    return 0;
}

template <class Interface, uint32_t Tag>
uint32_t CLevelFamilyComm<Interface, Tag>::FillLogMetaTags(CTWLogFileCfg& cfg)
{
    // Uses Operation and not LevelOperation, because an instrument without pressure and level
    // parameters must still get the base, counter and family tags. Steps run from general to
    // specific, and a checked failure ends the filling without taking back what earlier steps
    // stored.
    return this->Operation(
        [&]() -> uint32_t {
            if (const uint32_t result = Base::FillLogMetaTags(cfg); result != 0) {
                return result;
            }
            this->FillCounterTags(cfg);
            if (const uint32_t result = FillOwnTags(cfg); result != 0) {
                return result;
            }
            // Such an instrument is complete at this point and reports success. The check also
            // guarantees that the level parameter number compared below is not 0.
            if (!HasPressureAndLevel()) {
                return 0;
            }
            if (const uint32_t result = FillLevelConditionTags(*this, cfg, kMetaTagLevelUnitId, true);
                result != 0) {
                return result;
            }
            const uint16_t levelParameter = this->Parameters().level;
            bool logsLevel = false;
            for (const LogChannelRef& channel : cfg.GetChannels()) {
                // One matching channel is enough. A level channel on sensor connection 2, for
                // example, counts only when the family's facts accept any connection; otherwise it
                // must be on connection 1.
                logsLevel =
                    logsLevel || (channel.parameterNumber == levelParameter &&
                                  (m_facts.levelChannelOnAnyConnection || channel.sensorConnection == 1));
            }
            // The mode and reference tags describe a logged level, so a log without a level
            // channel ends here with success and saves reading the parameter id.
            if (!logsLevel) {
                return 0;
            }
            uint16_t levelMode = 0;
            if (const uint32_t result = ReadLevelParameterId(levelMode); result != 0) {
                return result;
            }
            return FillLevelModeTags(*this, *this, levelMode, cfg);
        },
        kDevUnexpectedException);
}

// The member bodies live in this source file, so other translation units can link only against the
// instantiations listed here. A new family with its own interface and tag needs a line of its own,
// or its build ends in unresolved symbols.
template class CLevelFamilyComm<ISensor_PressureTempLevel, kPellixTag>;
template class CLevelFamilyComm<ISensor_ConductivityPTL, kOvrinTag>;
template class CLevelFamilyComm<ISensor_FlowHeadTemp, kKestivTag>;

} // namespace TWSystem
