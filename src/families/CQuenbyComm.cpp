/*
 * Sets up a control unit with pressure as parameter 1, temperature as parameter 2 and no level,
 * and answers a log set-up with kFailure.
 */
#include "families/CQuenbyComm.h"

#include "foundation/ResultCodes.h"

namespace TWSystem {

CQuenbyComm::CQuenbyComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CSensorFamilyComm(record, std::move(ticks), SensorParameterNumbers_s{1, 2, 0})
{
    SetRegisterNumber(RegisterEntry::ProbeRegisterMapVersion, 47000);
    SetRegisterNumber(RegisterEntry::ExternalVoltage, 47001);
    m_familyTag = kQuenbyTag;
}

uint32_t CQuenbyComm::FillLogMetaTags(CTWLogFileCfg& /*cfg*/)
{
    return kFailure;
}

} // namespace TWSystem
