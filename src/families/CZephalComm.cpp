#include "families/CZephalComm.h"

namespace TWSystem {

CZephalComm::CZephalComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CFamilyDeviceComm(record, std::move(ticks))
{
    SetRegisterNumber(RegisterEntry::ProbeRegisterMapVersion, 47000);
    SetRegisterNumber(RegisterEntry::ExternalVoltage, 47001);
    m_familyTag = kZephalTag;
}

uint32_t CZephalComm::FillLogMetaTags(CTWLogFileCfg* cfg)
{
    return ForwardLogMetaTags(cfg);
}

} // namespace TWSystem
