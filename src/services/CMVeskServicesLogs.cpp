// The log operations on the instrument: directory, number of a new log, active log, level set-up and
// the identity and level reference settings that a new log's set-up carries.

#include "services/CMVeskServices.h"

#include "families/ISensor_Interface.h"
#include "foundation/Paths.h"
#include "foundation/ResultCodes.h"
#include "services/ServiceResultCodes.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/UnitsAndTimes.h"

#include <algorithm>

namespace {

// New logs are numbered from 1 up to and including this value.
constexpr uint16_t kLastLogNumber = 999;
// This and kLevelReferenceModeSet are both 3 but belong to different fields: this one is compared
// with measurementMode, the other with levelReferenceMode. They must not be merged or swapped.
constexpr uint16_t kLevelModeNoReference = 3;
constexpr uint16_t kLevelReferenceModeSet = 3;
constexpr uint16_t kWaterTypeDynamic = 6;
// Reading kinds of a level sensor's parameters.
constexpr uint32_t kTemperatureReading = 1;
constexpr uint32_t kPressureReading = 2;
constexpr uint32_t kLevelReading = 3;

} // namespace

// The list is emptied before Checked is entered, so a call that never reaches the device leaves no
// entries from an earlier read.
uint32_t CMVeskServices::ReadLogDirectory(CDynArray<TWDirectoryRecord_s>& records, bool useCache)
{
    records.RemoveAll();
    return Checked([&] { return m_device->ReadLogDirectory(records, useCache); });
}

uint32_t CMVeskServices::ReadLogDirectoryRecord(uint16_t fileNumber, TWDirectoryRecord_s& record,
                                                bool useCache)
{
    return Checked([&] {
        // An instrument with room for no logs is answered here, without asking the device.
        if (m_maxLogs == 0) {
            return kServiceLogTypeNotSupported;
        }
        return m_device->ReadLogDirectoryRecord(fileNumber, record, useCache);
    });
}

// Finds the lowest free file number from the cached directory. The lock is held from the read to
// the end of the search. newLogNumber is written only on success, so the caller must check the
// result before using it.
uint32_t CMVeskServices::CheckNewLogAllowed(uint16_t& newLogNumber)
{
    std::lock_guard lock(m_lock);
    CDynArray<TWDirectoryRecord_s> records;
    uint32_t result = ReadLogDirectory(records, true);
    if (result != 0) {
        return result;
    }
    // With files 1, 2 and 4 in the directory the answer is 3: gaps are filled before higher
    // numbers are used. The order of the records does not matter, since each candidate is compared
    // with the whole list.
    for (uint16_t candidate = 1; candidate <= kLastLogNumber; ++candidate) {
        bool taken = std::any_of(records.begin(), records.end(),
                                 [&](const TWDirectoryRecord_s& r) { return r.fileNumber == candidate; });
        if (!taken) {
            newLogNumber = candidate;
            return 0;
        }
    }
    // Every number in use: a new log cannot be made, and no stale number is handed out.
    return kServiceMaxLog;
}

uint32_t CMVeskServices::GetActiveLogFileNumber(uint16_t& fileNumber)
{
    return Checked([&] { return m_device->GetActiveLogFileNumber(fileNumber, true); });
}

uint32_t CMVeskServices::GetActiveLogStatus(uint16_t& status)
{
    return Checked([&] {
        uint32_t value = 0;
        uint32_t result = m_device->GetActiveLogStatus(value, true);
        if (result == 0) {
            // The device gives 32 bits and the caller gets the low 16. On failure status keeps its
            // old value.
            status = static_cast<uint16_t>(value);
        }
        return result;
    });
}

uint32_t CMVeskServices::CancelTransfer()
{
    // This does not go through Checked. The local shared pointer keeps the device object alive
    // until the cancel call returns, even if the service drops its own pointer meanwhile.
    std::shared_ptr<TWSystem::CDeviceComm> device = GetDevice();
    if (!device) {
        return kServiceDeviceNotConnected;
    }
    return device->CancelFileTransfer();
}

// Writes the level set-up in a fixed order: specific gravity, measurement mode, reminder,
// reference. The first failure ends it and nothing is rolled back, so m_setupWrites notes each
// step that went through, and LastSetupWrites tells the caller how far it came.
uint32_t CMVeskServices::SaveLevelConfiguration(CLevelConfigurationData_s level)
{
    return Checked([&] {
        SetupWrites_s& written = m_setupWrites;
        // Cleared before the first write, so that a failure at once does not show the steps of an
        // earlier call as done.
        written = SetupWrites_s{};
        uint32_t result = level.waterType == kWaterTypeDynamic
                              ? SetDynamicSpecificGravityFactor(level.dynamicSpecificGravityFactor)
                              : SetSpecificGravity(level.specificGravity);
        if (result != 0) {
            return result;
        }
        written.gravity = true;
        result = SetLevelMeasurementMode(level.measurementMode);
        // A mode call can fail although the mode reached the sensor, so after a failure the sensor
        // is asked. After a success the question is skipped.
        written.mode = result == 0 || LevelModeWritten();
        if (result != 0) {
            return result;
        }
        // This mode has no reference, so neither the reminder nor a reference value is written,
        // and their marks stay cleared.
        if (level.measurementMode == kLevelModeNoReference) {
            return result;
        }
        result = level.remindMeLater != 0 ? SetLevelReferenceReminder() : ClearLevelReferenceReminder();
        if (result != 0) {
            return result;
        }
        written.reminder = true;
        written.reminderOn = level.remindMeLater != 0;
        // Only this choice sends a reference value. With any other, the instrument keeps the
        // reference it has and written.reference stays cleared.
        if (level.levelReferenceMode == kLevelReferenceModeSet) {
            result = SetLevelReference(level.levelReferenceValue);
            written.reference = result == 0;
        }
        return result;
    });
}

// Returns a copy made under the lock, so a later set-up does not change what the caller holds.
SetupWrites_s CMVeskServices::LastSetupWrites() const
{
    std::lock_guard lock(m_lock);
    return m_setupWrites;
}

// Reads the set-up back in the order in which SaveLevelConfiguration writes it. The water type is
// taken from the written record, because it decides which gravity value to read.
uint32_t CMVeskServices::ReadHeldLevelConfiguration(const CLevelConfigurationData_s& written,
                                                   CLevelConfigurationData_s& held)
{
    return Checked([&] {
        // Only what is read goes into the record: no entry of the user's stands in for a value, and the
        // mode the instrument holds decides whether it has a reference to read.
        held = CLevelConfigurationData_s{};
        held.waterType = written.waterType;
        uint32_t result = written.waterType == kWaterTypeDynamic
                              ? GetDynamicSpecificGravityFactor(held.dynamicSpecificGravityFactor)
                              : GetSpecificGravity(held.specificGravity);
        // The order inside the condition matters: the mode must have been read before
        // LevelModeHasReference looks at it. A mode without a reference returns 0 here, with the
        // reminder and reference left at their defaults.
        if (result != 0 || (result = GetLevelMeasurementMode(held.measurementMode)) != 0 ||
            !LevelModeHasReference(held.measurementMode)) {
            return result;
        }
        bool reminder = false;
        if ((result = ReadLevelReferenceReminderFromInstrument(reminder)) != 0) {
            return result;
        }
        held.remindMeLater = reminder ? 1 : 0;
        return GetLevelReference(held.levelReferenceValue);
    });
}

// Fills in the instrument's identity for each log, and the level readings only when the log has a
// level parameter and a mode with a reference. The identity is stored before the level reads, so
// it remains in the record if one of those fails.
uint32_t CMVeskServices::FillLogHeaderInfo(CLogConfigurationData_s& record)
{
    return Checked([&] {
        TWSlaveIdRecord_s slaveId;
        uint32_t result = ReadSlaveId(slaveId);
        if (result != 0) {
            return result;
        }
        CWideString name;
        result = GetDeviceName(name);
        if (result != 0) {
            return result;
        }
        record.deviceName = name;
        record.deviceSerialNumber = CWideString(u"%u", slaveId.serialNumber);
        record.deviceTypeId = slaveId.deviceTypeId;
        record.firmwareRevision = slaveId.firmwareVersion;
        record.creatorUserName = GetUserNameString();
        // The zero date marked as valid, not the current time.
        record.creationTime = COleDateTime(0.0, COleDateTime::kValid);

        CLevelConfigurationData_s& level = record.levelSetup;
        if (!record.HasLevelParameter() || !LevelModeHasReference(level.measurementMode)) {
            // The suffix is needed: the lambda's return type is deduced, so each return must have
            // the same type, and a plain 0 would be an int beside the uint32_t results.
            return 0u;
        }
        // The readings of the level parameter's own sensor: on the multiparameter sonde it is not the
        // sensor on port 1.
        const uint16_t port = record.GetLevelParameterConnection();
        float levelValue = 0.0f;
        uint16_t levelUnit = 0;
        // Only the unit of this reading goes into the record, and its result is not tested. The
        // four reads that follow do stop the method when they fail.
        ReadPortParameterOfKind(port, kLevelReading, levelValue, levelUnit);
        float reference = 0.0f, offset = 0.0f, pressure = 0.0f, temperature = 0.0f;
        uint16_t pressureUnit = 0, temperatureUnit = 0;
        if ((result = GetLevelReference(reference)) != 0 || (result = GetPressureOffset(offset)) != 0 ||
            (result = ReadPortParameterOfKind(port, kPressureReading, pressure, pressureUnit)) != 0) {
            return result;
        }
        result = ReadPortParameterOfKind(port, kTemperatureReading, temperature, temperatureUnit);
        if (result != 0) {
            return result;
        }
        // The level fields are stored only after the required reads have succeeded, so the record
        // never mixes new readings with older ones.
        level.reservedValue = reference;
        level.depthOfProbe = ComputeWaterHeightFromPressure(pressure, pressureUnit, level.specificGravity,
                                                            record.GetLevelParameterUnit());
        level.reservedWord = levelUnit;
        level.referencePressureOffset = offset;
        level.referencePressure = pressure;
        level.referencePressureUnitId = pressureUnit;
        level.referenceTemperature = temperature;
        level.referenceTemperatureUnitId = temperatureUnit;
        return 0u;
    });
}
