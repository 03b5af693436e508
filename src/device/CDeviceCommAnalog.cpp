// The 4-20 mA analog output: whether it exists and can be switched, the parameter that drives it, its
// scaling, and the holds at either end of its range.

#include "device/CDeviceComm.h"

#include "device/CDeviceCommInternal.h"
#include "device/SensorResultCodes.h"
#include "foundation/CByteReader.h"

#include <bit>
#include <limits>

namespace TWSystem {

namespace {

// The register holds a disable flag, so 1 switches the output off and 0 switches it on.
// EnableAnalogOutput writes it and GetAnalogOutputState reads it, both from map version 2 on.
constexpr uint16_t kAnalogDisabledRegister = 49507;

// lowest() is the most negative float, about -3.4e38. numeric_limits<float>::min() would be a tiny
// positive number and could not serve as a bottom end.
constexpr float kLowestFloat = std::numeric_limits<float>::lowest();
constexpr float kHighestFloat = std::numeric_limits<float>::max();
// Just inside the extremes: a hold scaling whose two ends differ.
const float kNearHighestFloat = std::bit_cast<float>(0x7F733332u);
// These bits give about -3.23e38, against about -3.40e38 for kLowestFloat. The two must stay
// unequal, because SetAnalogScaling refuses a scaling whose ends match.
const float kNearLowestFloat = std::bit_cast<float>(0xFF733332u);

// Takes the flag in the register's own sense: 0 reads as enabled, and any other value as disabled.
const char16_t* StateText(uint32_t disabled)
{
    return disabled != 0 ? u"Disabled" : u"Enabled";
}

} // namespace

// Maps below version 2 are taken to have the output without asking the instrument; later maps are
// asked through ReadIoFeature. The result code of Guarded is dropped, so a caller gets no error,
// just the answer.
bool CDeviceComm::SupportsAnalogOutput()
{
    bool supported = false;
    Guarded(true, [&]() -> uint32_t {
        if (m_record.registerMapVersion < 2) {
            supported = true;
            return 0;
        }
        return ReadIoFeature(kIoAnalogOutput, supported);
    });
    return supported;
}

// Asks for the same feature as SupportsAnalogOutput but answers the opposite way below map version
// 2: there the output exists yet cannot be switched, so the preset false stands.
bool CDeviceComm::SupportsAnalogEnable()
{
    bool supported = false;
    Guarded(true, [&]() -> uint32_t {
        Trace(1) << u" - reading analog enable/disable support" << kTraceEnd;
        if (m_record.registerMapVersion < 2) {
            return 0;
        }
        return ReadIoFeature(kIoAnalogOutput, supported);
    });
    return supported;
}

// Despite the method's name, a nonzero argument turns the output off and 0 turns it on.
uint32_t CDeviceComm::EnableAnalogOutput(uint32_t disable)
{
    return Guarded(true, [&]() -> uint32_t {
        Trace(1) << u" - changing analog output to: " << StateText(disable) << kTraceEnd;
        // Older maps cannot switch the output: saying it was switched would be untrue.
        if (m_record.registerMapVersion < 2) {
            return kDevNotSupported;
        }
        // Any nonzero argument is reduced to 1, so a caller passing 5 still writes a plain flag
        // and nothing is lost in narrowing to 16 bits.
        const uint32_t result = Channel().WriteUShortAt(m_address, kAnalogDisabledRegister,
                                                        disable != 0 ? 1 : 0, m_writeTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to enable/disabled analog output, EC: " << kTraceHex << result
                     << kTraceEnd;
            return result;
        }
        Trace(1) << u" - success" << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::GetAnalogOutputState(uint32_t& disabled)
{
    // Preset before Guarded runs, so the caller has a defined value on every path. The register is
    // read into a local, which means a failed read leaves this 1 in place.
    disabled = 1;
    return Guarded(true, [&]() -> uint32_t {
        Trace(1) << u" - reading analog output state" << kTraceEnd;
        if (m_record.registerMapVersion < 2) {
            return 0;
        }
        uint16_t value = 0;
        const uint32_t result =
            Channel().ReadUShort(m_address, kAnalogDisabledRegister, value, m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read analog output state, EC: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // The raw register value is passed on, not reduced to 0 or 1, so callers should test for
        // nonzero.
        disabled = value;
        Trace(1) << u" - success - analog output is: " << StateText(disabled) << kTraceEnd;
        return 0;
    });
}

// Selects the driving parameter with up to two separate writes, sensor first. If the second write
// fails, the new sensor number is already in the instrument, so a retry should repeat the whole
// call.
uint32_t CDeviceComm::SetAnalogParameter(uint16_t sensorNumber, uint16_t parameterNumber)
{
    return Guarded(true, [&]() -> uint32_t {
        Trace(1) << u" - setting analog param# to: " << parameterNumber << kTraceEnd;
        uint32_t result = 0;
        // Below map version 2 the sensor number is not written, and the sensorNumber argument has
        // no effect.
        if (m_record.registerMapVersion > 1) {
            result = Channel().WriteUShortAt(m_address, Reg(RegisterEntry::AnalogSensorNumber), sensorNumber,
                                             m_writeTimeout, m_retryCount);
            if (result != 0) {
                Trace(1) << u" - failed to set analog sensor number, EC: " << kTraceHex << result
                         << kTraceEnd;
                return result;
            }
        }
        result = Channel().WriteUShortAt(m_address, Reg(RegisterEntry::AnalogParameterNumber),
                                         parameterNumber, m_writeTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to set analog parameter number, EC: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(1) << u" - success" << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::GetAnalogParameter(uint16_t& sensorNumber, uint16_t& parameterNumber)
{
    // On maps below version 2 the sensor number is not read, so callers get sensor 1 there.
    sensorNumber = 1;
    parameterNumber = 0;
    return Guarded(true, [&]() -> uint32_t {
        Trace(1) << u" - getting analog parameter number" << kTraceEnd;
        uint32_t result = 0;
        if (m_record.registerMapVersion > 1) {
            result = Channel().ReadUShort(m_address, Reg(RegisterEntry::AnalogSensorNumber), sensorNumber,
                                          m_readTimeout, m_retryCount);
            if (result != 0) {
                Trace(1) << u" - failed to get analog sensor number, EC: " << kTraceHex << result
                         << kTraceEnd;
                return result;
            }
        }
        result = Channel().ReadUShort(m_address, Reg(RegisterEntry::AnalogParameterNumber), parameterNumber,
                                      m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to get analog parameter number, EC: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(1) << u" read success - analog param#: " << parameterNumber << kTraceEnd;
        return 0;
    });
}

// Writes the range in three steps: zero scale to the lowest float, then the new full scale, then
// the new zero scale. An error at any step returns at once without undoing the earlier writes, so
// the zero scale can be left at the lowest float.
uint32_t CDeviceComm::SetAnalogScaling(float fullScale, float zeroScale)
{
    return Guarded(true, [&]() -> uint32_t {
        Trace(1) << u" - setting analog scaling, Full: " << fullScale << u" Zero: " << zeroScale << kTraceEnd;
        // This is an exact comparison made before anything is written. A reversed range, such as
        // full 20 and zero 100, is accepted.
        if (fullScale == zeroScale) {
            Trace(1) << u" - setting analog scaling, Error - values cannot be equal" << kTraceEnd;
            return kDevInvalidAnalogScale;
        }
        const uint16_t fullRegister = Reg(RegisterEntry::AnalogFullScale);
        const uint16_t zeroRegister = Reg(RegisterEntry::AnalogZeroScale);
        // The zero scale out of the way first, so that the new full scale never meets the old zero.
        uint32_t result =
            Channel().WriteFloat(m_address, zeroRegister, kLowestFloat, m_writeTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to zap analog zero scale, EC: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // Going from zero 0 and full 100 to zero -50 and full 0, this write would make both ends 0
        // if the old zero scale were still in place. With the zero scale at the lowest float, the
        // ends differ.
        result = Channel().WriteFloat(m_address, fullRegister, fullScale, m_writeTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to set analog full scale, EC: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        result = Channel().WriteFloat(m_address, zeroRegister, zeroScale, m_writeTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to set analog zero scale, EC: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(1) << u" - analog configuration success" << kTraceEnd;
        return result;
    });
}

// Both outputs are set together, and only after both floats have been parsed; on any failure the
// caller is left with 0 and 0.
uint32_t CDeviceComm::GetAnalogScaling(float& fullScale, float& zeroScale)
{
    fullScale = 0.0f;
    zeroScale = 0.0f;
    return Guarded(true, [&]() -> uint32_t {
        Trace(1) << u" - reading analog scaling" << kTraceEnd;
        CByteBuffer data;
        // Four registers are two floats of two registers each. One read covers both because the
        // zero scale is taken to follow the full scale directly, so a map that separates them
        // would need two reads.
        uint32_t result = Channel().ReadRegisters(m_address, Reg(RegisterEntry::AnalogFullScale), 4, data,
                                                  m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to get analog full scale, EC: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        CByteReader reader(data);
        reader.SetHighWordFirst(true);
        float full = 0.0f;
        float zero = 0.0f;
        // The || stops at the first failure, so result keeps the code of the read that failed.
        if ((result = reader.ReadFloat(full)) != 0 || (result = reader.ReadFloat(zero)) != 0) {
            return result;
        }
        fullScale = full;
        zeroScale = zero;
        Trace(1) << u" - success, Full: " << fullScale << u" Zero: " << zeroScale << kTraceEnd;
        return 0;
    });
}

// Forces the output to one end by moving the whole range beyond any ordinary reading, after saving
// the present scaling for ClearAnalogHold. It calls GetAnalogScaling and SetAnalogScaling from
// inside Guarded, so Guarded has to allow nested entry.
uint32_t CDeviceComm::HoldAnalog(bool zeroEnd)
{
    return Guarded(true, [&]() -> uint32_t {
        Trace(1) << (zeroEnd ? u" - starting analog zero hold" : u" - starting analog full scale hold")
                 << kTraceEnd;
        // A second hold is refused, even for the other end. It would otherwise read back the
        // extreme scaling of the first hold and save that in place of the real one.
        if (m_analogHold) {
            return kDevAnalogHoldActive;
        }
        auto saved = std::make_unique<SavedAnalogScaling_s>();
        // Nothing has been written yet, so a failure here leaves the instrument and m_analogHold
        // unchanged.
        uint32_t result = GetAnalogScaling(saved->fullScale, saved->zeroScale);
        if (result != 0) {
            Trace(1) << u" - failed to get analog scale, EC: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // For the zero end the range runs from about 3.23e38 to 3.40e38, so a reading of 25 lies
        // far below zero scale. For the full end it runs from about -3.40e38 to -3.23e38, so the
        // same 25 lies far above full scale.
        result = zeroEnd ? SetAnalogScaling(kHighestFloat, kNearHighestFloat)
                         : SetAnalogScaling(kNearLowestFloat, kLowestFloat);
        // A hold that failed part-way may have left the output at an end: the scaling is kept all the
        // same, so that the clear (or the end of the connection) writes it back.
        m_analogHold = std::move(saved);
        // From here the hold counts as active even when an error is returned: IsAnalogHoldActive
        // gives true, and a new hold is refused until the scaling has been cleared or released.
        if (result != 0) {
            if (zeroEnd) {
                Trace(1) << u" - failed to set analog hold" << kTraceEnd;
            } else {
                Trace(1) << u" - failed to set analog hold EC: " << kTraceHex << result << kTraceEnd;
            }
            return result;
        }
        Trace(1) << (zeroEnd ? u" - analog zero scale hold active" : u" - analog full scale hold active")
                 << kTraceEnd;
        return result;
    });
}

uint32_t CDeviceComm::HoldAnalogZeroScale()
{
    return HoldAnalog(true);
}

uint32_t CDeviceComm::HoldAnalogFullScale()
{
    return HoldAnalog(false);
}

// Writes back the scaling saved by HoldAnalog. With no hold it succeeds without touching the line,
// so it can be called repeatedly.
uint32_t CDeviceComm::ClearAnalogHold()
{
    return Guarded(true, [&]() -> uint32_t {
        if (!m_analogHold) {
            return 0;
        }
        Trace(1) << u" - clearing analog hold" << kTraceEnd;
        const uint32_t result = SetAnalogScaling(m_analogHold->fullScale, m_analogHold->zeroScale);
        if (result != 0) {
            Trace(1) << u" - failed to clear analog hold EC: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // The saved scaling is dropped only after the write succeeded. An error returns earlier
        // and keeps it, so the clear can be tried again.
        m_analogHold.reset();
        Trace(1) << u" - analog hold cleared successfully" << kTraceEnd;
        return result;
    });
}

// An object that fails CheckObject reports no hold, since a bool leaves no room for an error code.
bool CDeviceComm::IsAnalogHoldActive() const
{
    if (CheckObject() != 0) {
        return false;
    }
    std::lock_guard guard(m_lock);
    return m_analogHold != nullptr;
}

// Makes one attempt to restore the scaling and then forgets the hold whatever the outcome, unlike
// ClearAnalogHold, which keeps it for a retry.
void CDeviceComm::ReleaseAnalogHold()
{
    // A hold left behind would keep the output at its end until someone writes the scaling again.
    if (CheckObject() != 0) {
        return;
    }
    std::lock_guard guard(m_lock);
    if (m_analogHold) {
        ClearAnalogHold();
        // Does nothing after a successful clear, which has already emptied the pointer; it matters
        // when the clear failed.
        m_analogHold.reset();
    }
}

} // namespace TWSystem
