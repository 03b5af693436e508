// Wrappers of the sensor, level, alarm, calibration and analog-output operations.

#include "services/CMVeskWrappers.h"

#include "device/DeviceResultCodes.h"
#include "foundation/IMessageSink.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"

namespace {

constexpr uint32_t kTextCouldNotCalibrate = 551;
constexpr uint32_t kTextSupportedUnits = 368;
constexpr uint32_t kTextSentinelValue = 617;

// The analog wrappers make no check (the services test the connection) and hold literal texts, shown in
// the selected language: the services result on success, 0x830100a5 after the box.
uint32_t ReportLiteralFailure(uint32_t result, const char16_t* text)
{
    // A result that does not count as a failure goes back unchanged, even when it is not 0.
    if (!FacadeFailed(result)) {
        return result;
    }
    CMVesk::ReportError(ProgramText(text), result, kMessageBoxIconError, true);
    return kServiceUnknownError;
}

} // namespace

// Ends at port 1, parameter 1: the services function asks for reading kind 2, which is mapped to
// parameter number 1.
uint32_t CMVesk::ReadPressureReading(float& value, uint16_t& unitId)
{
    return Wrap({.textId = 388, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.ReadPortOneParameter1(value, unitId); });
}

// The general form for a given port and parameter. It shares the message text of
// ReadPressureReading and drops the quality that comes with the value; ReadSensorValue below hands
// it on.
uint32_t CMVesk::ReadPressureReadingOf(uint16_t port, uint16_t parameter, float& value, uint16_t& unitId)
{
    return Wrap({.textId = 388, .exceptionCode = kServiceUnknownError}, [&](CMVeskServices& s) {
        uint16_t quality = 0;
        return s.ReadSensorValue(port, parameter, value, quality, unitId);
    });
}

// Names no message text and returns the code, so the caller decides what to tell the user.
uint32_t CMVesk::ReadSensorValue(uint16_t port, uint16_t parameter, float& value, uint16_t& quality,
                                 uint16_t& unitId)
{
    return Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kFacadeUnexpected}, [&](CMVeskServices& s) {
        return s.ReadSensorValue(port, parameter, value, quality, unitId);
    });
}

// The return value carries either the rate or a failure code. The rate is 16 bits wide, so at most
// 65535, far below a code such as 0x830100a5; callers must test with FacadeFailed before they use
// it as a rate.
uint32_t CMVesk::GetFastestSampleRate()
{
    uint16_t rate = 0;
    uint32_t result = Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kFacadeUnexpected},
                           [&](CMVeskServices& s) { return s.GetFastestSampleRate(1, rate); });
    return FacadeFailed(result) ? result : rate;
}

// Puts 1000 in place of a failure code, so callers can use the result as a number without a test.
// A rate of 250 comes back as 250.
uint32_t CMVesk::GetFastestSampleRateMs()
{
    const uint32_t rate = GetFastestSampleRate();
    return FacadeFailed(rate) ? 1000u : rate;
}

uint32_t CMVesk::GetSpecificGravity(float& value)
{
    return Wrap({.textId = 405, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.GetSpecificGravity(value); });
}

uint32_t CMVesk::GetLevelReference(float& value)
{
    return Wrap({.textId = 416, .exceptionCode = kServiceUnknownError}, [&](CMVeskServices& s) {
        uint32_t result = s.GetLevelReference(value);
        // A failed read leaves 0 in the caller's value instead of whatever was there before. This
        // happens inside the wrapped call, so it covers the read itself.
        if (FacadeFailed(result)) {
            value = 0.0f;
        }
        return result;
    });
}

uint32_t CMVesk::GetPressureOffset(float& value)
{
    return Wrap({.textId = 408, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.GetPressureOffset(value); });
}

uint32_t CMVesk::SetLevelReference(float value)
{
    return Wrap({.textId = 418, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.SetLevelReference(value); });
}

uint32_t CMVesk::GetLevelMeasurementMode(uint16_t& mode)
{
    return Wrap({.textId = 401, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.GetLevelMeasurementMode(mode); });
}

// Names no textId for Wrap: ReportLiteralFailure shows the box and chooses the code to return. The
// other wrappers with a literal text follow the same pattern.
uint32_t CMVesk::GetDynamicSpecificGravityFactor(float& factor)
{
    return Wrap({.needsReady = false, .outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) {
                    return ReportLiteralFailure(s.GetDynamicSpecificGravityFactor(factor),
                                                u"Unable to get dynamic specific gravity factor.");
                });
}

uint32_t CMVesk::EnableAnalogOutput()
{
    return Wrap({.needsReady = false, .outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) {
                    return ReportLiteralFailure(s.EnableAnalogOutput(),
                                                u"Unable to set Analog Output state.");
                });
}

uint32_t CMVesk::DisableAnalogOutput()
{
    return Wrap({.needsReady = false, .outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) {
                    return ReportLiteralFailure(s.DisableAnalogOutput(),
                                                u"Unable to set Analog Output state.");
                });
}

// Reads into a local because the services function sets its argument to 0 before it checks the
// connection; this way the caller's value survives a failure. A state other than 0 means that the
// output is off.
uint32_t CMVesk::GetAnalogOutputState(uint32_t& disabled)
{
    uint32_t state = 0;
    const uint32_t result = Wrap(
        {.needsReady = false, .outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
        [&](CMVeskServices& s) {
            return ReportLiteralFailure(s.GetAnalogOutputState(state), u"Unable to get Analog Output state.");
        });
    if (!FacadeFailed(result)) {
        disabled = state;
    }
    return result;
}

// Shows the message of its own text number on failure. ReadAnalogOutputSetupFromInstrument uses
// the same services call without a box.
uint32_t CMVesk::GetAnalogParameterNumber(uint16_t& sensorNumber, uint16_t& parameterNumber)
{
    return Wrap({.textId = 420, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.GetAnalogParameterNumber(sensorNumber, parameterNumber); });
}

uint32_t CMVesk::SetAnalogParameterNumber(uint16_t sensorNumber, uint16_t parameterNumber)
{
    return Wrap({.textId = 422, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.SetAnalogParameterNumber(sensorNumber, parameterNumber); });
}

// Full scale comes first, then zero scale. Both are floats, so the compiler does not notice a
// swapped pair.
uint32_t CMVesk::GetAnalogScaling(float& fullScale, float& zeroScale)
{
    return Wrap({.textId = 424, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.GetAnalogScaling(fullScale, zeroScale); });
}

uint32_t CMVesk::SetAnalogScaling(float fullScale, float zeroScale)
{
    return Wrap({.textId = 426, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.SetAnalogScaling(fullScale, zeroScale); });
}

// Writes parameter, scaling and switch in that order, each step just when the one before returned
// 0. The switch comes last, so an output that is turned on already has its parameter and scaling.
// Nothing is rolled back: if the scaling fails, the new parameter stays written and the switch is
// left alone. No box is shown; the code goes to the caller.
uint32_t CMVesk::WriteAnalogOutputSetup(const AnalogOutputSetup& setup)
{
    return Wrap({.needsReady = false, .outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) {
                    uint32_t result = s.SetAnalogParameterNumber(setup.sensorPort, setup.parameterId);
                    if (result == 0) {
                        result = s.SetAnalogScaling(setup.fullScale, setup.zeroScale);
                    }
                    // Without switchWritten the on/off state of the instrument is left as it is.
                    if (result == 0 && setup.switchWritten) {
                        result = setup.disabled ? s.DisableAnalogOutput() : s.EnableAnalogOutput();
                    }
                    return result;
                });
}

// Reads back what WriteAnalogOutputSetup writes, in the same order, and stops at the first code
// that is not 0. The switchWritten field is an input here: the caller sets it beforehand to have
// the on/off state read as well, so one setup object can serve for writing and for checking.
uint32_t CMVesk::ReadAnalogOutputSetupFromInstrument(AnalogOutputSetup& setup)
{
    return Wrap({.needsReady = false, .outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) {
                    uint32_t result = s.GetAnalogParameterNumber(setup.sensorPort, setup.parameterId);
                    if (result == 0) {
                        result = s.GetAnalogScaling(setup.fullScale, setup.zeroScale);
                    }
                    if (result == 0 && setup.switchWritten) {
                        uint32_t state = 0;
                        result = s.GetAnalogOutputState(state);
                        // State 0 means on, in line with the services, where 0 enables the output
                        // and 1 disables it.
                        setup.disabled = state != 0;
                    }
                    return result;
                });
}

uint32_t CMVesk::HoldAnalogZeroScale()
{
    return Wrap({.textId = 432, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.HoldAnalogZeroScale(); });
}

uint32_t CMVesk::HoldAnalogFullScale()
{
    return Wrap({.textId = 434, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.HoldAnalogFullScale(); });
}

uint32_t CMVesk::ClearAnalogHold()
{
    return Wrap({.textId = 430, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.ClearAnalogHold(); });
}

// Names no textId because the message needs numbers filled in, which ReportFormattedFailure does.
// The parameter goes in before the port, the reverse of this function's argument order.
// BuildParameterUnitList calls this once for each parameter, so a failure there has already been
// shown here.
uint32_t CMVesk::GetSupportedUnits(uint16_t port, uint16_t parameter, CDynArray<uint16_t>& units)
{
    return Wrap({.exceptionCode = kFacadeUnexpected}, [&](CMVeskServices& s) {
        return ReportFormattedFailure(s.GetSupportedUnits(port, parameter, units), kTextSupportedUnits,
                                      parameter, port);
    });
}

// Takes the whole parameter record but uses just port, parameter number and unit id. No text is
// named; the code goes to the caller.
uint32_t CMVesk::SetParameterUnit(CSensorPortParameter_s parameter)
{
    return Wrap({.outcome = Outcome::PassCode, .exceptionCode = kFacadeUnexpected}, [&](CMVeskServices& s) {
        return s.SetParameterUnit(parameter.sensorPort, parameter.parameterNumber, parameter.unitId);
    });
}

// Rereads the header of the port before asking for the unit, so the answer rests on what the
// instrument holds now and not on an earlier read. If the reread returns a code other than 0, that
// code is returned and unitId is not touched.
uint32_t CMVesk::ReadParameterUnitFromInstrument(uint16_t port, uint16_t parameterNumber, uint16_t& unitId)
{
    return Wrap({.outcome = Outcome::PassCode, .exceptionCode = kFacadeUnexpected}, [&](CMVeskServices& s) {
        const uint32_t result = s.RereadSensorHeader(port);
        return result != 0 ? result : s.GetParameterUnit(port, parameterNumber, unitId);
    });
}

// Uses the port, parameter number and sentinel value of the record; the other fields play no part.
uint32_t CMVesk::SetSentinelValue(CSensorPortParameter_s parameter)
{
    return Wrap({.outcome = Outcome::PassCode, .exceptionCode = kFacadeUnexpected}, [&](CMVeskServices& s) {
        return s.SetSentinelValue(parameter.sensorPort, parameter.parameterNumber, parameter.sentinelValue);
    });
}

// Same order as ReadParameterUnitFromInstrument: header first, then the value, so a value just
// written can be checked.
uint32_t CMVesk::ReadSentinelValueFromInstrument(uint16_t port, uint16_t parameterNumber, float& value)
{
    return Wrap({.outcome = Outcome::PassCode, .exceptionCode = kFacadeUnexpected}, [&](CMVeskServices& s) {
        const uint32_t result = s.RereadSensorHeader(port);
        return result != 0 ? result : s.GetSentinelValue(port, parameterNumber, value);
    });
}

// The record is input and output: port and parameter number say what to read, and sentinelValue
// receives the answer. The null test comes before Wrap because the wrapped call dereferences the
// pointer.
uint32_t CMVesk::GetSentinelValue(CSensorPortParameter_s* parameter)
{
    if (!parameter) {
        return kServiceInvalidParameter;
    }
    return Wrap({.exceptionCode = kFacadeUnexpected}, [&](CMVeskServices& s) {
        return ReportFormattedFailure(
            s.GetSentinelValue(parameter->sensorPort, parameter->parameterNumber, parameter->sentinelValue),
            kTextSentinelValue, parameter->parameterNumber);
    });
}

uint32_t CMVesk::GetAlarmParameter(uint16_t port, uint16_t& parameter)
{
    return Wrap({.textId = 543, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.GetAlarmParameter(port, parameter); });
}

// SetAlarmSetup uses the same text number, so the wording of the box does not tell which of the
// two writes failed.
uint32_t CMVesk::SetAlarmParameter(uint16_t port, uint16_t parameter)
{
    return Wrap({.textId = 545, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.SetAlarmParameter(port, parameter); });
}

// The array is taken by reference, so the compiler accepts just arrays of exactly eight floats.
uint32_t CMVesk::GetAlarmSetup(uint16_t port, uint32_t& w1, uint32_t& w2, uint32_t& w3, uint32_t& w4,
                               float (&values)[8])
{
    return Wrap({.textId = 547, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.GetAlarmSetup(port, w1, w2, w3, w4, values); });
}

uint32_t CMVesk::SetAlarmSetup(uint16_t port, uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4,
                               const float (&values)[8])
{
    return Wrap({.textId = 545, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.SetAlarmSetup(port, w1, w2, w3, w4, values); });
}

// Reads header, alarm parameter and setup in turn and stops at the first code that is not 0. The
// header comes first so that the two reads after it show the present state of the instrument. No
// message text is named; the code goes to the caller.
uint32_t CMVesk::ReadAlarmSettingsFromInstrument(uint16_t port, uint16_t& parameter, uint32_t& enableWord,
                                                 float (&values)[8])
{
    return Wrap({.outcome = Outcome::PassCode, .exceptionCode = kFacadeUnexpected}, [&](CMVeskServices& s) {
        uint32_t unused = 0;
        uint32_t result = s.RereadSensorHeader(port);
        if (result == 0) {
            result = s.GetAlarmParameter(port, parameter);
        }
        if (result == 0) {
            // Of the four words just the last is wanted. The first three share one variable, which
            // is not read afterwards.
            result = s.GetAlarmSetup(port, unused, unused, unused, enableWord, values);
        }
        return result;
    });
}

// Counterpart of ReadAlarmSettingsFromInstrument. The alarm parameter is written before the setup;
// if it fails, the setup is not sent, but if the setup fails, the new parameter stays.
uint32_t CMVesk::WriteAlarmSettings(uint16_t port, uint16_t parameter, uint32_t enableWord,
                                    const float (&values)[8])
{
    return Wrap({.outcome = Outcome::PassCode, .exceptionCode = kFacadeUnexpected}, [&](CMVeskServices& s) {
        uint32_t result = s.SetAlarmParameter(port, parameter);
        if (result == 0) {
            // The first three words are sent as 0, not as values read earlier; enableWord takes
            // the fourth place, where the read picks it up.
            result = s.SetAlarmSetup(port, 0, 0, 0, enableWord, values);
        }
        return result;
    });
}

// Does without Wrap because one failure code, kDevNoActiveLog, counts as success here and a
// further step follows a success. Other failures show the box and come back as
// kServiceUnknownError. The scratch value is required by the call but not used afterwards.
uint32_t CMVesk::Calibrate(uint32_t first, uint32_t second)
{
    if (!IsDeviceReady()) {
        return kServiceInvalidDeviceType;
    }
    try {
        uint32_t scratch = 0;
        uint32_t result = m_services->Calibrate(first, second, scratch);
        if (!FacadeFailed(result) || result == kDevNoActiveLog) {
            // Without an active log there is no note to write; the calibration itself stands.
            PutDeviceBackOnline(first);
            return 0;
        }
        ReportError(LoadMessageText(kTextCouldNotCalibrate), result, kMessageBoxIconError, true);
        return kServiceUnknownError;
    } catch (...) {
        return kFacadeUnexpected;
    }
}

// Fills the caller's vector directly; the list behind CopySensorList stays as it is.
uint32_t CMVesk::GetSensorData(std::vector<CSensor_s>& sensors)
{
    return Wrap({.textId = 532, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.GetSensorData(sensors); });
}
