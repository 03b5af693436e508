/*
 * Specialises the level-family device for flow and head measurement. The constructor hands the
 * shared base a table of registers, messages and behaviour flags, and the methods here add the
 * head reference, the flow formula's coefficients and the log set-up. Device access runs inside
 * Operation and stops at the first non-zero result, which goes back to the caller. Filling a log's
 * tags chains several of these reads, so Operation is entered again from within itself and must
 * tolerate that nesting.
 */
#include "families/CKestivComm.h"

#include "families/CFamilyDeviceCommInternal.h"
#include "families/FamilyMetaTagIds.h"
#include "families/FamilyResultCodes.h"
#include "families/LevelSetupMetaTags.h"
#include "logfile/CTWLogFileCfg.h"
#include "logfile/CTWUserNotes.h"

namespace TWSystem {

namespace {

// SetLevelReference writes only while the device reports this parameter id for its level channel.
constexpr uint16_t kHeadParameterId = 27;

constexpr SensorParameterNumbers_s kKestivParameters{1, 2, 3};

constexpr LevelFamilyFacts_s kKestivFacts{
    .pressureOffsetRegister = 40102,
    .specificGravityRegister = 40100,
    .levelReferenceRegister = 40104,
    .levelPressureReferenceRegister = 40106,
    .depthUnitWithoutGravity = true,
    .onlineAfterFailedZero = true,
    .referenceResetFailure = u" - failed to reset head reference, EC: ",
    .pressureReferenceResetFailure = u" - failed to reset head pressure reference, EC: ",
    .referenceRestoreKind = kRestoredHeadReference,
};

// The flow formula's coefficients: one float each, in writing order.
struct CoefficientRow
{
    uint16_t reg;
    // A pointer to member lets the same table drive both the write loop and the read loop, so a
    // new coefficient needs one row here and one field in the struct.
    float ISensor_FlowHeadTemp::FlowCoefficients_s::*field;
    const char16_t* setFailure;
    const char16_t* getFailure;
};

using Flow = ISensor_FlowHeadTemp::FlowCoefficients_s;

// A Modbus register holds 16 bits and a float takes two, hence the step of 2: k0 occupies 40130
// and 40131, and n ends at 40141.
constexpr CoefficientRow kCoefficients[] = {
    {40130, &Flow::k0, u" - failed to set K0, EC: ", u" - failed to get K0, EC: "},
    {40132, &Flow::k1, u" - failed to set K1, EC: ", u" - failed to get K1, EC: "},
    {40134, &Flow::k2, u" - failed to set K2, EC: ", u" - failed to get K2, EC: "},
    {40136, &Flow::k3, u" - failed to set K3, EC: ", u" - failed to get K3, EC: "},
    {40138, &Flow::k4, u" - failed to set K4, EC: ", u" - failed to get K4, EC: "},
    {40140, &Flow::n, u" - failed to set N, EC: ", u" - failed to get N, EC: "},
};

} // namespace

CKestivComm::CKestivComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CLevelFamilyComm(record, std::move(ticks), kKestivParameters, kKestivFacts)
{
    StoreFamilyRegisters(k40108Set, true, false);
    // Set in the body, after the base constructors have run; the level mode methods refuse a
    // device whose tag differs.
    m_familyTag = kKestivTag;
}

uint32_t CKestivComm::ResetLevelReference()
{
    return Operation([&]() -> uint32_t {
        FamilyTrace() << u" - resetting head reference to factory defaults" << kTraceEnd;
        if (const uint32_t result = ClearReferences(u" - failed to reset head Reference, EC: ",
                                                    u" - failed to reset head pressure reference, EC: ");
            result != 0) {
            return result;
        }
        FamilyTrace() << u" - success" << kTraceEnd;
        // Reached only after both references were cleared, so a failed reset leaves no
        // factory-restore note.
        NoteFactoryRestore(PortOneSerialNumber(), kRestoredHeadReference);
        return 0;
    });
}

uint32_t CKestivComm::SetLevelReference(float reference)
{
    return Operation([&]() -> uint32_t {
        FamilyTrace() << u" - setting level reference: " << reference << kTraceEnd;
        uint16_t parameterId = 0;
        if (const uint32_t result = ReadLevelParameterId(parameterId); result != 0) {
            return result;
        }
        // Checked before anything is written: an id of 26, for example, returns
        // kDevInvalidParameter and leaves the reference register untouched.
        if (parameterId != kHeadParameterId) {
            return kDevInvalidParameter;
        }
        return WriteLevelReference(reference, u" - failed to set Flow Ref, EC: ");
    });
}

uint32_t CKestivComm::GetLevelReference(float& reference)
{
    // Cleared outside Operation, so the caller sees 0 rather than a stale value even if the body
    // never runs.
    reference = 0.0f;
    return Operation([&]() -> uint32_t {
        return GetFloatSetting(Facts().levelReferenceRegister, reference, u" - reading level reference",
                               u" - failed to get Flow Ref, EC: ");
    });
}

uint32_t CKestivComm::SetLevelMode(uint16_t /*mode*/)
{
    // The mode is fixed, so every request is refused whatever its value, including the one
    // GetLevelMode reports.
    return HasFamilyTag(this, kKestivTag) ? kSensorFeatureNotSupported : kDevInvalidObject;
}

uint32_t CKestivComm::GetLevelMode(uint32_t& mode)
{
    mode = 0;
    if (!HasFamilyTag(this, kKestivTag)) {
        return kDevInvalidObject;
    }
    // A constant answer that needs no device traffic, so it works without Operation or a channel.
    mode = kLevelModeSurfaceElevation;
    return 0;
}

std::unique_ptr<CTWReferenceNote> CKestivComm::NewReferenceNote(uint16_t& depthUnit)
{
    // The unit travels back through depthUnit, separately from the note, whose ownership passes to
    // the caller.
    GetFlowChannel1Units(depthUnit);
    return std::make_unique<CTWUserNote_Calibrate_SetNewHeadRef>();
}

uint32_t CKestivComm::SetFlowCoefficients(const FlowCoefficients_s& coefficients)
{
    return Operation([&]() -> uint32_t {
        FamilyTrace() << u" - setting flow coefficients to... K0: " << coefficients.k0 << u" K1:"
                      << coefficients.k1 << u" K2:" << coefficients.k2 << u" K3:" << coefficients.k3
                      << u" K4:" << coefficients.k4 << u" N:" << coefficients.n << kTraceEnd;
        // There is no rollback. If K2 fails at 40134, K0 and K1 keep their new values on the
        // device while K3, K4 and N keep their old ones, so a caller should resend the whole set
        // after an error.
        for (const CoefficientRow& row : kCoefficients) {
            if (const uint32_t result = WriteFloatRegister(row.reg, coefficients.*row.field, row.setFailure);
                result != 0) {
                return result;
            }
        }
        FamilyTrace() << u" - success" << kTraceEnd;
        return 0;
    });
}

uint32_t CKestivComm::GetFlowCoefficients(FlowCoefficients_s& coefficients)
{
    // Resetting first means a failure part way leaves no stale input: if K2 cannot be read, K0 and
    // K1 hold device values and K3, K4 and N stay at their initial values.
    coefficients = FlowCoefficients_s{};
    return Operation([&]() -> uint32_t {
        FamilyTrace() << u" - reading formula coefficients" << kTraceEnd;
        for (const CoefficientRow& row : kCoefficients) {
            if (const uint32_t result = ReadFloatRegister(row.reg, coefficients.*row.field, row.getFailure);
                result != 0) {
                return result;
            }
        }
        FamilyTrace(3) << u" - success" << kTraceEnd;
        return 0;
    });
}

uint32_t CKestivComm::FillHeadReferenceTags(CTWLogFileCfg& cfg)
{
    bool reminder = false;
    if (const uint32_t result = GetSoftwareRegisterBit(kSoftwareBitLevelReferenceReminder, reminder);
        result != 0) {
        return result;
    }
    // Only the reminder and mode tags depend on this bit; the reference value and its pressure are
    // recorded either way.
    if (reminder) {
        cfg.SetMetaTag(kMetaTagRemindMeLater, DWordValue(1));
        if (const uint32_t result = cfg.SetMetaTag(kMetaTagLogSetupHeadRefMode, uint16_t{4}); result != 0) {
            return result;
        }
    }
    float reference = 0.0f;
    // Each value is read before its tag is set, so a failed read never stores the 0 placeholder.
    // Tags set earlier stay in cfg, which may therefore be partly filled when an error comes back.
    if (const uint32_t result = GetLevelReference(reference); result != 0) {
        return result;
    }
    if (const uint32_t result = cfg.SetMetaTag(kMetaTagLogSetupHeadRefVal, reference); result != 0) {
        return result;
    }
    float pressureReference = 0.0f;
    if (const uint32_t result = GetPressureReference(pressureReference); result != 0) {
        return result;
    }
    return cfg.SetMetaTag(kMetaTagLogSetupHeadRefPressure, pressureReference);
}

uint32_t CKestivComm::FillLogMetaTags(CTWLogFileCfg& cfg)
{
    return Operation(
        [&]() -> uint32_t {
            // The qualified name calls the base version directly; an unqualified call would
            // dispatch back to this override and recurse without end.
            if (const uint32_t result = CFamilyDeviceComm::FillLogMetaTags(cfg); result != 0) {
                return result;
            }
            FillCounterTags(cfg);
            if (const uint32_t result = FillLevelConditionTags(*this, cfg, kMetaTagLogSetupHeadUnitId, false);
                result != 0) {
                return result;
            }
            float gravity = 0.0f;
            if (const uint32_t result = GetSpecificGravity(gravity); result != 0) {
                return result;
            }
            cfg.SetMetaTag(kMetaTagSpecificGravity, gravity);
            // Runs last, and its result becomes the result of the whole fill.
            return FillHeadReferenceTags(cfg);
        },
        kDevUnexpectedException);
}

} // namespace TWSystem
