/*
 * Builds, reads back and renders the user notes of a log. Create fills the note's fields and, for
 * kinds with a payload, writes the same values through a NotePayloadWriter between BeginUserNote
 * and FinishUserNote. FromRecord goes the other way: AcceptUserRecord or AcceptUserPayload vets
 * the record first, then a NotePayloadReader takes the fields out of m_record. GetText formats the
 * stored fields alone, so it gives the same text after either path. Payload fields carry no tags,
 * so the write order in Create and the read order in FromRecord must stay in step, or stored notes
 * are misread.
 */
#include "logfile/CTWUserNotes.h"

#include "logfile/LogTextIds.h"
#include "logfile/NotePayload.h"

#include "device/Catalogue.h"
#include "foundation/ResultCodes.h"
#include "foundation/TextTables.h"

#include <algorithm>

namespace TWSystem {

namespace {

// System texts of the note texts.
constexpr uint32_t kTextUserName = 10009;
constexpr uint32_t kTextStartTime = 10152;
constexpr uint32_t kTextStopTime = 10153;
constexpr uint32_t kTextDynamicGravityFactor = 10169;
constexpr uint32_t kTextSetNewReference = 10178;
constexpr uint32_t kTextLevelRefHeadPressure = 10186;
constexpr uint32_t kTextUserAdjustedTime = 10188;
constexpr uint32_t kTextDepth = 10301;
constexpr uint32_t kTextExternalVoltage = 10538;
constexpr uint32_t kTextInternalVoltage = 10539;
constexpr uint32_t kTextCellOffset = 10542;
constexpr uint32_t kTextCellConstant = 10543;
constexpr uint32_t kTextCacheTimeout = 10547;
constexpr uint32_t kTextLogDownload = 10572;
constexpr uint32_t kTextFactoryCalExpired = 10579;
constexpr uint32_t kTextSensorSerial = 10603;
constexpr uint32_t kTextRestorePressure = 10604;
constexpr uint32_t kTextRestoreLevel = 10605;
constexpr uint32_t kTextRestoreConductivity = 10606;
constexpr uint32_t kTextZeroPressure = 10607;
constexpr uint32_t kTextLevelCalibration = 10608;
constexpr uint32_t kTextConductivityCalibration = 10609;
constexpr uint32_t kTextHeadCalibration = 10611;
constexpr uint32_t kTextHeadReference = 10612;
constexpr uint32_t kTextHeadReferencePressure = 10613;
constexpr uint32_t kTextRestoreHead = 10614;

// The user-name lines of the kinds.
constexpr char16_t kNameLine[] = u"   %s: %s";
constexpr char16_t kShortNameLine[] = u" %s: %s";
// No leading spaces, for a text that already ends in a line break, as the level reference text
// does. The name then starts a line of its own.
constexpr char16_t kBareNameLine[] = u"%s: %s";

// Looks the label up at each call, so a note holds only values and ids, and the wording is settled
// when GetText runs.
CWideString NoteText(uint32_t id)
{
    return GetTableText(id);
}

// The format must take exactly two strings, the label first and the name second. An empty name
// adds nothing, so notes stored without a user show no dangling label.
void AppendNameLine(CWideString& text, const char16_t* format, const CWideString& name)
{
    if (!name.IsEmpty()) {
        text += CWideString(format, NoteText(kTextUserName), name);
    }
}

// SYSTEMTIME puts the day of the week before the day of the month, so this reads year 2020, month
// 1, Wednesday (3), day 1, hour 0: midnight on 1 January 2020, not 3 January at one o'clock.
constexpr SYSTEMTIME kOldNoStopTime = {2020, 1, 3, 1, 0, 0, 0, 0};

} // namespace

// --- 0 free text ---------------------------------------------------------------------------------

uint32_t CTWUserNote_Text::Create(const CWideString& text)
{
    // The check stands before BeginUserNote, so a refused call leaves the note as it was. It also
    // fits FromRecord, which rejects a payload with no text in it.
    if (text.IsEmpty()) {
        return kNullArgument;
    }
    BeginUserNote(kUserNoteText, 0);
    const std::u16string_view units = text.View();
    // Longer text is cut without an error. The limit counts UTF-16 units, not visible characters,
    // so a character outside the basic plane uses two of them. m_text keeps the cut text, so
    // GetText shows exactly what the payload holds.
    m_text = CWideString(units.substr(0, std::min<size_t>(units.size(), kMaxUserNoteTextUnits)));
    NotePayloadWriter out;
    out.Text(m_text, static_cast<uint32_t>(m_text.View().size()));
    return FinishUserNote(out);
}

uint32_t CTWUserNote_Text::FromRecord(const CTWLogNotesRecord& record)
{
    if (const uint32_t result = AcceptUserRecord(record, kUserNoteText); result != kResultOk) {
        return result;
    }
    const CByteBuffer& payload = m_record.GetPayload();
    // The payload is nothing but UTF-16 units of two bytes each, so it must hold at least one unit
    // and no half unit. A length of 10 gives 5 units, while 0 and 7 are refused.
    if (payload.GetLength() < 2 || payload.GetLength() % 2 != 0) {
        return kFailure;
    }
    NotePayloadReader in(payload);
    in.Text(payload.GetLength() / 2, m_text);
    return in.Result();
}

// The base class knows nothing of m_text, so it has to be reset here as well. Otherwise the old
// text would survive into the next use of the object.
void CTWUserNote_Text::Clear()
{
    CTWStdNote::Clear();
    m_text = CWideString();
}

CWideString CTWUserNote_Text::GetText() const
{
    // The user's text goes in as an argument and not as part of the format, so a percent sign
    // typed by the user is printed as it stands.
    return CWideString(u"%s: \"%s\"", NoteText(kTextUserNote), m_text);
}

// --- 1 log download ------------------------------------------------------------------------------

uint32_t CTWUserNote_Download::Create(uint16_t usedBattery, uint16_t usedMemory, const SYSTEMTIME& start,
                                      const SYSTEMTIME& stop)
{
    BeginUserNote(kUserNoteDownload, 0);
    m_fields.usedBattery = usedBattery;
    m_fields.usedMemory = usedMemory;
    m_fields.start = start;
    m_fields.stop = stop;
    // The name is taken once and kept, so the field shown by GetText and the bytes in the payload
    // cannot differ.
    m_fields.userName = CurrentNoteUserName();
    NotePayloadWriter out;
    // Battery comes before memory here, the reverse of the memory and battery note, so the two
    // layouts cannot share a reader.
    out.U16(usedBattery);
    out.U16(usedMemory);
    out.Time(start);
    out.Time(stop);
    out.UserName(m_fields.userName);
    return FinishUserNote(out);
}

uint32_t CTWUserNote_Download::FromRecord(const CTWLogNotesRecord& record)
{
    // The fixed fields take 2 + 2 + 16 + 16 = 36 bytes, since a SYSTEMTIME is eight 16-bit values.
    // The other two bytes of the 38 belong to the user name that follows.
    if (const uint32_t result = AcceptUserPayload(record, kUserNoteDownload, 38); result != kResultOk) {
        return result;
    }
    NotePayloadReader in(m_record.GetPayload());
    // The chain stops at the first read that fails, so later fields are not filled from the wrong
    // offset. The value of the expression is dropped on purpose, because in.Result() reports the
    // outcome. The other FromRecord methods use the same pattern.
    in.U16(m_fields.usedBattery) && in.U16(m_fields.usedMemory) && in.Time(m_fields.start) &&
        in.Time(m_fields.stop) && in.UserName(m_fields.userName);
    return in.Result();
}

CWideString CTWUserNote_Download::GetText() const
{
    // Each doubled percent sign prints one, so 40 and 12 give "40%" and "12%". The finished string
    // is then passed on as an argument, which keeps its percent signs from being read as format
    // codes.
    const CWideString usage(u"%s: %d%% %s: %d%%", NoteText(kTextUsedBattery), m_fields.usedBattery,
                            NoteText(kTextUsedMemory), m_fields.usedMemory);
    CWideString text(u"%s - %s", NoteText(kTextLogDownload), usage);
    AppendNameLine(text, kNameLine, m_fields.userName);

    // A stop at the old 2020 "end of log" or at the last device time means "no stop".
    const bool hasStart = m_fields.start != kNoteEpochTime;
    // Three values count as no stop: the note epoch, the old 2020 mark and the last device second.
    // The last one is compared in seconds after conversion to device time, not as a SYSTEMTIME, so
    // parts finer than that count have no say.
    const bool hasStop = m_fields.stop != kNoteEpochTime && m_fields.stop != kOldNoStopTime &&
                         CDeviceTime(m_fields.stop).GetSeconds() != CDeviceTime::kLastSeconds;
    // The interval label appears as soon as one end is known, and each end is then added by
    // itself. A log still running therefore shows its start time and no stop time.
    if (hasStart || hasStop) {
        text += CWideString(u" %s - ", NoteText(kTextInterval));
        if (hasStart) {
            text += CWideString(u" %s: %s", NoteText(kTextStartTime), FormatNoteDateTime(m_fields.start));
        }
        if (hasStop) {
            text += CWideString(u" %s: %s", NoteText(kTextStopTime), FormatNoteDateTime(m_fields.stop));
        }
    }
    return text;
}

// --- 2, 10, 11 serial number and one value -------------------------------------------------------

uint32_t CTWSerialValueNote::Create(uint32_t serialNumber, float value)
{
    // Subtype and version come from the derived class, so this one method writes the TDS factor,
    // the gravity factor and the specific gravity notes. They share the layout of serial number,
    // value and user name.
    BeginUserNote(m_subtype, m_version);
    m_fields.serialNumber = serialNumber;
    m_fields.value = value;
    m_fields.userName = CurrentNoteUserName();
    NotePayloadWriter out;
    out.U32(serialNumber);
    out.F32(value);
    out.UserName(m_fields.userName);
    return FinishUserNote(out);
}

// The common rule for notes that carry a user name: 4 bytes of serial number, 4 of value and at
// least 2 for the name make 10. A kind with an older, shorter layout replaces this check and can
// report through hasUserName that no name follows.
uint32_t CTWSerialValueNote::CheckPayload(const CTWLogNotesRecord& record, bool& hasUserName) const
{
    hasUserName = true;
    return record.GetPayload().GetLength() >= 10 ? kResultOk : kFailure;
}

uint32_t CTWSerialValueNote::FromRecord(const CTWLogNotesRecord& record)
{
    if (const uint32_t result = AcceptUserRecord(record, m_subtype); result != kResultOk) {
        return result;
    }
    bool hasUserName = false;
    // The length is checked after the record has been accepted but before a reader is made,
    // because the answer also decides whether a name may be read at all.
    if (const uint32_t result = CheckPayload(m_record, hasUserName); result != kResultOk) {
        return result;
    }
    NotePayloadReader in(m_record.GetPayload());
    // When hasUserName is false the name read is skipped and counts as a success. Trying it would
    // run past the end of an 8-byte payload and turn a valid old note into an error.
    in.U32(m_fields.serialNumber) && in.F32(m_fields.value) &&
        (!hasUserName || in.UserName(m_fields.userName));
    return in.Result();
}

CWideString CTWSerialValueNote::GetText() const
{
    // The label of the value is the one thing here that tells the kinds apart, since the serial
    // number label and the number formats are shared. The %g format drops trailing zeros, so 0.650
    // is shown as 0.65.
    CWideString text(u"%s: %u  %s: %g", NoteText(kTextSensorSerial), m_fields.serialNumber, NoteText(m_valueTextId),
                     m_fields.value);
    AppendNameLine(text, m_nameLineFormat, m_fields.userName);
    return text;
}

// New notes are written as version 1. Version 0 stays readable through the CheckPayload of this
// class.
CTWUserNote_Calibrate_TDSFactor::CTWUserNote_Calibrate_TDSFactor()
    : CTWSerialValueNote(kUserNoteTdsFactor, 1, kTextTdsFactor, kShortNameLine)
{
}

// Version 0 notes exist in two shapes. Exactly 8 bytes means serial number and value without a
// name; 10 bytes or more means a name follows, whatever the version. So 9 bytes fail in any
// version, and 8 bytes fail unless the version is 0.
uint32_t CTWUserNote_Calibrate_TDSFactor::CheckPayload(const CTWLogNotesRecord& record,
                                                       bool& hasUserName) const
{
    const uint32_t length = record.GetPayload().GetLength();
    if (record.GetVersion() == 0 && length == 8) {
        hasUserName = false;
        return kResultOk;
    }
    hasUserName = true;
    return length >= 10 ? kResultOk : kFailure;
}

// Differs from the specific gravity note only in subtype and label. Both keep the base payload
// check, so a user name is required in the payload even at version 0.
CTWUserNote_NewSpecificGravFactor::CTWUserNote_NewSpecificGravFactor()
    : CTWSerialValueNote(kUserNoteSpecificGravFactor, 0, kTextDynamicGravityFactor, kNameLine)
{
}

CTWUserNote_NewSpecificGravity::CTWUserNote_NewSpecificGravity()
    : CTWSerialValueNote(kUserNoteSpecificGravity, 0, kTextSpecificGravity, kNameLine)
{
}

// --- 3 conductivity calibration ------------------------------------------------------------------

uint32_t CTWUserNote_Calibrate_Conductivity::Create(uint32_t serialNumber, float cellConstant,
                                                    float cellOffset, float referenceTemperature,
                                                    float temperatureCoefficient)
{
    BeginUserNote(kUserNoteConductivity, 0);
    // The values are assigned by position, so this list must follow the order of the members in
    // the fields struct. Four neighbours are floats, and swapping two of them would still compile.
    m_fields = {serialNumber,         cellConstant,           cellOffset,
                referenceTemperature, temperatureCoefficient, CurrentNoteUserName()};
    NotePayloadWriter out;
    out.U32(serialNumber);
    out.F32(cellConstant);
    out.F32(cellOffset);
    out.F32(referenceTemperature);
    out.F32(temperatureCoefficient);
    out.UserName(m_fields.userName);
    return FinishUserNote(out);
}

uint32_t CTWUserNote_Calibrate_Conductivity::FromRecord(const CTWLogNotesRecord& record)
{
    // One serial number and four floats take 20 bytes, and the user name needs at least 2 more.
    if (const uint32_t result = AcceptUserPayload(record, kUserNoteConductivity, 22); result != kResultOk) {
        return result;
    }
    NotePayloadReader in(m_record.GetPayload());
    in.U32(m_fields.serialNumber) && in.F32(m_fields.cellConstant) && in.F32(m_fields.cellOffset) &&
        in.F32(m_fields.referenceTemperature) && in.F32(m_fields.temperatureCoefficient) &&
        in.UserName(m_fields.userName);
    return in.Result();
}

CWideString CTWUserNote_Calibrate_Conductivity::GetText() const
{
    CWideString text(u"%s: %u  %s\n%s: %g  %s: %g\n%s: %g  %s: %g", NoteText(kTextSensorSerial),
                     m_fields.serialNumber, NoteText(kTextConductivityCalibration), NoteText(kTextCellConstant),
                     m_fields.cellConstant, NoteText(kTextCellOffset), m_fields.cellOffset,
                     NoteText(kTextReferenceTemperature), m_fields.referenceTemperature,
                     NoteText(kTextTemperatureCoefficient), m_fields.temperatureCoefficient);
    AppendNameLine(text, kNameLine, m_fields.userName);
    return text;
}

// --- 4 specific-conductance curve ----------------------------------------------------------------

SpecCondCurveNoteFields::SpecCondCurveNoteFields()
{
    // Gives a new note its full set of coefficients before Create or FromRecord has run, so code
    // that indexes them finds the expected count.
    coefficients.SetSize(kSpecCondCoefficientCount);
}

// With no coefficients given, CreateEx copies none, but the payload still gets the full number of
// entries because the layout has a fixed length.
uint32_t CTWUserNote_SpecCondCurve::Create(uint32_t serialNumber, float referenceTemperature,
                                           float temperatureCoefficient)
{
    return CreateEx(serialNumber, referenceTemperature, temperatureCoefficient, CDynArray<float>());
}

uint32_t CTWUserNote_SpecCondCurve::CreateEx(uint32_t serialNumber, float referenceTemperature,
                                             float temperatureCoefficient,
                                             const CDynArray<float>& coefficients)
{
    BeginUserNote(kUserNoteSpecCondCurve, 0);
    m_fields.serialNumber = serialNumber;
    m_fields.referenceTemperature = referenceTemperature;
    m_fields.temperatureCoefficient = temperatureCoefficient;
    // The array is emptied first so that values from an earlier use do not stay in it when the new
    // list is shorter.
    m_fields.coefficients.RemoveAll();
    // If memory runs out, the note has already been begun and some fields are set, but no payload
    // has been finished. The caller must not use the note after this result.
    if (!m_fields.coefficients.SetSize(kSpecCondCoefficientCount)) {
        return kOutOfMemory;
    }
    // Both bounds matter. Surplus input is ignored, as the payload has no room for it, and with a
    // short list the remaining entries keep what SetSize gave them.
    for (uint32_t i = 0; i < kSpecCondCoefficientCount && i < coefficients.GetCount(); ++i) {
        m_fields.coefficients[i] = coefficients[i];
    }
    m_fields.userName = CurrentNoteUserName();
    NotePayloadWriter out;
    out.U32(serialNumber);
    out.F32(referenceTemperature);
    out.F32(temperatureCoefficient);
    // Writes the note's own array and not the argument, so the number of floats is the fixed count
    // whatever the caller passed. No count is stored; the reader relies on the constant.
    for (float coefficient : m_fields.coefficients) {
        out.F32(coefficient);
    }
    out.UserName(m_fields.userName);
    return FinishUserNote(out);
}

uint32_t CTWUserNote_SpecCondCurve::FromRecord(const CTWLogNotesRecord& record)
{
    if (const uint32_t result = AcceptUserPayload(record, kUserNoteSpecCondCurve, 46); result != kResultOk) {
        return result;
    }
    NotePayloadReader in(m_record.GetPayload());
    if (!in.U32(m_fields.serialNumber) || !in.F32(m_fields.referenceTemperature) ||
        !in.F32(m_fields.temperatureCoefficient)) {
        // A short payload ends here, before the loop touches the coefficient array.
        return in.Result();
    }
    for (uint32_t i = 0; i < kSpecCondCoefficientCount; ++i) {
        float coefficient = 0.0f;
        if (!in.F32(coefficient)) {
            return in.Result();
        }
        // Values are appended, not stored by index, so the array must be empty when the loop
        // starts. Clear leaves it that way, while the constructor leaves it at full length. A
        // negative index from Add means the array could not grow.
        if (m_fields.coefficients.Add(coefficient) < 0) {
            return kOutOfMemory;
        }
    }
    in.UserName(m_fields.userName);
    return in.Result();
}

// Sets each field back by hand and leaves the coefficients empty rather than at the fixed count,
// which is the state the appending loop in FromRecord needs.
void CTWUserNote_SpecCondCurve::Clear()
{
    CTWStdNote::Clear();
    m_fields.serialNumber = 0;
    m_fields.referenceTemperature = 0.0f;
    m_fields.temperatureCoefficient = 0.0f;
    m_fields.coefficients.RemoveAll();
    m_fields.userName = CWideString();
}

CWideString CTWUserNote_SpecCondCurve::GetText() const
{
    CWideString list;
    // Goes by the actual count, so a cleared note gives an empty list and not an access past the
    // end. The space is put before each entry but the first: 1, 0.5 and 2 become "1 0.5 2".
    for (uint32_t i = 0; i < m_fields.coefficients.GetCount(); ++i) {
        if (i > 0) {
            list += u" ";
        }
        list += CWideString(u"%g", m_fields.coefficients[i]);
    }
    CWideString text(u"%s: %u  %s: %g  %s: %g  %s: %s", NoteText(kTextSensorSerial), m_fields.serialNumber,
                     NoteText(kTextReferenceTemperature), m_fields.referenceTemperature,
                     NoteText(kTextTemperatureCoefficient), m_fields.temperatureCoefficient,
                     NoteText(kTextCurveCoefficient), list);
    AppendNameLine(text, kNameLine, m_fields.userName);
    return text;
}

// --- 5 memory and battery ------------------------------------------------------------------------

uint32_t CTWUserNote_MemoryBatteryStatus::Create(uint16_t usedMemory, uint16_t usedBattery)
{
    BeginUserNote(kUserNoteMemoryBattery, 0);
    m_fields = {usedMemory, usedBattery, CurrentNoteUserName()};
    NotePayloadWriter out;
    // Memory is stored first, although GetText shows the battery first. The field list and
    // FromRecord follow the stored order.
    out.U16(usedMemory);
    out.U16(usedBattery);
    out.UserName(m_fields.userName);
    return FinishUserNote(out);
}

uint32_t CTWUserNote_MemoryBatteryStatus::FromRecord(const CTWLogNotesRecord& record)
{
    if (const uint32_t result = AcceptUserPayload(record, kUserNoteMemoryBattery, 6); result != kResultOk) {
        return result;
    }
    NotePayloadReader in(m_record.GetPayload());
    in.U16(m_fields.usedMemory) && in.U16(m_fields.usedBattery) && in.UserName(m_fields.userName);
    return in.Result();
}

CWideString CTWUserNote_MemoryBatteryStatus::GetText() const
{
    CWideString text(u"%s: %d%% %s: %d%%", NoteText(kTextUsedBattery), m_fields.usedBattery, NoteText(kTextUsedMemory),
                     m_fields.usedMemory);
    AppendNameLine(text, kNameLine, m_fields.userName);
    return text;
}

// --- 9 measurement cache time-out ----------------------------------------------------------------

uint32_t CTWUserNote_SensorMeasCacheTO::Create(uint32_t serialNumber, uint16_t cacheTimeout)
{
    // Version 1 added the user name. FromRecord uses this number to decide whether a name is to be
    // read.
    BeginUserNote(kUserNoteMeasCacheTimeout, 1);
    m_fields = {serialNumber, cacheTimeout, CurrentNoteUserName()};
    NotePayloadWriter out;
    out.U32(serialNumber);
    out.U16(cacheTimeout);
    out.UserName(m_fields.userName);
    return FinishUserNote(out);
}

uint32_t CTWUserNote_SensorMeasCacheTO::FromRecord(const CTWLogNotesRecord& record)
{
    if (const uint32_t result = AcceptUserRecord(record, kUserNoteMeasCacheTimeout); result != kResultOk) {
        return result;
    }
    const uint16_t version = m_record.GetVersion();
    const uint32_t length = m_record.GetPayload().GetLength();
    // A version 0 payload is exactly 4 + 2 = 6 bytes, so extra bytes are an error there. Version 1
    // adds the name and needs at least 8. Other versions pass this test and depend on the reader
    // to notice a payload that ends too soon.
    if ((version == 0 && length != 6) || (version == 1 && length < 8)) {
        return kFailure;
    }
    NotePayloadReader in(m_record.GetPayload());
    // Only version 1 has a name to read. For the others the test is true at once and the name is
    // left alone.
    in.U32(m_fields.serialNumber) && in.U16(m_fields.cacheTimeout) &&
        (version != 1 || in.UserName(m_fields.userName));
    return in.Result();
}

CWideString CTWUserNote_SensorMeasCacheTO::GetText() const
{
    CWideString text(u"%s: %u  %s: %u", NoteText(kTextSensorSerial), m_fields.serialNumber, NoteText(kTextCacheTimeout),
                     m_fields.cacheTimeout);
    AppendNameLine(text, kNameLine, m_fields.userName);
    return text;
}

// --- 12 zero pressure sensor ---------------------------------------------------------------------

uint32_t CTWUserNote_Calibration_ZeroPressureSensor::Create(uint32_t serialNumber, float pressureOffset,
                                                            uint16_t pressureUnitId)
{
    BeginUserNote(kUserNoteZeroPressure, 0);
    m_fields = {serialNumber, pressureOffset, pressureUnitId, CurrentNoteUserName()};
    NotePayloadWriter out;
    out.U32(serialNumber);
    out.F32(pressureOffset);
    out.U16(pressureUnitId);
    out.UserName(m_fields.userName);
    return FinishUserNote(out);
}

uint32_t CTWUserNote_Calibration_ZeroPressureSensor::FromRecord(const CTWLogNotesRecord& record)
{
    // Serial number, offset and unit id take 4 + 4 + 2 = 10 bytes, and the user name needs at
    // least 2 more.
    if (const uint32_t result = AcceptUserPayload(record, kUserNoteZeroPressure, 12); result != kResultOk) {
        return result;
    }
    NotePayloadReader in(m_record.GetPayload());
    in.U32(m_fields.serialNumber) && in.F32(m_fields.pressureOffset) && in.U16(m_fields.pressureUnitId) &&
        in.UserName(m_fields.userName);
    return in.Result();
}

CWideString CTWUserNote_Calibration_ZeroPressureSensor::GetText() const
{
    // The offset is stored in the unit the caller gave and is not converted. The unit id travels
    // with it in the payload, and its abbreviation is looked up only here.
    CWideString text(u"%s: %u  %s [%s: %g(%s)]", NoteText(kTextSensorSerial), m_fields.serialNumber,
                     NoteText(kTextZeroPressure), NoteText(kTextPressureOffset), m_fields.pressureOffset,
                     GetUnitAbbreviation(m_fields.pressureUnitId));
    AppendNameLine(text, kNameLine, m_fields.userName);
    return text;
}

// --- 14 restore factory calibration --------------------------------------------------------------

uint32_t CTWUserNote_RestoreFactoryCal_Sensor::Create(uint32_t serialNumber, uint32_t restoreKind)
{
    // Valid kinds lie below kRestoreNone, which serves as the upper bound and is itself refused.
    // The test comes before BeginUserNote, so a wrong kind does not disturb an existing note.
    if (restoreKind >= kRestoreNone) {
        return kInvalidArgument;
    }
    BeginUserNote(kUserNoteRestoreFactoryCal, 1);
    m_fields = {serialNumber, CurrentNoteUserName(), restoreKind};
    NotePayloadWriter out;
    out.U32(serialNumber);
    // Here the name is not the last field: the restore kind comes after it. Its position therefore
    // depends on the length of the name, and it can be read only once the name has been read.
    out.UserName(m_fields.userName, 2);
    out.U16(static_cast<uint16_t>(restoreKind));
    return FinishUserNote(out);
}

uint32_t CTWUserNote_RestoreFactoryCal_Sensor::FromRecord(const CTWLogNotesRecord& record)
{
    // The 6 bytes cover the serial number and the smallest name, which is all a version 0 note
    // holds. The kind of a version 1 note is not counted here; a missing one is caught when it is
    // read.
    if (const uint32_t result = AcceptUserPayload(record, kUserNoteRestoreFactoryCal, 6);
        result != kResultOk) {
        return result;
    }
    NotePayloadReader in(m_record.GetPayload());
    if (!in.U32(m_fields.serialNumber) || !in.UserName(m_fields.userName)) {
        return in.Result();
    }
    // Version 0 notes were written only for level references.
    m_fields.restoreKind = 1;
    // Older notes end after the name, so trying to read a kind from them would fail. They keep the
    // kind 1 set above, which GetText shows as a level restore.
    if (m_record.GetVersion() >= 1) {
        uint16_t kind = 0;
        if (!in.U16(kind)) {
            return in.Result();
        }
        m_fields.restoreKind = kind;
        // Applies the same range as Create to stored data. The field has already been set at this
        // point, so after a failure the note's contents must not be used.
        if (kind >= kRestoreNone) {
            return kFailure;
        }
    }
    return kResultOk;
}

CWideString CTWUserNote_RestoreFactoryCal_Sensor::GetText() const
{
    CWideString text(u"%s: %u", NoteText(kTextSensorSerial), m_fields.serialNumber);
    // Without a user name the text stops after the serial number. The kind of restore is then not
    // shown either, because both are part of the same added piece.
    if (!m_fields.userName.IsEmpty()) {
        uint32_t restoreText = kTextRestoreLevel;
        // Kind 1 has no case of its own: it falls to the default and keeps the level text chosen
        // above. A new kind needs a case here, or it would be reported as a level restore.
        switch (m_fields.restoreKind) {
        case 0:
            restoreText = kTextRestorePressure;
            break;
        case 2:
            restoreText = kTextRestoreConductivity;
            break;
        case 3:
            restoreText = kTextRestoreHead;
            break;
        default:
            break;
        }
        text += CWideString(u"   %s  %s: %s", NoteText(restoreText), NoteText(kTextUserName), m_fields.userName);
    }
    return text;
}

// --- 15, 19 level and head reference -------------------------------------------------------------

uint32_t CTWReferenceNote::Create(uint32_t serialNumber, float newReference, float depth,
                                  float referenceHeadPressure, float pressureOffset, float temperature,
                                  uint16_t depthUnitId, uint16_t pressureUnitId, uint16_t temperatureUnitId)
{
    // The subtype comes from the derived class, so level and head references share one layout and
    // one reader, and differ only in their GetText.
    BeginUserNote(m_subtype, 0);
    // The order is that of the struct and not that of the parameters: each unit id stands right
    // after the value it belongs to, while the parameters list the three ids at the end.
    m_fields = {serialNumber,   newReference,   depth,       depthUnitId,       referenceHeadPressure,
                pressureOffset, pressureUnitId, temperature, temperatureUnitId, CurrentNoteUserName()};
    NotePayloadWriter out;
    out.U32(serialNumber);
    out.F32(newReference);
    out.F32(depth);
    out.U16(depthUnitId);
    out.F32(referenceHeadPressure);
    out.F32(pressureOffset);
    out.U16(pressureUnitId);
    out.F32(temperature);
    out.U16(temperatureUnitId);
    out.UserName(m_fields.userName);
    return FinishUserNote(out);
}

uint32_t CTWReferenceNote::FromRecord(const CTWLogNotesRecord& record)
{
    // Five floats with the serial number take 24 bytes and the three unit ids 6, which makes 30.
    // The user name needs at least 2 more.
    if (const uint32_t result = AcceptUserPayload(record, m_subtype, 32); result != kResultOk) {
        return result;
    }
    NotePayloadReader in(m_record.GetPayload());
    in.U32(m_fields.serialNumber) && in.F32(m_fields.newReference) && in.F32(m_fields.depth) &&
        in.U16(m_fields.depthUnitId) && in.F32(m_fields.referenceHeadPressure) &&
        in.F32(m_fields.pressureOffset) && in.U16(m_fields.pressureUnitId) && in.F32(m_fields.temperature) &&
        in.U16(m_fields.temperatureUnitId) && in.UserName(m_fields.userName);
    return in.Result();
}

CWideString CTWUserNote_Calibrate_SetNewLevelRef::GetText() const
{
    // One pressure unit id serves both the reference head pressure and the pressure offset, so its
    // abbreviation appears twice. The new reference is printed without a unit. The closing line
    // break is why the name is added with the format that has no indent.
    CWideString text(u"%s: %u %s\n%s: %g\n%s: %g(%s)\n%s: %g(%s)\n%s: %g(%s)\n%s: %g(%s)\n",
                     NoteText(kTextSensorSerial), m_fields.serialNumber, NoteText(kTextLevelCalibration),
                     NoteText(kTextSetNewReference), m_fields.newReference, NoteText(kTextDepth), m_fields.depth,
                     GetUnitAbbreviation(m_fields.depthUnitId), NoteText(kTextLevelRefHeadPressure),
                     m_fields.referenceHeadPressure, GetUnitAbbreviation(m_fields.pressureUnitId),
                     NoteText(kTextPressureOffset), m_fields.pressureOffset,
                     GetUnitAbbreviation(m_fields.pressureUnitId), NoteText(kTextTemperature), m_fields.temperature,
                     GetUnitAbbreviation(m_fields.temperatureUnitId));
    AppendNameLine(text, kBareNameLine, m_fields.userName);
    return text;
}

CWideString CTWUserNote_Calibrate_SetNewHeadRef::GetText() const
{
    // Unlike the level text, this one has no closing line break, so the name follows on the
    // temperature line after three spaces.
    CWideString text(u"%s: %u %s\n%s: %g\n%s: %g(%s)\n%s: %g(%s)\n%s: %g(%s)\n%s: %g(%s)",
                     NoteText(kTextSensorSerial), m_fields.serialNumber, NoteText(kTextHeadCalibration),
                     NoteText(kTextHeadReference), m_fields.newReference, NoteText(kTextDepth), m_fields.depth,
                     GetUnitAbbreviation(m_fields.depthUnitId), NoteText(kTextHeadReferencePressure),
                     m_fields.referenceHeadPressure, GetUnitAbbreviation(m_fields.pressureUnitId),
                     NoteText(kTextPressureOffset), m_fields.pressureOffset,
                     GetUnitAbbreviation(m_fields.pressureUnitId), NoteText(kTextTemperature), m_fields.temperature,
                     GetUnitAbbreviation(m_fields.temperatureUnitId));
    AppendNameLine(text, kNameLine, m_fields.userName);
    return text;
}

// --- 16 factory calibration expired --------------------------------------------------------------

uint32_t CTWUserNote_SensorFactoryCalExpired::Create(uint32_t serialNumber, const SYSTEMTIME& expiryDate)
{
    // This kind stores no user name, which is why neither the payload nor the text has one.
    BeginUserNote(kUserNoteFactoryCalExpired, 0);
    m_fields = {serialNumber, expiryDate};
    NotePayloadWriter out;
    out.U32(serialNumber);
    out.Time(expiryDate);
    return FinishUserNote(out);
}

uint32_t CTWUserNote_SensorFactoryCalExpired::FromRecord(const CTWLogNotesRecord& record)
{
    if (const uint32_t result = AcceptUserRecord(record, kUserNoteFactoryCalExpired); result != kResultOk) {
        return result;
    }
    // With no name the length is fixed: 4 bytes of serial number and 16 of date make 20. A longer
    // payload is refused as well as a shorter one.
    if (m_record.GetPayload().GetLength() != 20) {
        return kFailure;
    }
    NotePayloadReader in(m_record.GetPayload());
    in.U32(m_fields.serialNumber) && in.Time(m_fields.expiryDate);
    return in.Result();
}

CWideString CTWUserNote_SensorFactoryCalExpired::GetText() const
{
    return CWideString(u"%s: %u  %s: %s", NoteText(kTextSensorSerial), m_fields.serialNumber,
                       NoteText(kTextFactoryCalExpired), FormatNoteDateTime(m_fields.expiryDate));
}

// --- 17 power status -----------------------------------------------------------------------------

uint32_t CTWUserNote_PowerStatus::Create(uint16_t externalVoltage, uint16_t internalVoltage)
{
    BeginUserNote(kUserNotePowerStatus, 0);
    m_fields = {externalVoltage, internalVoltage, CurrentNoteUserName()};
    NotePayloadWriter out;
    out.U16(externalVoltage);
    out.U16(internalVoltage);
    out.UserName(m_fields.userName);
    return FinishUserNote(out);
}

uint32_t CTWUserNote_PowerStatus::FromRecord(const CTWLogNotesRecord& record)
{
    if (const uint32_t result = AcceptUserPayload(record, kUserNotePowerStatus, 6); result != kResultOk) {
        return result;
    }
    NotePayloadReader in(m_record.GetPayload());
    in.U16(m_fields.externalVoltage) && in.U16(m_fields.internalVoltage) && in.UserName(m_fields.userName);
    return in.Result();
}

// The division uses 1000.0 to stay in floating point; with a whole number the fraction would be
// lost. A stored 3600 is shown as 3.6V and 12345 as 12.345V.
CWideString CTWUserNote_PowerStatus::GetText() const
{
    // The payload holds millivolts; the text shows volts.
    CWideString text(u"%s: %gV %s: %gV", NoteText(kTextExternalVoltage), m_fields.externalVoltage / 1000.0,
                     NoteText(kTextInternalVoltage), m_fields.internalVoltage / 1000.0);
    AppendNameLine(text, kNameLine, m_fields.userName);
    return text;
}

// --- 18 manual time sync -------------------------------------------------------------------------

uint32_t CTWUserNote_ManualTimeSync::Create(const SYSTEMTIME& timeSet)
{
    BeginUserNote(kUserNoteManualTimeSync, 0);
    m_fields = {timeSet, CurrentNoteUserName()};
    NotePayloadWriter out;
    out.Time(timeSet);
    out.UserName(m_fields.userName);
    return FinishUserNote(out);
}

// Converts the device time and hands over to Create, so both ways of making the note give the same
// payload layout.
uint32_t CTWUserNote_ManualTimeSync::CreateEx(const CDeviceTime& timeSet)
{
    return Create(timeSet.ToSystemTime());
}

uint32_t CTWUserNote_ManualTimeSync::FromRecord(const CTWLogNotesRecord& record)
{
    if (const uint32_t result = AcceptUserPayload(record, kUserNoteManualTimeSync, 6); result != kResultOk) {
        return result;
    }
    NotePayloadReader in(m_record.GetPayload());
    in.Time(m_fields.timeSet) && in.UserName(m_fields.userName);
    return in.Result();
}

CWideString CTWUserNote_ManualTimeSync::GetText() const
{
    // The first part of the text comes from a helper that takes the text id and the time; only the
    // user name is added here.
    CWideString text = FormatAdjustedTimeText(kTextUserAdjustedTime, m_fields.timeSet);
    AppendNameLine(text, kNameLine, m_fields.userName);
    return text;
}

// --- 20 all log notes ----------------------------------------------------------------------------

uint32_t CTWUserNote_AllLogNotes::Create()
{
    // This kind has no payload, so no writer is used and FinishUserNote is not called. The subtype
    // alone carries the meaning.
    BeginUserNote(kUserNoteAllLogNotes, 0);
    return kResultOk;
}

uint32_t CTWUserNote_AllLogNotes::FromRecord(const CTWLogNotesRecord& record)
{
    // Accepting the record is the whole job, as there are no fields to read. The payload length is
    // not looked at here.
    return AcceptUserRecord(record, kUserNoteAllLogNotes);
}

// The note has nothing to show, so callers must be ready for an empty text.
CWideString CTWUserNote_AllLogNotes::GetText() const
{
    return CWideString();
}

// --- 21 post level correction --------------------------------------------------------------------

uint32_t CTWUserNote_PostLevelCorrection::Create(uint32_t useDataPoint, const CDeviceTime& dataPointTime,
                                                 uint16_t levelMeasurementMode, uint32_t dynamicDensity,
                                                 float specificGravity, uint32_t startOfTest,
                                                 float referencePressureHead, uint16_t pressureUnitId,
                                                 float levelReference, uint16_t levelUnitId)
{
    BeginUserNote(kUserNotePostLevelCorrection, 0);
    // The leading 0 fills the reserved member, which matches the zero written first into the
    // payload. The remaining values follow the member order of the struct.
    m_fields = {0,
                useDataPoint,
                dataPointTime,
                levelMeasurementMode,
                dynamicDensity,
                specificGravity,
                startOfTest,
                referencePressureHead,
                pressureUnitId,
                levelReference,
                levelUnitId,
                CurrentNoteUserName()};
    // The name is trimmed before the writer runs, so the field and the payload hold the same name.
    // The view points into the string being replaced, which works because the shortened copy is
    // complete before it is assigned.
    const std::u16string_view name = m_fields.userName.View();
    if (name.size() > kMaxUserNameUnits) {
        m_fields.userName = CWideString(name.substr(0, kMaxUserNameUnits));
    }
    NotePayloadWriter out;
    out.U16(0);
    out.U32(useDataPoint);
    // The time is stored as seconds in an 8-byte floating-point number, not as the 16-byte
    // SYSTEMTIME used by the download and time sync notes.
    out.F64(dataPointTime.ToSeconds());
    out.U16(levelMeasurementMode);
    out.U32(dynamicDensity);
    out.F32(specificGravity);
    out.U32(startOfTest);
    out.F32(referencePressureHead);
    out.U16(pressureUnitId);
    out.F32(levelReference);
    out.U16(levelUnitId);
    out.UserName(m_fields.userName);
    return FinishUserNote(out);
}

uint32_t CTWUserNote_PostLevelCorrection::FromRecord(const CTWLogNotesRecord& record)
{
    if (const uint32_t result = AcceptUserPayload(record, kUserNotePostLevelCorrection, 34);
        result != kResultOk) {
        return result;
    }
    NotePayloadReader in(m_record.GetPayload());
    double seconds = 0.0;
    // The first three reads stand apart because the seconds need converting. If one fails, the
    // method returns before the starting value 0.0 could be taken for a real time.
    if (!in.U16(m_fields.reserved) || !in.U32(m_fields.useDataPoint) || !in.F64(seconds)) {
        return in.Result();
    }
    m_fields.dataPointTime.FromSeconds(seconds);
    in.U16(m_fields.levelMeasurementMode) && in.U32(m_fields.dynamicDensity) &&
        in.F32(m_fields.specificGravity) && in.U32(m_fields.startOfTest) &&
        in.F32(m_fields.referencePressureHead) && in.U16(m_fields.pressureUnitId) &&
        in.F32(m_fields.levelReference) && in.U16(m_fields.levelUnitId) && in.UserName(m_fields.userName);
    return in.Result();
}

CWideString CTWUserNote_PostLevelCorrection::GetText() const
{
    // The wording of this text is fixed in the code and does not come from the text tables. Only
    // the label of the user name added at the end is looked up.
    CWideString text(u"Post correction\n");
    text += CWideString(u"   Level Measurement Mode: %s\n", GetLevelModeName(m_fields.levelMeasurementMode));
    // Any value other than zero means dynamic density was used. The stored specific gravity is
    // then left out of the text, although the payload still holds it.
    if (m_fields.dynamicDensity) {
        text += u"   Specific gravity: Dynamic density used\n";
    } else {
        text += CWideString(u"   Specific gravity: %g\n", m_fields.specificGravity);
    }
    // In mode 3 both reference lines are left out, even though the payload still carries their
    // values.
    if (m_fields.levelMeasurementMode != 3) {
        // The order of the tests sets the priority: a data point wins over start of test, and the
        // pressure head is shown only when both flags are zero. With both flags set, the text
        // names the data point.
        if (m_fields.useDataPoint) {
            text += CWideString(u"   Level Reference Mode: Using data point at %s\n",
                                FormatNoteExportTime(m_fields.dataPointTime.ToSystemTime()));
        } else if (m_fields.startOfTest) {
            text += u"   Level Reference Mode: Start of test\n";
        } else {
            text += CWideString(u"   Level Reference Mode: %g %s pressure head\n",
                                m_fields.referencePressureHead, GetUnitAbbreviation(m_fields.pressureUnitId));
        }
        text += CWideString(u"   Level reference: %g %s\n", m_fields.levelReference,
                            GetUnitName(m_fields.levelUnitId));
    }
    AppendNameLine(text, kNameLine, m_fields.userName);
    return text;
}

} // namespace TWSystem
