/*
 * Turns an instrument's answer to an identification request into a device object that is attached
 * to its channel and listed there. CreateDeviceComm fills a record from the channel,
 * ConstructDeviceComm picks the class from the record's device type, and the new object is then
 * attached and listed. The caller's pointer is set only after those steps succeed, so a failure on
 * the way simply drops the new object.
 */
#include "families/DeviceFactory.h"

#include "device/DeviceModels.h"
#include "device/DeviceResultCodes.h"
#include "families/CBlueToothSkellet.h"
#include "families/CBrannocComm.h"
#include "families/CGravlockComm.h"
#include "families/CKestivComm.h"
#include "families/COvrinComm.h"
#include "families/CPellixComm.h"
#include "families/CQuenbyComm.h"
#include "families/CZephalComm.h"
#include "foundation/ResultCodes.h"
#include "modbus/CModbusComm.h"
#include "modbus/ModbusResultCodes.h"

#include <new>

using namespace TWSystem;

// Uses make_shared because the families' As...Comm casts call shared_from_this, which needs an
// owning shared_ptr. Only bad_alloc becomes null; another exception passes through to the caller.
std::shared_ptr<TWSystem::CDeviceComm> ConstructDeviceComm(const TWSlaveIdRecord_s& record, TickSource ticks)
{
    try {
        switch (GetDeviceFamily(record.deviceTypeId)) {
        case DeviceFamily::Pellix:
            return std::make_shared<CPellixComm>(record, std::move(ticks));
        case DeviceFamily::Brannoc:
            return std::make_shared<CBrannocComm>(record, std::move(ticks));
        case DeviceFamily::Ovrin:
            return std::make_shared<COvrinComm>(record, std::move(ticks));
        case DeviceFamily::Kestiv:
            return std::make_shared<CKestivComm>(record, std::move(ticks));
        case DeviceFamily::Zephal:
            return std::make_shared<CZephalComm>(record, std::move(ticks));
        case DeviceFamily::BlueTooth:
            return std::make_shared<CBlueToothSkellet>(record, std::move(ticks));
        case DeviceFamily::Gravlock:
            return std::make_shared<CGravlockComm>(record, std::move(ticks));
        case DeviceFamily::Quenby:
            return std::make_shared<CQuenbyComm>(record, std::move(ticks));
        case DeviceFamily::Plain:
            break;
        }
        return std::make_shared<CFamilyDeviceComm>(record, std::move(ticks));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

uint32_t CreateDeviceComm(const std::shared_ptr<CModbusComm>& channel, uint16_t address,
                          std::shared_ptr<CDeviceComm>& device, uint32_t timeoutMs, uint16_t retries,
                          TickSource ticks)
{
    // Drops the caller's old reference before the first check, so every failure return leaves the
    // pointer null, even the one for a missing channel.
    device.reset();
    if (!channel) {
        return kNullArgument;
    }
    try {
        TWSlaveIdRecord_s record;
        {
            // One hold spans the transport check and the identification, and ends with this inner
            // block, before Attach takes its locks.
            const auto hold = channel->Hold();
            if (!channel->HasTransport()) {
                return kMbNoConnection;
            }
            if (const uint32_t result = channel->ReportSlaveId(address, record, timeoutMs, retries);
                result != 0) {
                return result;
            }
        }
        // Attach takes the device's lock and then the channel's, the order every device operation keeps;
        // so the channel is not held across it.
        std::shared_ptr<CDeviceComm> created = ConstructDeviceComm(record, std::move(ticks));
        if (!created) {
            return kOutOfMemory;
        }
        if (const uint32_t result = created->Attach(address, record, channel); result != 0) {
            return result;
        }
        // The list gets a raw pointer, while ownership stays with the shared_ptr that goes to the
        // caller.
        if (const uint32_t result = channel->AddDevice(created.get()); result != 0) {
            return result;
        }
        device = std::move(created);
        // A nonzero result can still come with a device: with boot code running, the pointer is
        // already set.
        return record.runIndicator == TWSlaveIdRecord_s::kApplicationRunning ? 0 : kDevBootCodeRunning;
    } catch (const std::bad_alloc&) {
        device.reset();
        return kOutOfMemory;
    } catch (...) {
        // Keeps exceptions other than bad_alloc from leaving the function by turning them into a
        // result code.
        device.reset();
        return kDevUnexpectedException;
    }
}
