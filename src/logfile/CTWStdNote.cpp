/*
 * Turns note records into note objects, display texts and the body of a user note. CreateLogNote
 * picks a class from the note type and subtype and lets its FromRecord decode the record. The
 * protected helpers serve the user-note classes: the Accept methods check a record being read,
 * while BeginUserNote and then FinishUserNote frame the encoding of a new one. FormatStdNoteText
 * branches on the stored note type, not on the object's class, so only type 0 reaches the virtual
 * GetText.
 */
#include "logfile/CTWStdNote.h"

#include "logfile/LogTextIds.h"
#include "logfile/CTWUserNotes.h"
#include "logfile/NotePayload.h"

#include "foundation/CByteReader.h"
#include "foundation/CByteWriter.h"
#include "foundation/CDeviceTime.h"
#include "foundation/ResultCodes.h"
#include "foundation/TextTables.h"

#include <new>

namespace TWSystem {

namespace {


// System texts of the note types 1 to 7 and 9, and of the log commands 17 to 21.
uint32_t NoteTypeTextId(uint32_t noteType)
{
    switch (noteType) {
    case kNoteUserSetTime:
        return 10188;
    case kNoteFaultRecoverySetTime:
        return 10189;
    case kNoteDeviceReset:
        return 10190;
    case kNoteDeviceOffline:
        return 10191;
    case kNoteDeviceOnline:
        return 10192;
    case kNoteSensorDisabled:
        return 10193;
    case kNoteSensorEnabled:
        return 10194;
    case kNoteLogAutoStarted:
        return 10200;
    default:
        return 0;
    }
}

// The five log commands follow in subtype order, 10195 to 10199, so subtype 19 has text 10195 + 2
// = 10197.
constexpr uint32_t kFirstLogCommandTextId = 10195;

// Gives null when the allocation fails, which CreateLogNote reports as kOutOfMemory.
template <typename Note> std::unique_ptr<CTWStdNote> Make()
{
    return std::unique_ptr<CTWStdNote>(new (std::nothrow) Note());
}

std::unique_ptr<CTWStdNote> MakeUserNote(uint32_t subtype)
{
    switch (subtype) {
    case 0:
        return Make<CTWUserNote_Text>();
    case 1:
        return Make<CTWUserNote_Download>();
    case 2:
        return Make<CTWUserNote_Calibrate_TDSFactor>();
    case 3:
        return Make<CTWUserNote_Calibrate_Conductivity>();
    case 4:
        return Make<CTWUserNote_SpecCondCurve>();
    case 5:
        return Make<CTWUserNote_MemoryBatteryStatus>();
    case 9:
        return Make<CTWUserNote_SensorMeasCacheTO>();
    case 10:
        return Make<CTWUserNote_NewSpecificGravFactor>();
    case 11:
        return Make<CTWUserNote_NewSpecificGravity>();
    case 12:
        return Make<CTWUserNote_Calibration_ZeroPressureSensor>();
    case 14:
        return Make<CTWUserNote_RestoreFactoryCal_Sensor>();
    case 15:
        return Make<CTWUserNote_Calibrate_SetNewLevelRef>();
    case 16:
        return Make<CTWUserNote_SensorFactoryCalExpired>();
    case 17:
        return Make<CTWUserNote_PowerStatus>();
    case 18:
        return Make<CTWUserNote_ManualTimeSync>();
    case 19:
        return Make<CTWUserNote_Calibrate_SetNewHeadRef>();
    case 20:
        return Make<CTWUserNote_AllLogNotes>();
    case 21:
        return Make<CTWUserNote_PostLevelCorrection>();
    default:
        return nullptr;
    }
}

// Must accept exactly the subtypes that MakeUserNote has a case for. One accepted here but absent
// there would yield null, and CreateLogNote would report kOutOfMemory instead of
// kResultInvalidNoteType.
bool HasUserNoteClass(uint32_t subtype)
{
    return subtype <= 21 && subtype != 6 && subtype != 7 && subtype != 8 && subtype != 13;
}

} // namespace

uint32_t CTWStdNote::FromRecord(const CTWLogNotesRecord& record)
{
    // Clear is virtual, so a derived class's override runs too. The record passed in must not be
    // this note's own Record(), which is emptied here before the copy.
    Clear();
    m_record = record;
    return kResultOk;
}

void CTWStdNote::Clear()
{
    m_record.Clear();
}

CWideString CTWStdNote::GetText() const
{
    return GetTableText(kTextUserNote);
}

// The record is copied before the checks, so after a failure the note still holds the rejected
// record.
uint32_t CTWStdNote::AcceptUserRecord(const CTWLogNotesRecord& record, uint32_t subtype)
{
    Clear();
    m_record = record;
    if (record.GetNoteType() != kNoteUser) {
        return kResultInvalidNoteType;
    }
    if (record.GetUserNoteSubtype() != subtype) {
        return kResultInvalidUserNoteSubtype;
    }
    return kResultOk;
}

// Leaves the payload empty; the caller encodes its fields and hands them to FinishUserNote.
void CTWStdNote::BeginUserNote(uint32_t subtype, uint16_t version)
{
    Clear();
    m_record.SetNoteType(kNoteUser);
    m_record.SetUserNoteSubtype(subtype);
    m_record.SetTimeStamp(CDeviceTime::Now());
    m_record.SetVersion(version);
}

uint32_t CTWStdNote::AcceptUserPayload(const CTWLogNotesRecord& record, uint32_t subtype,
                                       uint32_t minimumLength)
{
    if (const uint32_t result = AcceptUserRecord(record, subtype); result != kResultOk) {
        return result;
    }
    // Only a lower bound: a longer payload is accepted, and the decoding class decides what to do
    // with the rest.
    return m_record.GetPayload().GetLength() < minimumLength ? kFailure : kResultOk;
}

uint32_t CTWStdNote::FinishUserNote(const NotePayloadWriter& payload)
{
    // Ok is tested first, so a payload that was only partly encoded never reaches the record. The
    // 242-byte limit is not checked here but when the record is built.
    return payload.Ok() && m_record.SetPayload(payload.Bytes()) ? kResultOk : kOutOfMemory;
}

uint32_t CreateLogNote(const CTWLogNotesRecord& record, std::unique_ptr<CTWStdNote>& note)
{
    // The record must not belong to the object that note holds, since that object is destroyed
    // here.
    note.reset();
    std::unique_ptr<CTWStdNote> made;
    const uint32_t type = record.GetNoteType();
    if (type >= 1 && type <= 9) {
        made = Make<CTWStdNote>();
    } else if (type == kNoteUser && HasUserNoteClass(record.GetUserNoteSubtype())) {
        made = MakeUserNote(record.GetUserNoteSubtype());
    } else {
        return kResultInvalidNoteType;
    }
    if (!made) {
        return kOutOfMemory;
    }
    const uint32_t result = made->FromRecord(record);
    // The top bit marks a failure, as in 0x810200A1. A code without it, even a non-zero one, keeps
    // the object and is passed on to the caller.
    if (result & 0x80000000u) {
        return result;
    }
    note = std::move(made);
    return result;
}

CWideString FormatStdNoteText(const CTWStdNote& note)
{
    const CTWLogNotesRecord& record = note.Record();
    const uint32_t type = record.GetNoteType();
    switch (type) {
    case kNoteUser:
        return note.GetText();
    case kNoteUserSetTime:
    case kNoteFaultRecoverySetTime: {
        // A payload too short for a time shows the zero time.
        CDeviceTime time;
        if (record.GetPayload().GetLength() >= 6) {
            CByteReader reader(record.GetPayload());
            if (reader.ReadDeviceTime(time) != kResultOk) {
                return CWideString();
            }
        }
        return FormatAdjustedTimeText(NoteTypeTextId(type), time.ToSystemTime());
    }
    case kNoteDeviceReset:
    case kNoteDeviceOffline:
    case kNoteDeviceOnline:
    case kNoteLogAutoStarted:
        return GetTableText(NoteTypeTextId(type));
    case kNoteSensorDisabled:
    case kNoteSensorEnabled: {
        // The number shown is the first two payload bytes. A shorter payload gives an empty text,
        // whereas a set-time note falls back to the zero time.
        CByteReader reader(record.GetPayload());
        uint16_t value = 0;
        if (reader.ReadUInt16(value) != kResultOk) {
            return CWideString();
        }
        return CWideString(u"%s: %u", GetTableText(NoteTypeTextId(type)), value);
    }
    case kNoteLogCommand: {
        const uint32_t subtype = record.GetLogCommandSubtype();
        // Parse leaves the subtype at 255 for a command word it does not know, and such a note
        // gets the fixed text below.
        if (subtype >= kFirstLogCommandSubtype && subtype <= kLastLogCommandSubtype) {
            return GetTableText(kFirstLogCommandTextId + (subtype - kFirstLogCommandSubtype));
        }
        return CWideString(u"Unknown Data Log Command SubType");
    }
    // Reached for an unset type too, such as that of a cleared note.
    default:
        return CWideString(u"Error- Invalid note type");
    }
}

uint32_t BuildUserNotePayload(CByteBuffer& output, const CTWStdNote& note)
{
    output.Free();
    const CTWLogNotesRecord& record = note.Record();
    if (record.GetNoteType() != kNoteUser) {
        return kFailure;
    }
    const CByteBuffer& payload = record.GetPayload();
    // The sub-header is always written here, so the free-text payloads of 243 to 246 bytes that
    // CTWLogNotesRecord::Build accepts without one are refused. The largest body is 4 + 242 = 246
    // bytes. The subtype test also stops an unset subtype, 255.
    if (payload.GetLength() > kMaxUserNotePayload || record.GetUserNoteSubtype() > 21) {
        return kResultInvalidNoteFormat;
    }
    CByteBuffer bytes;
    CByteWriter writer(bytes);
    const bool written = writer.WriteUInt16(kUserNoteMarker) &&
                         writer.WriteUInt8(static_cast<uint8_t>(record.GetUserNoteSubtype())) &&
                         writer.WriteUInt8(static_cast<uint8_t>(record.GetVersion())) &&
                         bytes.Append(payload);
    if (!written) {
        return kOutOfMemory;
    }
    output = std::move(bytes);
    return kResultOk;
}

} // namespace TWSystem
