#include "families/COvrinComm.h"

#include "device/DeviceModels.h"
#include "families/FamilyMetaTagIds.h"
#include "logfile/CTWLogFileCfg.h"

namespace TWSystem {

namespace {

constexpr SensorParameterNumbers_s kWithPressureLevel{1, 2, 3};
constexpr SensorParameterNumbers_s kConductivityOnly{0, 2, 0};
constexpr std::array<uint16_t, 6> kConductivityAfterLevel{4, 5, 6, 7, 8, 9};
constexpr std::array<uint16_t, 6> kConductivityAroundTemperature{1, 3, 4, 5, 6, 7};

bool HasPressureLevel(uint16_t deviceTypeId)
{
    return (GetDeviceModelTraits(deviceTypeId) & kModelPressureLevel) != 0;
}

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

COvrinComm::COvrinComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CLevelFamilyComm(record, std::move(ticks),
                       HasPressureLevel(record.deviceTypeId) ? kWithPressureLevel : kConductivityOnly,
                       OvrinFacts(record.deviceTypeId)),
      m_conductivityParameters(HasPressureLevel(record.deviceTypeId) ? kConductivityAfterLevel
                                                                     : kConductivityAroundTemperature)
{
    // The scratch pad stays with InitRegisterMap (47008 from probe map version 2).
    StoreFamilyRegisters(k47000Set, true, false);
    m_familyTag = kOvrinTag;
}

uint32_t COvrinComm::FillOwnTags(CTWLogFileCfg& cfg)
{
    float factor = 0.0f;
    if (IsDynamicSGSupported() && GetDynamicSGFactor(factor) == 0 && factor != 0.0f) {
        cfg.RemoveMetaTag(kMetaTagSpecificGravity);
        cfg.SetMetaTag(kMetaTagDynamicSpecificGravityFactor, factor);
    }
    return 0;
}

} // namespace TWSystem
