#pragma once
// The four sensor objects of the multi-sensor sonde, one per fixed sensor port: optical dissolved
// oxygen (port 1), conductivity with pressure, temperature and level (port 2), level (port 3) and
// pH/ORP (port 4). Each is a sensor view of its port on the owning sonde, which creates them, owns
// them and deletes them with itself; callers get borrowed pointers.

#include "families/ISensor_Interface.h"

#include <cstdint>

namespace TWSystem {

class CGravlockComm;

// What every sonde sensor object knows: its owner (not owned), its port and its object tag (cleared
// when the object goes).
class CSondeSensor
{
public:
    CSondeSensor(CGravlockComm* owner, uint32_t port, uint32_t tag) : m_owner(owner), m_port(port), m_tag(tag)
    {
    }
    virtual ~CSondeSensor() { m_tag = 0; }
    CSondeSensor(const CSondeSensor&) = delete;
    CSondeSensor& operator=(const CSondeSensor&) = delete;

    CGravlockComm* GetDevice() const { return m_owner; }
    uint32_t GetPortNumber() const { return m_port; }
    uint32_t GetObjectTag() const { return m_tag; }

private:
    CGravlockComm* m_owner;
    uint32_t m_port;
    uint32_t m_tag;
};

class COlvarSensor : public ISensor_Zephal, public CSondeSensor
{
public:
    COlvarSensor(CGravlockComm* owner, uint32_t port, uint32_t tag) : CSondeSensor(owner, port, tag) {}
    ~COlvarSensor() override = default;
};

class COVR1Sensor : public ISensor_ConductivityPTL, public CSondeSensor
{
public:
    COVR1Sensor(CGravlockComm* owner, uint32_t port, uint32_t tag) : CSondeSensor(owner, port, tag) {}
    ~COVR1Sensor() override = default;
};

class CLevelSensor : public ISensor_PressureTempLevel, public CSondeSensor
{
public:
    CLevelSensor(CGravlockComm* owner, uint32_t port, uint32_t tag) : CSondeSensor(owner, port, tag) {}
    ~CLevelSensor() override = default;
};

// The pH/ORP sensor takes its temperature compensation from the level sensor (not owned).
class CPHORPSensor : public ISensor_pHORP, public CSondeSensor
{
public:
    CPHORPSensor(CGravlockComm* owner, CLevelSensor* levelSensor, uint32_t port, uint32_t tag)
        : CSondeSensor(owner, port, tag), m_levelSensor(levelSensor)
    {
    }
    ~CPHORPSensor() override = default;

    CLevelSensor* GetLevelSensor() const { return m_levelSensor; }

private:
    CLevelSensor* m_levelSensor;
};

} // namespace TWSystem
