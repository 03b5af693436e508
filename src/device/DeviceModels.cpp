/*
 * Answers what is known about a device type from one constant table: its name, its family and a
 * set of trait flags. The public functions all go through the same search and pick one column of
 * the row it finds. An unlisted id gets the first row, so callers receive the name "Unknown", the
 * family Plain and no traits instead of an error. Supporting another model means adding a row; the
 * functions stay as they are.
 */
#include "device/DeviceModels.h"

namespace {

struct ModelRow
{
    uint16_t id;
    // Empty for ids 27 to 29, which are listed but have no name.
    const char16_t* name;
    // Set per row and not derived from the name: "Dravik D1" belongs to Pellix, "Ovrin O4" to
    // Gravlock and "Ovrin O6" to Plain.
    DeviceFamily family;
    // Flags joined with |. The default lets a row without special behaviour leave them out, as id
    // 0 does.
    uint32_t traits = 0;
};

// Searched in order; the first row also answers for ids not listed.
constexpr ModelRow kModels[] = {
    {0, u"Unknown", DeviceFamily::Plain},
    {1, u"Pellix P5", DeviceFamily::Pellix,
     kModelProbeBlock40108 | kModelCacheTimeout | kModelFamilySensorView | kModelScratchPad40120 |
         kModelFirstHardwareLimit},
    {2, u"Pellix P7", DeviceFamily::Pellix,
     kModelProbeBlock40108 | kModelCacheTimeout | kModelFamilySensorView | kModelScratchPad40120},
    {3, u"Brannoc B5", DeviceFamily::Brannoc,
     kModelProbeBlock40108 | kModelCacheTimeout | kModelFamilySensorView | kModelScratchPad40120},
    {4, u"Pellix P3", DeviceFamily::Pellix,
     kModelProbeBlock40108 | kModelCacheTimeout | kModelFamilySensorView | kModelScratchPad40120},
    {5, u"Ovrin O2", DeviceFamily::Ovrin,
     kModelPressureLevel | kModelDynamicGravity | kModelCacheTimeout | kModelFamilySensorView |
         kModelScratchPad47008 | kModelTdsFactor | kModelConductivityRestoreByValues |
         kModelEventNeedsExternalPower | kModelBatteryReadingsLimit},
    {6, u"Pellix P2", DeviceFamily::Pellix,
     kModelProbeBlock47000 | kModelCacheTimeout | kModelFamilySensorView | kModelNoFactoryCalExpiry},
    {7, u"Ovrin O6", DeviceFamily::Plain, kModelCacheTimeout},
    {8, u"Pellix P1", DeviceFamily::Pellix,
     kModelProbeBlock47000 | kModelCacheTimeout | kModelFamilySensorView | kModelNoFactoryCalExpiry},
    {9, u"Brannoc B1", DeviceFamily::Brannoc,
     kModelProbeBlock47000 | kModelCacheTimeout | kModelFamilySensorView | kModelNoFactoryCalExpiry |
         kModelAlwaysSdi12},
    {10, u"Ovrin O1", DeviceFamily::Ovrin,
     kModelCacheTimeout | kModelFamilySensorView | kModelScratchPad47008 | kModelTdsFactor |
         kModelConductivityRestoreByValues | kModelBatteryReadingsLimit},
    {11, u"Kestiv K5", DeviceFamily::Kestiv, kModelCacheTimeout | kModelFamilySensorView},
    {12, u"Zephal", DeviceFamily::Zephal,
     kModelCacheTimeout | kModelFamilySensorView | kModelNoFactoryCalExpiry | kModelNoClockSync |
         kModelOpticalProbeSettings | kModelOpticalAdditionalSettings},
    {13, u"BlueTooth Skellet", DeviceFamily::BlueTooth},
    {14, u"Zephal LR", DeviceFamily::Plain},
    {15, u"Dravik D1", DeviceFamily::Pellix,
     kModelProbeBlock47000 | kModelCacheTimeout | kModelFamilySensorView | kModelNoFactoryCalExpiry},
    {16, u"Dravik D2", DeviceFamily::Pellix,
     kModelProbeBlock47000 | kModelCacheTimeout | kModelFamilySensorView | kModelNoFactoryCalExpiry},
    {17, u"Dravik Brannoc", DeviceFamily::Brannoc,
     kModelProbeBlock47000 | kModelCacheTimeout | kModelFamilySensorView | kModelNoFactoryCalExpiry},
    {18, u"Ovrin O4", DeviceFamily::Gravlock,
     kModelCacheTimeout | kModelMultiSensorSonde | kModelOpticalAdditionalSettings |
         kModelSensorCalRestoreByDevice},
    {19, u"Zephal Tovrek", DeviceFamily::Zephal,
     kModelCacheTimeout | kModelFamilySensorView | kModelNoFactoryCalExpiry | kModelNoCurrentLoopInterval |
         kModelOwnClock | kModelOpticalProbeSettings | kModelOpticalAdditionalSettings},
    {20, u"Universal Olvar", DeviceFamily::Zephal,
     kModelCacheTimeout | kModelFamilySensorView | kModelNoFactoryCalExpiry},
    {21, u"Tamsk MP", DeviceFamily::Gravlock, kModelCacheTimeout | kModelMultiSensorSonde},
    {22, u"Tamsk Battery Pack", DeviceFamily::Plain, kModelCacheTimeout},
    {23, u"Zephal OEM", DeviceFamily::Plain, kModelCacheTimeout},
    {24, u"Tamsk Olvar", DeviceFamily::Zephal, kModelCacheTimeout | kModelFamilySensorView},
    {25, u"Kresh", DeviceFamily::Plain, kModelCacheTimeout},
    {26, u"Veydra", DeviceFamily::Plain, kModelCacheTimeout},
    {27, u"", DeviceFamily::Plain},
    {28, u"", DeviceFamily::Plain},
    {29, u"", DeviceFamily::Plain},
    {30, u"Pellix P4", DeviceFamily::Pellix,
     kModelProbeBlock40108 | kModelCacheTimeout | kModelFamilySensorView | kModelScratchPad40120},
    {31, u"Zephal-X", DeviceFamily::Zephal,
     kModelCacheTimeout | kModelFamilySensorView | kModelNoFactoryCalExpiry},
    {100, u"Lomrin L1", DeviceFamily::Plain, kModelNoFactoryCalExpiry},
    {102, u"Lomrin L2", DeviceFamily::Plain, kModelNoFactoryCalExpiry},
    {0x8000, u"Quenby ACL", DeviceFamily::Quenby,
     kModelCacheTimeout | kModelFamilySensorView | kModelNoFactoryCalExpiry},
    {0x8001, u"Quenby AC", DeviceFamily::Quenby,
     kModelCacheTimeout | kModelFamilySensorView | kModelNoFactoryCalExpiry},
    {0x8002, u"Quenby DCL", DeviceFamily::Quenby,
     kModelCacheTimeout | kModelFamilySensorView | kModelNoFactoryCalExpiry},
};

// Compares ids one by one, because they have gaps (31 is followed by 100, 102 and 0x8000) and
// cannot serve as an index. The reference points into the constant table, so it stays valid for
// the whole run of the program.
const ModelRow& Find(uint16_t deviceTypeId)
{
    for (const ModelRow& row : kModels) {
        if (row.id == deviceTypeId) {
            return row;
        }
    }
    // Relies on "Unknown" being the first row. With another model moved to the front, each
    // unlisted id would take on that model's family and traits.
    return kModels[0];
}

} // namespace

const char16_t* GetDeviceModelName(uint16_t deviceTypeId)
{
    // Never null, but it can be an empty string: id 27 gives "", while the unlisted id 99 gives
    // "Unknown".
    return Find(deviceTypeId).name;
}

DeviceFamily GetDeviceFamily(uint16_t deviceTypeId)
{
    return Find(deviceTypeId).family;
}

uint32_t GetDeviceModelTraits(uint16_t deviceTypeId)
{
    // 0 does not tell a listed model without traits, such as 14, from an id that is not in the
    // table.
    return Find(deviceTypeId).traits;
}

bool HasDeviceModelTrait(uint16_t deviceTypeId, uint32_t traits)
{
    // Comparing with the whole mask requires every requested flag, not just one of them. Type 10
    // has kModelTdsFactor but not kModelDynamicGravity, so asking for both together gives false,
    // whereas type 5 has both and gives true. A mask of 0 is true for any device type.
    return (Find(deviceTypeId).traits & traits) == traits;
}
