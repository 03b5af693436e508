/*
 * Gives each instrument family its register numbers and its identity tag at construction. The
 * CDeviceComm base is built first, so numbers stored here replace what it put in the same entries,
 * and entries not stored keep the base's values. Some families choose between two register blocks
 * by the record's device type, others use fixed numbers. The tag written at the end is what the
 * family tests and casts compare.
 */
#include "families/DeviceFamilies.h"

#include <initializer_list>

namespace TWSystem {

namespace {

// The probe block at 47000 of the newer probes and at 40108 of the older loggers (which have neither
// the cache time-out nor the scratch pad there).
constexpr FamilyRegisterSet k47000Set{47000, 47001, 47002, 47003, 47005, 47007, 47008};
// The two zeros are measurementCacheTimeout and scratchPad; they reach the table only when the
// matching flag of StoreFamilyRegisters is true.
constexpr FamilyRegisterSet k40108Set{40108, 40109, 40110, 40111, 40113, 0, 0};

bool IsOneOf(uint16_t type, std::initializer_list<uint16_t> types)
{
    for (const uint16_t t : types) {
        if (t == type) {
            return true;
        }
    }
    return false;
}

} // namespace

// The flags decide whether an entry is written, not whether its number is valid: true with a 0 in
// the set overwrites the entry with 0, false leaves it as it was.
void CFamilyDeviceComm::StoreFamilyRegisters(const FamilyRegisterSet& set, bool cacheTimeout, bool scratchPad)
{
    SetRegisterNumber(RegisterEntry::ProbeRegisterMapVersion, set.probeRegisterMapVersion);
    SetRegisterNumber(RegisterEntry::ExternalVoltage, set.externalVoltage);
    SetRegisterNumber(RegisterEntry::InternalBatteryVoltage, set.internalBatteryVoltage);
    SetRegisterNumber(RegisterEntry::TotalMeasurementCounter, set.totalMeasurementCounter);
    SetRegisterNumber(RegisterEntry::TotalBatteryCounter, set.totalBatteryCounter);
    if (cacheTimeout) {
        SetRegisterNumber(RegisterEntry::MeasurementCacheTimeout, set.measurementCacheTimeout);
    }
    if (scratchPad) {
        SetRegisterNumber(RegisterEntry::ScratchPad, set.scratchPad);
    }
}

// Each family constructor stores its register numbers, then its tag.

COvrinComm::COvrinComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CFamilyDeviceComm(record, std::move(ticks)), m_hasPressureLevel(record.deviceTypeId == 5)
{
    // The scratch pad stays with InitRegisterMap (47008 from probe map version 2).
    StoreFamilyRegisters(k47000Set, true, false);
    // GetPressureTempLevelInterface needs this tag and m_hasPressureLevel, so type 5 gets the
    // level view and type 10 gets null.
    m_familyTag = kOvrinTag;
}

CPellixComm::CPellixComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CFamilyDeviceComm(record, std::move(ticks))
{
    const uint16_t type = record.deviceTypeId;
    // Type 4, for example, gets 40108 to 40113 for the five probe entries and 0 for cache time-out
    // and scratch pad; type 15 below gets 47007 and 47008 for those two.
    if (IsOneOf(type, {1, 2, 4, 30})) {
        StoreFamilyRegisters(k40108Set, true, true);
    } else if (IsOneOf(type, {6, 8, 15, 16})) {
        StoreFamilyRegisters(k47000Set, true, true);
    } else {
        // The default set is all zeros, so an unlisted type has its five probe entries and the
        // cache time-out cleared, while the scratch pad entry is kept.
        StoreFamilyRegisters(FamilyRegisterSet{}, true, false);
    }
    m_familyTag = kPellixTag;
}

CBrannocComm::CBrannocComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CFamilyDeviceComm(record, std::move(ticks))
{
    const uint16_t type = record.deviceTypeId;
    if (type == 3) {
        StoreFamilyRegisters(k40108Set, true, true);
    } else if (type == 9 || type == 17) {
        // Without a final else, another type keeps the base's numbers, unlike in CPellixComm,
        // which clears them.
        StoreFamilyRegisters(k47000Set, true, true);
    }
    m_familyTag = kBrannocTag;
}

CQuenbyComm::CQuenbyComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CFamilyDeviceComm(record, std::move(ticks))
{
    // Stores just two entries directly, because StoreFamilyRegisters would also overwrite the
    // battery voltage and counter entries, here with zeros.
    SetRegisterNumber(RegisterEntry::ProbeRegisterMapVersion, 47000);
    SetRegisterNumber(RegisterEntry::ExternalVoltage, 47001);
    m_familyTag = kQuenbyTag;
}

CBlueToothSkellet::CBlueToothSkellet(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CFamilyDeviceComm(record, std::move(ticks))
{
    m_familyTag = kBlueToothSkelletTag;
}

CZephalComm::CZephalComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CFamilyDeviceComm(record, std::move(ticks))
{
    SetRegisterNumber(RegisterEntry::ProbeRegisterMapVersion, 47000);
    SetRegisterNumber(RegisterEntry::ExternalVoltage, 47001);
    m_familyTag = kZephalTag;
}

CKestivComm::CKestivComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CFamilyDeviceComm(record, std::move(ticks))
{
    // Both flags are false, so the zeros of this set are not stored and the base's cache time-out
    // and scratch pad entries remain.
    StoreFamilyRegisters(k40108Set, false, false);
    m_familyTag = kKestivTag;
}

} // namespace TWSystem
