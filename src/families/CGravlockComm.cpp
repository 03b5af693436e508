/*
 * Builds a sonde that owns its sensor objects and lends them out as raw pointers. The constructor
 * fills each slot with an object that receives this device as its owner, and the getters and the
 * port lookup only read those slots. A slot can be null after a failed allocation, so callers must
 * check what they get. Register writes made for the sensors come back through the owner, which
 * supplies the channel and Modbus address.
 */
#include "families/CGravlockComm.h"

#include "foundation/ResultCodes.h"
#include "modbus/CModbusComm.h"
#include "modbus/ModbusResultCodes.h"

#include <new>

namespace TWSystem {

namespace {

constexpr uint16_t kDynamicGravityRegister = 47003;
constexpr uint32_t kDynamicGravityTimeoutMs = 500;
constexpr uint16_t kDynamicGravityRetries = 2;

// A sensor object that cannot be had stays null; the device works without it.
template <typename T, typename... Args> std::unique_ptr<T> MakeSensor(Args&&... args)
{
    // The nothrow form turns only a failed allocation into null; an exception from T's own
    // constructor still propagates.
    return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

} // namespace

CGravlockComm::CGravlockComm(const TWSlaveIdRecord_s& record, TickSource ticks)
    : CFamilyDeviceComm(record, std::move(ticks))
{
    SetRegisterNumber(RegisterEntry::ProbeRegisterMapVersion, 47000);
    SetRegisterNumber(RegisterEntry::ExternalVoltage, 47004);
    m_familyTag = kGravlockTag;
    m_olvar = MakeSensor<COlvarSensor>(this, 1u, kOlvarSensorTag);
    m_ovr1 = MakeSensor<COVR1Sensor>(this, 2u, kOvr1SensorTag);
    m_level = MakeSensor<CLevelSensor>(this, 3u, kLevelSensorTag);
    // Takes the raw level pointer, so m_level must be created first; that pointer may be null.
    m_phOrp = MakeSensor<CPHORPSensor>(this, m_level.get(), 4u, kPhOrpSensorTag);
}

CGravlockComm::~CGravlockComm()
{
    m_familyTag = 0;
    m_olvar.reset();
    m_ovr1.reset();
    m_level.reset();
    m_phOrp.reset();
}

uint32_t CGravlockComm::WriteOwnerFloat(uint16_t reg, float value, uint32_t extraMs)
{
    return AttachedChannel().WriteFloat(ModbusAddress(), reg, value, WriteTimeout() + extraMs, Retries());
}

uint32_t CGravlockComm::ClearDynamicGravity()
{
    // The local shared_ptr keeps the channel alive until the write returns, even if the device
    // drops it meanwhile.
    const std::shared_ptr<CModbusComm> channel = GetModbusComm();
    if (!channel) {
        return kMbNoConnection;
    }
    return channel->WriteUShortAt(ModbusAddress(), kDynamicGravityRegister, 0, kDynamicGravityTimeoutMs,
                                  kDynamicGravityRetries);
}

uint32_t CGravlockComm::FillLogMetaTags(CTWLogFileCfg& cfg)
{
    return SensorOperation(
        [&]() -> uint32_t {
            if (const uint32_t result = CFamilyDeviceComm::FillLogMetaTags(cfg); result != 0) {
                return result;
            }
            // Without a level sensor the log set-up still succeeds, with just the base tags.
            return m_level ? m_level->FillLevelLogTags(cfg) : 0;
        },
        kDevUnexpectedException);
}

ISensor_Zephal* CGravlockComm::GetZephalInterface()
{
    return m_olvar.get();
}

ISensor_ConductivityPTL* CGravlockComm::GetConductivityPTLInterface()
{
    return m_ovr1.get();
}

ISensor_PressureTempLevel* CGravlockComm::GetPressureTempLevelInterface()
{
    return m_level.get();
}

ISensor_pHORP* CGravlockComm::GetPHORPInterface()
{
    return m_phOrp.get();
}

uint32_t CGravlockComm::GetSensorInterface(uint32_t port, uint32_t /*kind*/, ISensor_Interface*& sensor)
{
    ISensor_Interface* found = nullptr;
    switch (port) {
    case 1:
        found = m_olvar.get();
        break;
    case 2:
        found = m_ovr1.get();
        break;
    case 3:
        found = m_level.get();
        break;
    case 4:
        found = m_phOrp.get();
        break;
    default:
        break;
    }
    // Reached with null for port 5, say, but also for a valid port whose sensor was never
    // allocated.
    if (!found) {
        return kFailure;
    }
    sensor = found;
    return 0;
}

} // namespace TWSystem
