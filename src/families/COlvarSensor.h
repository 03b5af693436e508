#pragma once
// The sonde's optical dissolved-oxygen sensor (port 1, tag OLVS): the DO operation list over the
// port's sensor block, through the owner's per-port sensor access. It traces nothing of its own.

#include "families/CSondeSensor.h"
#include "families/CZephalSensorView.h"

#include <cstdint>

namespace TWSystem {

class COlvarSensor : public CZephalSensorView, public CSondeSensor
{
public:
    COlvarSensor(CGravlockComm* owner, uint32_t port, uint32_t tag) : CSondeSensor(owner, port, tag) {}
    ~COlvarSensor() override = default;

    uint32_t GetZephalSensorSerialNumber() override { return SensorSerialNumber(); }
    // 1 when the sensor's serial number can be read and is not 0; 0 also without an owner.
    uint32_t IsSensorPresent() override;

protected:
    CDeviceComm* ZephalDevice() const override;
    uint16_t ZephalPort() const override { return static_cast<uint16_t>(GetPortNumber()); }
    uint32_t CheckZephalObject() const override { return CheckSensor(); }
    // An owner carrying the device tag, and the object's own tag.
    uint32_t CheckSensor() const override;
    uint32_t ReadStoredValue(Value which, float& value) override;
    uint32_t WriteStoredValue(Value which, float value) override;
};

} // namespace TWSystem
