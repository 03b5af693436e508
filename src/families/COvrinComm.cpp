/*
 * Adds conductivity to the level family base. The constructor picks parameter numbers and register
 * facts from the device type, and later calls rely on that choice. Conductivity calls turn a
 * number from 1 to 6 into a sensor parameter and hand it to the base's parameter and unit calls.
 * Set-up values are read and written inside Operation, and the getters here zero their outputs
 * first. Setting the TDS factor or the compensation curve also writes a user note when a log is
 * active. The log tags are filled through the same getters, so they show what the device holds.
 */
#include "families/COvrinComm.h"

#include "device/Catalogue.h"
#include "device/DeviceModels.h"
#include "families/CFamilyDeviceCommInternal.h"
#include "families/FamilyMetaTagIds.h"
#include "foundation/CByteReader.h"
#include "logfile/CTWLogFileCfg.h"
#include "logfile/CTWUserNotes.h"

namespace TWSystem {

namespace {

// Pressure, temperature and level in that order; a 0, as in the next set, stands for a parameter
// the sonde does not have.
constexpr SensorParameterNumbers_s kWithPressureLevel{1, 2, 3};
constexpr SensorParameterNumbers_s kConductivityOnly{0, 2, 0};
// Indexed by conductivity number less 1. Pressure, temperature and level take sensor parameters 1
// to 3, so conductivity starts at 4.
constexpr std::array<uint16_t, 6> kConductivityAfterLevel{4, 5, 6, 7, 8, 9};
// Temperature is parameter 2 on this sonde, so the list steps over it.
constexpr std::array<uint16_t, 6> kConductivityAroundTemperature{1, 3, 4, 5, 6, 7};

// A float fills two registers, which is why the addresses below advance in twos.
constexpr uint16_t kCellOffsetRegister = 40128;
constexpr uint16_t kCellConstantRegister = 40130;
constexpr uint16_t kSpecCondBlockRegister = 40132; // reference temperature, alpha, beta 0 to 7
// Ten floats of two registers each: 40132 to 40151, ending right below the TDS factor at 40152.
constexpr uint16_t kSpecCondBlockCount = 20;
constexpr uint16_t kSpecCondAlphaRegister = 40134;
constexpr uint16_t kSpecCondFirstBetaRegister = 40136;
constexpr uint16_t kTdsFactorRegister = 40152;

// Conductivity parameters whose logging brings in set-up tags.
constexpr uint32_t kSpecificConductance = 2;
// Counted from 1 like the callers' numbers, so a lookup subtracts 1: dissolved solids is entry 3,
// which is sensor parameter 7 with pressure and level and 5 without.
constexpr uint32_t kTotalDissolvedSolids = 4;

// Ends a trace line with the eight spec cond curve coefficients, each after a blank.
void TraceBetaValues(CTraceStream& line, const CDynArray<float>& beta)
{
    // Bounded by the array as well as by eight: a short curve is not read past its end, and a
    // longer one is cut.
    for (uint32_t i = 0; i < kSpecCondCoefficientCount && i < beta.GetCount(); ++i) {
        line << u" " << beta[i];
    }
    line << kTraceEnd;
}

bool HasPressureLevel(uint16_t deviceTypeId)
{
    // The constructor asks this twice, for the level parameters and for the conductivity
    // parameters; both must get the same answer or the two sets would overlap.
    return (GetDeviceModelTraits(deviceTypeId) & kModelPressureLevel) != 0;
}

// The register addresses are the same for each device type; only the support for dynamic gravity
// is looked up.
LevelFamilyFacts_s OvrinFacts(uint16_t deviceTypeId)
{
    return LevelFamilyFacts_s{
        .pressureOffsetRegister = 40120,
        .levelModeRegister = 40056,
        .specificGravityRegister = 40122,
        .levelReferenceRegister = 40124,
        .levelPressureReferenceRegister = 40126,
        .dynamicGravityRegister = 40154,
        .dynamicGravitySupported = (GetDeviceModelTraits(deviceTypeId) & kModelDynamicGravity) != 0,
        .levelChannelOnAnyConnection = true,
    };
}

} // namespace

// The base is built before m_conductivityParameters, so each choice is made from the record and
// not from a member.
COvrinComm::COvrinComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CLevelFamilyComm(record, std::move(ticks),
                       HasPressureLevel(record.deviceTypeId) ? kWithPressureLevel : kConductivityOnly,
                       OvrinFacts(record.deviceTypeId)),
      m_conductivityParameters(HasPressureLevel(record.deviceTypeId) ? kConductivityAfterLevel
                                                                     : kConductivityAroundTemperature)
{
    // The scratch pad stays with InitRegisterMap (47008 from probe map version 2).
    StoreFamilyRegisters(k47000Set, true, false);
    // IsOvrinComm and AsOvrinComm ask for this tag, and GetPressureTempLevelInterface depends on
    // it through IsOvrinComm.
    m_familyTag = kOvrinTag;
}

uint32_t COvrinComm::FillOwnTags(CTWLogFileCfg& cfg)
{
    float factor = 0.0f;
    // The support test comes first, so an unsupported model causes no read. A factor of 0 counts
    // as not in use and leaves the fixed gravity tag alone; a factor of 1.02, say, removes that
    // tag and sets the dynamic one.
    if (IsDynamicSGSupported() && GetDynamicSGFactor(factor) == 0 && factor != 0.0f) {
        cfg.RemoveMetaTag(kMetaTagSpecificGravity);
        cfg.SetMetaTag(kMetaTagDynamicSpecificGravityFactor, factor);
    }
    FillConductivityTags(cfg);
    // The result is 0 even when a set-up value could not be read; the log then simply lacks that
    // tag.
    return 0;
}

void COvrinComm::FillConductivityTags(CTWLogFileCfg& cfg)
{
    bool logsSpecificConductance = false;
    bool logsDissolvedSolids = false;
    // Channels are matched by sensor parameter number alone. With pressure and level, 5 is
    // specific conductance and 7 dissolved solids; without them the numbers are 3 and 5, so 5
    // means different things on the two models.
    for (const LogChannelRef& channel : cfg.GetChannels()) {
        logsSpecificConductance = logsSpecificConductance ||
                                  channel.parameterNumber == m_conductivityParameters[kSpecificConductance - 1];
        logsDissolvedSolids =
            logsDissolvedSolids || channel.parameterNumber == m_conductivityParameters[kTotalDissolvedSolids - 1];
    }
    float factor = 0.0f;
    // The flag is tested before the getter, so a log without dissolved solids costs no
    // transaction.
    if (logsDissolvedSolids && GetTDSFactor(factor) == 0) {
        cfg.SetMetaTag(kMetaTagTDSFactor, factor);
    }
    float referenceTemperature = 0.0f;
    float alpha = 0.0f;
    CDynArray<float> beta;
    // A result of 0 guarantees eight coefficients in beta, which the indexing below needs.
    if (logsSpecificConductance && GetSpecCondCoefficients(referenceTemperature, alpha, beta) == 0) {
        // The method is not a register value: it is worked out from the curve, the reference
        // temperature and alpha just read.
        const int method = ClassifySpecCondCurve(beta, referenceTemperature, alpha);
        cfg.SetMetaTag(kMetaTagSpecificConductivityMethod, static_cast<uint16_t>(method));
        cfg.SetMetaTag(kMetaTagSpecCondCoeffRefTemp, referenceTemperature);
        cfg.SetMetaTag(kMetaTagSpecCondCoeffAlpha, alpha);
        for (uint32_t i = 0; i < kSpecCondCoefficientCount; ++i) {
            // Relies on the eight beta tags having consecutive ids, in the order of the
            // coefficients.
            cfg.SetMetaTag(static_cast<uint16_t>(kMetaTagSpecCondCoeffBeta0 + i), beta[i]);
        }
    }
}

bool COvrinComm::ConductivityParameter(uint32_t number, uint16_t& parameter) const
{
    // Zero must be refused before the subtraction, because the unsigned number - 1 would wrap to a
    // huge index. Number 2 gives index 1: sensor parameter 5 with pressure and level, 3 without.
    // On false, parameter is left as it was.
    if (number < 1 || number > m_conductivityParameters.size()) {
        return false;
    }
    parameter = m_conductivityParameters[number - 1];
    return true;
}

uint32_t COvrinComm::UpdateCache()
{
    // The getters called in here open an Operation of their own, so Operation has to allow
    // nesting.
    return Operation([&]() -> uint32_t {
        FamilyTrace() << u" - cache static values" << kTraceEnd;
        // The base cache comes first; if it fails, its result is returned and none of the set-up
        // below is read.
        if (const uint32_t result = CLevelFamilyComm::UpdateCache(); result != 0) {
            return result;
        }
        float value = 0.0f;
        // The results are not looked at: a failed set-up read neither stops the reads after it nor
        // changes the 0 returned. The one variable value serves as a throwaway target for several
        // getters.
        GetTDSFactor(value);
        GetCellConstant(value);
        GetCellOffset(value);
        float referenceTemperature = 0.0f;
        CDynArray<float> beta;
        GetSpecCondCoefficients(referenceTemperature, value, beta);
        GetDynamicSGFactor(value);
        FamilyTrace() << u" - cache static values complete" << kTraceEnd;
        return 0;
    });
}

// Conductivity -----------------------------------------------------------------------------------------

uint32_t COvrinComm::ReadConductivityParam(uint32_t number, float& value, uint16_t& quality, uint16_t& unitId,
                                           uint32_t cachedOnly)
{
    uint16_t parameter = 0;
    // A number outside 1 to 6 is refused here, before any read of the sensor.
    if (!ConductivityParameter(number, parameter)) {
        return kInvalidArgument;
    }
    return ReadParameter(parameter, value, quality, unitId, cachedOnly);
}

uint32_t COvrinComm::GetConductivityParamUnits(uint32_t number, uint16_t& unitId)
{
    uint16_t parameter = 0;
    return ConductivityParameter(number, parameter) ? GetUnitsOf(parameter, unitId) : kInvalidArgument;
}

uint32_t COvrinComm::SetConductivityParamUnits(uint32_t number, uint16_t unitId)
{
    uint16_t parameter = 0;
    return ConductivityParameter(number, parameter) ? SetUnitsOf(parameter, unitId) : kInvalidArgument;
}

uint32_t COvrinComm::SetTDSFactor(float factor)
{
    return Operation([&]() -> uint32_t {
        // The write comes before the note, so the log does not record a factor whose write failed.
        if (const uint32_t result =
                SetFloatSetting(kTdsFactorRegister, factor, u" - setting TDS conversion factor: ",
                                u" - failed to set TDS conversion factor, EC: ");
            result != 0) {
            return result;
        }
        if (IsLoggingActive(true)) {
            CTWUserNote_Calibrate_TDSFactor note;
            WriteNote(note.Create(PortOneSerialNumber(), factor), note);
        }
        return 0;
    });
}

uint32_t COvrinComm::GetTDSFactor(float& factor)
{
    // Cleared outside Operation, so the caller finds 0 even if the body does not get to run.
    factor = 0.0f;
    return Operation([&]() -> uint32_t {
        FamilyTrace() << u" - reading TDS conversion factor" << kTraceEnd;
        if (const uint32_t result =
                ReadFloatRegister(kTdsFactorRegister, factor, u" - failed to get TDS conversion factor, EC: ");
            result != 0) {
            return result;
        }
        FamilyTrace(3) << u" - success, Factor: " << factor << kTraceEnd;
        return 0;
    });
}

uint32_t COvrinComm::SetCellConstant(float constant)
{
    return Operation([&]() -> uint32_t {
        // Unlike SetTDSFactor, this leaves no note in an active log; the same holds for
        // SetCellOffset.
        return SetFloatSetting(kCellConstantRegister, constant, u" - setting cell constant to: ",
                               u" - failed to set cell constant, EC: ");
    });
}

uint32_t COvrinComm::GetCellConstant(float& constant)
{
    constant = 0.0f;
    return Operation([&]() -> uint32_t {
        FamilyTrace() << u" - reading conductivy cell constant" << kTraceEnd;
        if (const uint32_t result =
                ReadFloatRegister(kCellConstantRegister, constant, u" - failed to read cell constant, EC: ");
            result != 0) {
            return result;
        }
        FamilyTrace(3) << u" - success, Constant: " << constant << kTraceEnd;
        return 0;
    });
}

uint32_t COvrinComm::SetCellOffset(float offset)
{
    return Operation([&]() -> uint32_t {
        return SetFloatSetting(kCellOffsetRegister, offset, u" - setting cell offset to: ",
                               u" - failed to set cell offset, EC: ");
    });
}

uint32_t COvrinComm::GetCellOffset(float& offset)
{
    offset = 0.0f;
    return Operation([&]() -> uint32_t {
        FamilyTrace() << u" - reading conductivy cell offset" << kTraceEnd;
        if (const uint32_t result =
                ReadFloatRegister(kCellOffsetRegister, offset, u" - failed to read cell offset, EC: ");
            result != 0) {
            return result;
        }
        FamilyTrace(3) << u" - success Offset: " << offset << kTraceEnd;
        return 0;
    });
}

uint32_t COvrinComm::GetSpecCondCoefficients(float& referenceTemperature, float& alpha, CDynArray<float>& beta)
{
    referenceTemperature = 0.0f;
    alpha = 0.0f;
    // Emptied first, so an array used for an earlier call does not grow past eight.
    beta.RemoveAll();
    return Operation([&]() -> uint32_t {
        FamilyTrace() << u" - reading spec cond coefficients..." << kTraceEnd;
        CByteBuffer data;
        if (const uint32_t result = AttachedChannel().ReadRegisters(
                ModbusAddress(), kSpecCondBlockRegister, kSpecCondBlockCount, data, ReadTimeout(), Retries());
            result != 0) {
            return TraceFailure(u" - failed to read spec cond coefficients, EC: ", result);
        }
        // The block is high word first whatever the channel's word order.
        CByteReader reader(data);
        reader.SetHighWordFirst(true);
        // The order of these reads is the register layout: reference temperature from 40132, alpha
        // from 40134, then the eight coefficients from 40136.
        if (const uint32_t result = reader.ReadFloat(referenceTemperature); result != 0) {
            return result;
        }
        if (const uint32_t result = reader.ReadFloat(alpha); result != 0) {
            return result;
        }
        for (uint32_t i = 0; i < kSpecCondCoefficientCount; ++i) {
            float coefficient = 0.0f;
            if (const uint32_t result = reader.ReadFloat(coefficient); result != 0) {
                return result;
            }
            // Add reports failure with a negative result.
            if (beta.Add(coefficient) < 0) {
                return kOutOfMemory;
            }
        }
        FamilyTrace(3) << u" - success, coefficients:" << kTraceEnd;
        FamilyTrace(3) << u"Ref Temp: " << referenceTemperature << kTraceEnd;
        FamilyTrace(3) << u"Alpha: " << alpha << kTraceEnd;
        TraceBetaValues(FamilyTrace(3) << u"Beta:", beta);
        return 0;
    });
}

uint32_t COvrinComm::SetSpecCondLinear(float referenceTemperature, float alpha)
{
    CDynArray<float> curve;
    for (const float coefficient : kLinearSpecCondCurve) {
        if (curve.Add(coefficient) < 0) {
            return kOutOfMemory;
        }
    }
    // Writing, tracing and the note are left to the general call, so a linear curve is noted in
    // the log like any other.
    return SetSpecCondCoefficients(referenceTemperature, alpha, std::move(curve));
}

uint32_t COvrinComm::SetSpecCondCoefficients(float referenceTemperature, float alpha, CDynArray<float> beta)
{
    // Done before anything is written, since the write loop indexes eight entries whatever the
    // caller passed. A curve of three gets five zeros, which also overwrite old coefficients in
    // the device.
    while (beta.GetCount() < kSpecCondCoefficientCount) {
        if (beta.Add(0.0f) < 0) {
            return kOutOfMemory;
        }
    }
    return Operation([&]() -> uint32_t {
        FamilyTrace() << u" - writing spec cond coefficients..." << kTraceEnd;
        FamilyTrace(3) << u"\tRef Temp: " << referenceTemperature << kTraceEnd;
        FamilyTrace(3) << u"\tAlpha: " << alpha << kTraceEnd;
        TraceBetaValues(FamilyTrace(3) << u"\tBeta:", beta);
        // Reading takes the block at once, but writing goes value by value. The first failure
        // returns, with the values already written left in the device and no note made.
        if (const uint32_t result = WriteFloatRegister(kSpecCondBlockRegister, referenceTemperature,
                                                       u" - failed to set spec cond ref temp, EC: ");
            result != 0) {
            return result;
        }
        if (const uint32_t result =
                WriteFloatRegister(kSpecCondAlphaRegister, alpha, u" - failed to set spec cond alpha coeff, EC: ");
            result != 0) {
            return result;
        }
        for (uint32_t i = 0; i < kSpecCondCoefficientCount; ++i) {
            // Two registers per coefficient: i = 0 gives 40136, and i = 7 gives 40150, the last
            // pair of the block.
            const uint16_t reg = static_cast<uint16_t>(kSpecCondFirstBetaRegister + 2 * i);
            // Written on the channel directly, so the failure trace below can name the
            // coefficient, counted from 0.
            const uint32_t result =
                AttachedChannel().WriteFloat(ModbusAddress(), reg, beta[i], WriteTimeout(), Retries());
            if (result != 0) {
                FamilyTrace() << u" - failed to set spec cond beta coeff " << i << u", EC: " << kTraceHex << result
                              << kTraceEnd;
                return result;
            }
        }
        FamilyTrace() << u" - success, coefficients:" << kTraceEnd;
        FamilyTrace(3) << u"Alpha: " << alpha << kTraceEnd;
        TraceBetaValues(FamilyTrace(3) << u"Beta:", beta);
        // Reached only after all ten writes succeeded, so the note describes a curve the device
        // has taken.
        if (IsLoggingActive(true)) {
            CTWUserNote_SpecCondCurve note;
            WriteNote(note.CreateEx(PortOneSerialNumber(), referenceTemperature, alpha, beta), note);
        }
        return 0;
    });
}

uint32_t COvrinComm::LogConductivityCalNote(float referenceTemperature, float coefficient)
{
    return Operation([&]() -> uint32_t {
        // Tested before the cell values are read, so no reads are spent on a note that has no log
        // to go to.
        if (!IsLoggingActive(true)) {
            return kFailure;
        }
        float constant = 0.0f;
        float offset = 0.0f;
        GetCellConstant(constant);
        GetCellOffset(offset);
        CTWUserNote_Calibrate_Conductivity note;
        // Here the note is the whole purpose, so its result is returned, unlike in the setters. It
        // carries the device's serial number, where theirs carry that of port 1.
        return WriteNote(note.Create(DeviceSerialNumber(), constant, offset, referenceTemperature, coefficient),
                         note);
    });
}

} // namespace TWSystem
