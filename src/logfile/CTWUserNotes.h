#pragma once
// The eighteen user-note kinds, one class per user-note subtype. Each follows one protocol: Create
// fills the note from typed values, stamps it with the current UTC time and encodes its payload
// (most kinds end it with the name of the user running the program); FromRecord checks type,
// subtype and payload length and decodes the fields in payload order (the first read failure is
// returned, the fields read so far kept); Clear resets the fields; GetText renders them.
//
// Payloads, in order (u16/u32 big-endian, f32/f64 high word first, SYSTEMTIME eight u16, name = u16
// count + UTF-16 units):
//   0 text: the UTF-16 units, no count           1 download: u16 battery %, u16 memory %, start, stop, name
//   2 TDS factor: u32 serial, f32 factor, name   3 conductivity: u32 serial, f32 constant, offset,
//   4 curve: u32 serial, f32 ref temp, f32 coef,     ref temp, temp coef, name
//     8 x f32 coefficients, name                 5 memory/battery: u16 memory %, u16 battery %, name
//   9 cache time-out: u32 serial, u16 time-out, name (version 1)
//  10, 11 gravity factor, gravity: u32 serial, f32 value, name
//  12 zero pressure: u32 serial, f32 offset, u16 pressure unit, name
//  14 restore: u32 serial, name, u16 restore kind (version 1)
//  15, 19 level / head reference: u32 serial, f32 reference, f32 depth, u16 depth unit, f32 head
//     pressure, f32 offset, u16 pressure unit, f32 temperature, u16 temperature unit, name
//  16 factory cal expired: u32 serial, expiry (no name)      17 power: u16 external mV, u16 internal mV, name
//  18 time sync: time set, name                               20 all notes: nothing
//  21 post correction: u16 reserved, u32 use data point, f64 data-point seconds, u16 level mode,
//     u32 dynamic density, f32 gravity, u32 start of test, f32 head, u16 pressure unit, f32 level
//     reference, u16 level unit, name

#include "logfile/CTWStdNote.h"

#include "foundation/CDeviceTime.h"
#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <cstdint>

namespace TWSystem {

enum UserNoteSubtype : uint32_t
{
    kUserNoteText = 0,
    kUserNoteDownload = 1,
    kUserNoteTdsFactor = 2,
    kUserNoteConductivity = 3,
    kUserNoteSpecCondCurve = 4,
    kUserNoteMemoryBattery = 5,
    kUserNoteMeasCacheTimeout = 9,
    kUserNoteSpecificGravFactor = 10,
    kUserNoteSpecificGravity = 11,
    kUserNoteZeroPressure = 12,
    kUserNoteRestoreFactoryCal = 14,
    kUserNoteLevelReference = 15,
    kUserNoteFactoryCalExpired = 16,
    kUserNotePowerStatus = 17,
    kUserNoteManualTimeSync = 18,
    kUserNoteHeadReference = 19,
    kUserNoteAllLogNotes = 20,
    kUserNotePostLevelCorrection = 21,
};

// 1970-01-01 00:00:00.000, a Thursday: the "no time" of the SYSTEMTIME fields.
inline constexpr SYSTEMTIME kNoteEpochTime = {1970, 1, 4, 1, 0, 0, 0, 0};

// Where created notes take the user's name from: the login name ("Unknown" when it cannot be had)
// unless another source is set. A null source restores the login name. Set it before notes are made.
using UserNoteNameSource = CWideString (*)();
void SetUserNoteNameSource(UserNoteNameSource source);

// Longest free text of one note, in UTF-16 units (242 payload bytes).
inline constexpr uint32_t kMaxUserNoteTextUnits = 121;

// A kind whose decoded fields are one record: Clear empties the note and resets the record.
template <typename FieldRecord> class CTWFieldNote : public CTWStdNote
{
public:
    using Fields = FieldRecord;

    void Clear() override
    {
        CTWStdNote::Clear();
        m_fields = Fields();
    }
    const Fields& GetFields() const { return m_fields; }

protected:
    Fields m_fields;
};

class CTWUserNote_Text : public CTWStdNote
{
public:
    // kNullArgument for a null or empty text; a text above 121 units keeps its first 121.
    uint32_t Create(const CWideString& text);
    uint32_t FromRecord(const CTWLogNotesRecord& record) override;
    void Clear() override;
    CWideString GetText() const override;

    const CWideString& GetNoteText() const { return m_text; }

private:
    CWideString m_text;
};

struct DownloadNoteFields
{
    uint16_t usedBattery = 0;
    uint16_t usedMemory = 0;
    SYSTEMTIME start = kNoteEpochTime;
    SYSTEMTIME stop = kNoteEpochTime;
    CWideString userName;
};

class CTWUserNote_Download : public CTWFieldNote<DownloadNoteFields>
{
public:
    uint32_t Create(uint16_t usedBattery, uint16_t usedMemory, const SYSTEMTIME& start,
                    const SYSTEMTIME& stop);
    uint32_t FromRecord(const CTWLogNotesRecord& record) override;
    CWideString GetText() const override;
};

struct SerialValueNoteFields
{
    uint32_t serialNumber = 0;
    float value = 0.0f;
    CWideString userName;
};

// The shared form of the notes that carry a sensor serial number, one value and the user name.
class CTWSerialValueNote : public CTWFieldNote<SerialValueNoteFields>
{
public:
    uint32_t Create(uint32_t serialNumber, float value);
    uint32_t FromRecord(const CTWLogNotesRecord& record) override;
    CWideString GetText() const override;

protected:
    CTWSerialValueNote(uint32_t subtype, uint16_t version, uint32_t valueTextId,
                       const char16_t* nameLineFormat)
        : m_subtype(subtype), m_version(version), m_valueTextId(valueTextId), m_nameLineFormat(nameLineFormat)
    {
    }
    // The payload length check of the kind; kFailure when the payload cannot be this kind's.
    virtual uint32_t CheckPayload(const CTWLogNotesRecord& record, bool& hasUserName) const;

private:
    uint32_t m_subtype;
    uint16_t m_version;
    uint32_t m_valueTextId;
    const char16_t* m_nameLineFormat;
};

// Version 0 payloads are the serial number and the factor alone (8 bytes) or, as older programs wrote
// them, followed by the user name; version 1 and above always carry the name. Created notes are version 1.
class CTWUserNote_Calibrate_TDSFactor : public CTWSerialValueNote
{
public:
    CTWUserNote_Calibrate_TDSFactor();

protected:
    uint32_t CheckPayload(const CTWLogNotesRecord& record, bool& hasUserName) const override;
};

class CTWUserNote_NewSpecificGravFactor : public CTWSerialValueNote
{
public:
    CTWUserNote_NewSpecificGravFactor();
};

class CTWUserNote_NewSpecificGravity : public CTWSerialValueNote
{
public:
    CTWUserNote_NewSpecificGravity();
};

struct ConductivityNoteFields
{
    uint32_t serialNumber = 0;
    float cellConstant = 0.0f;
    float cellOffset = 0.0f;
    float referenceTemperature = 0.0f;
    float temperatureCoefficient = 0.0f;
    CWideString userName;
};

class CTWUserNote_Calibrate_Conductivity : public CTWFieldNote<ConductivityNoteFields>
{
public:
    uint32_t Create(uint32_t serialNumber, float cellConstant, float cellOffset, float referenceTemperature,
                    float temperatureCoefficient);
    uint32_t FromRecord(const CTWLogNotesRecord& record) override;
    CWideString GetText() const override;
};

struct SpecCondCurveNoteFields
{
    SpecCondCurveNoteFields();
    uint32_t serialNumber = 0;
    float referenceTemperature = 0.0f;
    float temperatureCoefficient = 0.0f;
    CDynArray<float> coefficients; // eight after construction, none after Clear
    CWideString userName;
};

class CTWUserNote_SpecCondCurve : public CTWFieldNote<SpecCondCurveNoteFields>
{
public:
    // The eight curve coefficients 0.0.
    uint32_t Create(uint32_t serialNumber, float referenceTemperature, float temperatureCoefficient);
    // The coefficients padded with 0.0 to eight or cut to their first eight.
    uint32_t CreateEx(uint32_t serialNumber, float referenceTemperature, float temperatureCoefficient,
                      const CDynArray<float>& coefficients);
    uint32_t FromRecord(const CTWLogNotesRecord& record) override;
    void Clear() override;
    CWideString GetText() const override;
};

struct MemoryBatteryNoteFields
{
    uint16_t usedMemory = 0;
    uint16_t usedBattery = 0;
    CWideString userName;
};

class CTWUserNote_MemoryBatteryStatus : public CTWFieldNote<MemoryBatteryNoteFields>
{
public:
    uint32_t Create(uint16_t usedMemory, uint16_t usedBattery);
    uint32_t FromRecord(const CTWLogNotesRecord& record) override;
    CWideString GetText() const override;
};

struct CacheTimeoutNoteFields
{
    uint32_t serialNumber = 0;
    uint16_t cacheTimeout = 0;
    CWideString userName;
};

class CTWUserNote_SensorMeasCacheTO : public CTWFieldNote<CacheTimeoutNoteFields>
{
public:
    uint32_t Create(uint32_t serialNumber, uint16_t cacheTimeout);
    uint32_t FromRecord(const CTWLogNotesRecord& record) override;
    CWideString GetText() const override;
};

struct ZeroPressureNoteFields
{
    uint32_t serialNumber = 0;
    float pressureOffset = 0.0f;
    uint16_t pressureUnitId = 0;
    CWideString userName;
};

class CTWUserNote_Calibration_ZeroPressureSensor : public CTWFieldNote<ZeroPressureNoteFields>
{
public:
    uint32_t Create(uint32_t serialNumber, float pressureOffset, uint16_t pressureUnitId);
    uint32_t FromRecord(const CTWLogNotesRecord& record) override;
    CWideString GetText() const override;
};

// Restore kinds: 0 pressure offset, 1 level reference, 2 conductivity, 3 head reference; 4 none.
inline constexpr uint32_t kRestoreKindNone = 4;

struct RestoreFactoryCalNoteFields
{
    uint32_t serialNumber = 0;
    CWideString userName;
    uint32_t restoreKind = kRestoreKindNone;
};

class CTWUserNote_RestoreFactoryCal_Sensor : public CTWFieldNote<RestoreFactoryCalNoteFields>
{
public:
    static constexpr uint32_t kRestoreNone = kRestoreKindNone;

    // kInvalidArgument for a restore kind of 4 or more, which no reader would take back.
    uint32_t Create(uint32_t serialNumber, uint32_t restoreKind);
    uint32_t FromRecord(const CTWLogNotesRecord& record) override;
    CWideString GetText() const override;
};

struct ReferenceNoteFields
{
    uint32_t serialNumber = 0;
    float newReference = 0.0f;
    float depth = 0.0f;
    uint16_t depthUnitId = 0;
    float referenceHeadPressure = 0.0f;
    float pressureOffset = 0.0f;
    uint16_t pressureUnitId = 0;
    float temperature = 0.0f;
    uint16_t temperatureUnitId = 0;
    CWideString userName;
};

// The shared form of the level and the head reference notes.
class CTWReferenceNote : public CTWFieldNote<ReferenceNoteFields>
{
public:
    uint32_t Create(uint32_t serialNumber, float newReference, float depth, float referenceHeadPressure,
                    float pressureOffset, float temperature, uint16_t depthUnitId, uint16_t pressureUnitId,
                    uint16_t temperatureUnitId);
    uint32_t FromRecord(const CTWLogNotesRecord& record) override;

protected:
    explicit CTWReferenceNote(uint32_t subtype) : m_subtype(subtype) {}

private:
    uint32_t m_subtype;
};

class CTWUserNote_Calibrate_SetNewLevelRef : public CTWReferenceNote
{
public:
    CTWUserNote_Calibrate_SetNewLevelRef() : CTWReferenceNote(kUserNoteLevelReference) {}
    CWideString GetText() const override;
};

class CTWUserNote_Calibrate_SetNewHeadRef : public CTWReferenceNote
{
public:
    CTWUserNote_Calibrate_SetNewHeadRef() : CTWReferenceNote(kUserNoteHeadReference) {}
    CWideString GetText() const override;
};

struct FactoryCalExpiredNoteFields
{
    uint32_t serialNumber = 0;
    SYSTEMTIME expiryDate = kNoteEpochTime;
};

class CTWUserNote_SensorFactoryCalExpired : public CTWFieldNote<FactoryCalExpiredNoteFields>
{
public:
    uint32_t Create(uint32_t serialNumber, const SYSTEMTIME& expiryDate);
    uint32_t FromRecord(const CTWLogNotesRecord& record) override;
    CWideString GetText() const override;
};

struct PowerStatusNoteFields
{
    uint16_t externalVoltage = 0; // mV
    uint16_t internalVoltage = 0; // mV
    CWideString userName;
};

class CTWUserNote_PowerStatus : public CTWFieldNote<PowerStatusNoteFields>
{
public:
    uint32_t Create(uint16_t externalVoltage, uint16_t internalVoltage);
    uint32_t FromRecord(const CTWLogNotesRecord& record) override;
    CWideString GetText() const override;
};

struct TimeSyncNoteFields
{
    SYSTEMTIME timeSet{}; // all zero until set
    CWideString userName;
};

class CTWUserNote_ManualTimeSync : public CTWFieldNote<TimeSyncNoteFields>
{
public:
    uint32_t Create(const SYSTEMTIME& timeSet);
    uint32_t CreateEx(const CDeviceTime& timeSet);
    uint32_t FromRecord(const CTWLogNotesRecord& record) override;
    CWideString GetText() const override;
};

class CTWUserNote_AllLogNotes : public CTWStdNote
{
public:
    uint32_t Create();
    uint32_t FromRecord(const CTWLogNotesRecord& record) override;
    CWideString GetText() const override;
};

struct PostLevelCorrectionNoteFields
{
    uint16_t reserved = 0;
    uint32_t useDataPoint = 0;
    CDeviceTime dataPointTime;
    uint16_t levelMeasurementMode = 0;
    uint32_t dynamicDensity = 0;
    float specificGravity = 0.0f;
    uint32_t startOfTest = 0;
    float referencePressureHead = 0.0f;
    uint16_t pressureUnitId = 0;
    float levelReference = 0.0f;
    uint16_t levelUnitId = 0;
    CWideString userName;
};

class CTWUserNote_PostLevelCorrection : public CTWFieldNote<PostLevelCorrectionNoteFields>
{
public:
    // Longest user name this kind keeps.
    static constexpr uint32_t kMaxUserNameUnits = 50;

    uint32_t Create(uint32_t useDataPoint, const CDeviceTime& dataPointTime, uint16_t levelMeasurementMode,
                    uint32_t dynamicDensity, float specificGravity, uint32_t startOfTest,
                    float referencePressureHead, uint16_t pressureUnitId, float levelReference,
                    uint16_t levelUnitId);
    uint32_t FromRecord(const CTWLogNotesRecord& record) override;
    CWideString GetText() const override;
};

} // namespace TWSystem
