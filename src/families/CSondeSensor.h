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

private:
    CGravlockComm* m_owner;
    uint32_t m_port;
    uint32_t m_tag;
};

} // namespace TWSystem
