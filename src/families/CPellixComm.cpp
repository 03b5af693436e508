/*
 * Sets up a level and pressure logger. The constructor hands the parameter numbers and set-up
 * registers to the level family base, then stores the probe block that belongs to the record's
 * device type.
 */
#include "families/CPellixComm.h"

namespace TWSystem {

namespace {

constexpr SensorParameterNumbers_s kPellixParameters{1, 2, 3};

constexpr LevelFamilyFacts_s kPellixFacts{
    .pressureOffsetRegister = 40102,
    .levelModeRegister = 40056,
    .specificGravityRegister = 40100,
    .levelReferenceRegister = 40104,
    .levelPressureReferenceRegister = 40106,
};

} // namespace

CPellixComm::CPellixComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CLevelFamilyComm(record, std::move(ticks), kPellixParameters, kPellixFacts)
{
    // A device type without a probe block gets an empty register set, and the last flag is false
    // only then.
    if (const FamilyRegisterSet* block = ModelProbeBlock(record.deviceTypeId)) {
        StoreFamilyRegisters(*block, true, true);
    } else {
        StoreFamilyRegisters(FamilyRegisterSet{}, true, false);
    }
    m_familyTag = kPellixTag;
}

} // namespace TWSystem
