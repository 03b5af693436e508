#pragma once
// The device classes of the instrument families as the factory constructs them: each is a complete
// CDeviceComm with its family tag, its cast and the family's entries of the register-number table.
// The families' own operations and sensor interfaces build on these.
//
// Family tags (first character in the most significant byte): OVRN multiparameter sondes, PLXN level
// and pressure loggers, BRNC barometric loggers, QNBY control units, BTSK Bluetooth cable, ZPHL optical
// dissolved-oxygen probes, KSTV flow logger, GRVL multi-sensor sonde (CGravlockComm.h).

#include "device/CDeviceComm.h"
#include "families/ISensor_Interface.h"

#include <cstdint>
#include <memory>

namespace TWSystem {

constexpr uint32_t FamilyTag(const char (&text)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

inline constexpr uint32_t kOvrinTag = FamilyTag("OVRN");
inline constexpr uint32_t kPellixTag = FamilyTag("PLXN");
inline constexpr uint32_t kBrannocTag = FamilyTag("BRNC");
inline constexpr uint32_t kQuenbyTag = FamilyTag("QNBY");
inline constexpr uint32_t kBlueToothSkelletTag = FamilyTag("BTSK");
inline constexpr uint32_t kZephalTag = FamilyTag("ZPHL");
inline constexpr uint32_t kKestivTag = FamilyTag("KSTV");
inline constexpr uint32_t kGravlockTag = FamilyTag("GRVL");

// The family's own registers, in the order of the register-number table's family entries.
struct FamilyRegisterSet
{
    uint16_t probeRegisterMapVersion = 0;
    uint16_t externalVoltage = 0;
    uint16_t internalBatteryVoltage = 0;
    uint16_t totalMeasurementCounter = 0;
    uint16_t totalBatteryCounter = 0;
    uint16_t measurementCacheTimeout = 0;
    uint16_t scratchPad = 0;
};

// Shared frame: the family tag is set last by the constructor and cleared first by the destructor, so a
// destroyed object fails the family tests.
class CFamilyDeviceComm : public CDeviceComm
{
public:
    ~CFamilyDeviceComm() override { m_familyTag = 0; }

protected:
    CFamilyDeviceComm(const TWSlaveIdRecord_s& record, TickSource ticks)
        : CDeviceComm(record, std::move(ticks))
    {
    }
    // True for a live device object of the family.
    static bool HasFamilyTag(const CDeviceComm* device, uint32_t tag)
    {
        return IsDeviceComm(device) && device->GetFamilyTag() == tag;
    }
    // The five probe-block entries, and the cache time-out and scratch pad entries when asked.
    void StoreFamilyRegisters(const FamilyRegisterSet& set, bool cacheTimeout, bool scratchPad);
    template <typename T> std::shared_ptr<T> Self(uint32_t tag)
    {
        if (!HasFamilyTag(this, tag)) {
            return nullptr;
        }
        return std::static_pointer_cast<T>(shared_from_this());
    }
};

class COvrinComm : public CFamilyDeviceComm, public ISensor_ConductivityPTL
{
protected:
    ISensor_Interface* GetOwnSensorInterface() override { return this; }

public:
    explicit COvrinComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});
    static bool IsOvrinComm(const CDeviceComm* device) { return HasFamilyTag(device, kOvrinTag); }
    std::shared_ptr<COvrinComm> AsOvrinComm() override { return Self<COvrinComm>(kOvrinTag); }
    ISensor_ConductivityPTL* GetConductivityPTLInterface() override { return this; }
    // The type-10 sonde has no pressure and level parameters.
    ISensor_PressureTempLevel* GetPressureTempLevelInterface() override
    {
        return IsOvrinComm(this) && m_hasPressureLevel ? this : nullptr;
    }

private:
    bool m_hasPressureLevel;
};

class CPellixComm : public CFamilyDeviceComm, public ISensor_PressureTempLevel
{
protected:
    ISensor_Interface* GetOwnSensorInterface() override { return this; }

public:
    explicit CPellixComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});
    static bool IsPellixComm(const CDeviceComm* device) { return HasFamilyTag(device, kPellixTag); }
    std::shared_ptr<CPellixComm> AsPellixComm() override { return Self<CPellixComm>(kPellixTag); }
    ISensor_PressureTempLevel* GetPressureTempLevelInterface() override { return this; }
};

class CBrannocComm : public CFamilyDeviceComm, public ISensor_PressureTemp
{
protected:
    ISensor_Interface* GetOwnSensorInterface() override { return this; }

public:
    explicit CBrannocComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});
    static bool IsBrannocComm(const CDeviceComm* device) { return HasFamilyTag(device, kBrannocTag); }
    std::shared_ptr<CBrannocComm> AsBrannocComm() override { return Self<CBrannocComm>(kBrannocTag); }
    ISensor_PressureTemp* GetPressureTempInterface() override { return this; }
};

class CQuenbyComm : public CFamilyDeviceComm, public ISensor_PressureTemp
{
protected:
    ISensor_Interface* GetOwnSensorInterface() override { return this; }

public:
    explicit CQuenbyComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});
    static bool IsQuenbyComm(const CDeviceComm* device) { return HasFamilyTag(device, kQuenbyTag); }
    std::shared_ptr<CQuenbyComm> AsQuenbyComm() override { return Self<CQuenbyComm>(kQuenbyTag); }
};

class CBlueToothSkellet : public CFamilyDeviceComm
{
public:
    explicit CBlueToothSkellet(const TWSlaveIdRecord_s& record, TickSource ticks = {});
    static bool IsBlueToothSkellet(const CDeviceComm* device)
    {
        return HasFamilyTag(device, kBlueToothSkelletTag);
    }
    std::shared_ptr<CBlueToothSkellet> AsBlueToothSkellet() override
    {
        return Self<CBlueToothSkellet>(kBlueToothSkelletTag);
    }
};

class CZephalComm : public CFamilyDeviceComm, public ISensor_Zephal
{
protected:
    ISensor_Interface* GetOwnSensorInterface() override { return this; }

public:
    explicit CZephalComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});
    static bool IsZephalComm(const CDeviceComm* device) { return HasFamilyTag(device, kZephalTag); }
    std::shared_ptr<CZephalComm> AsZephalComm() override { return Self<CZephalComm>(kZephalTag); }
    ISensor_Zephal* GetZephalInterface() override { return this; }
};

class CKestivComm : public CFamilyDeviceComm, public ISensor_FlowHeadTemp
{
protected:
    ISensor_Interface* GetOwnSensorInterface() override { return this; }

public:
    explicit CKestivComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});
    std::shared_ptr<CKestivComm> AsKestivComm() override { return Self<CKestivComm>(kKestivTag); }
};

} // namespace TWSystem
