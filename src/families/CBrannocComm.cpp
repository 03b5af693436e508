/*
 * Sets up a barometric logger from its identification record and adds the two device counters to
 * the log tags, after the common fill has succeeded.
 */
#include "families/CBrannocComm.h"

#include "families/CFamilyDeviceCommInternal.h"

namespace TWSystem {

CBrannocComm::CBrannocComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CSensorFamilyComm(record, std::move(ticks), SensorParameterNumbers_s{1, 2, 0})
{
    // For a 40108 model both optional entries are stored as 0.
    if (const FamilyRegisterSet* block = ModelProbeBlock(record.deviceTypeId)) {
        StoreFamilyRegisters(*block, true, true);
    }
    m_familyTag = kBrannocTag;
}

uint32_t CBrannocComm::FillLogMetaTags(CTWLogFileCfg& cfg)
{
    return Operation(
        [&]() -> uint32_t {
            // The qualified call avoids re-entering this override.
            if (const uint32_t result = CFamilyDeviceComm::FillLogMetaTags(cfg); result != 0) {
                return result;
            }
            FillCounterTags(cfg);
            return 0;
        },
        kDevUnexpectedException);
}

} // namespace TWSystem
