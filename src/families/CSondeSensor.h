#pragma once
// What every sensor object of the multi-sensor sonde knows: its owner (not owned: the sonde creates,
// owns and deletes its four objects and outlives them), its fixed port and its object tag. A value of
// the sensor lives in the port's sensor block at the register it has on a one-sensor instrument minus
// 40001. The tag and the pointers are cleared when the object goes.

#include <cstdint>

namespace TWSystem {

class CGravlockComm;

// The sensor-block offset of a value that a one-sensor instrument keeps at the register.
constexpr uint16_t SensorBlockOffset(uint16_t singleSensorRegister)
{
    return static_cast<uint16_t>(singleSensorRegister - 40001);
}

class CSondeSensor
{
public:
    CSondeSensor(CGravlockComm* owner, uint32_t port, uint32_t tag) : m_owner(owner), m_port(port), m_tag(tag)
    {
    }
    virtual ~CSondeSensor()
    {
        m_owner = nullptr;
        m_port = 0;
        m_tag = 0;
    }
    CSondeSensor(const CSondeSensor&) = delete;
    CSondeSensor& operator=(const CSondeSensor&) = delete;

    CGravlockComm* GetDevice() const { return m_owner; }
    uint32_t GetPortNumber() const { return m_port; }
    uint32_t GetObjectTag() const { return m_tag; }

protected:
    // An owner is there and the object carries the tag.
    bool IsUsable(uint32_t tag) const { return m_owner && m_tag == tag; }
    // 0 when the object may reach its sensor, else the object's refusal.
    virtual uint32_t CheckSensor() const = 0;

    // The owner's per-port sensor access for this port, after CheckSensor: a reading, the unit and a
    // unit change of a parameter, and the values of the port's sensor block.
    uint32_t ReadPortValue(uint16_t parameter, float& value, uint16_t& quality, uint16_t& unitId,
                           uint32_t cachedOnly);
    uint32_t GetPortUnits(uint16_t parameter, uint16_t& unitId);
    uint32_t SetPortUnits(uint16_t parameter, uint16_t unitId);
    uint32_t ReadBlockFloat(uint16_t offset, float& value);
    uint32_t WriteBlockFloat(uint16_t offset, float value);
    uint32_t ReadBlockUShort(uint16_t offset, uint16_t& value);
    uint32_t WriteBlockUShort(uint16_t offset, uint16_t value);
    // The serial number of the port's sensor; 0 for a refused object or an unreadable serial.
    uint32_t SensorSerialNumber() const;

private:
    CGravlockComm* m_owner;
    uint32_t m_port;
    uint32_t m_tag;
};

} // namespace TWSystem
