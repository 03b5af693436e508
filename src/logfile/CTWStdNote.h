#pragma once
// A note object gives a note record its meaning and its text. Standard notes (types 1 to 9) are
// written by the instrument; user notes (type 0) by the program, one class per user-note subtype
// (CTWUserNotes.h). Texts follow the active language's system texts and the user's time settings.

#include "logfile/CTWLogNotesRecord.h"

#include "foundation/CByteBuffer.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <cstdint>
#include <memory>

namespace TWSystem {

class NotePayloadWriter;

class CTWStdNote
{
public:
    CTWStdNote() = default;
    virtual ~CTWStdNote() = default;

    // Clears the note and copies the record in. The base accepts any record; a user-note kind checks
    // type, subtype and payload and decodes its fields (the first failure is returned).
    virtual uint32_t FromRecord(const CTWLogNotesRecord& record);
    virtual void Clear();
    // "User Note" for the base; each user-note kind renders its own fields.
    virtual CWideString GetText() const;

    CTWLogNotesRecord GetRecord() const { return m_record; }
    const CTWLogNotesRecord& Record() const { return m_record; }

protected:
    // FromRecord's common checks: clear, copy the record, then kResultInvalidNoteType for a note type
    // other than 0 and kResultInvalidUserNoteSubtype for another subtype than the kind's own.
    uint32_t AcceptUserRecord(const CTWLogNotesRecord& record, uint32_t subtype);
    // The same, then kFailure for a payload shorter than the kind's fixed fields.
    uint32_t AcceptUserPayload(const CTWLogNotesRecord& record, uint32_t subtype, uint32_t minimumLength);
    // Create's common start: clear, then a type-0 record of the subtype and version, stamped now.
    void BeginUserNote(uint32_t subtype, uint16_t version);
    // Stores the encoded payload; kOutOfMemory when a field could not be encoded or the payload not kept.
    uint32_t FinishUserNote(const NotePayloadWriter& payload);

    CTWLogNotesRecord m_record;
};

// Makes the note object of a record (a CTWStdNote for types 1 to 9, the kind's class for a user note)
// and decodes it. kResultInvalidNoteType for types and subtypes without a class; a decoding failure
// is returned with no object.
uint32_t CreateLogNote(const CTWLogNotesRecord& record, std::unique_ptr<CTWStdNote>& note);

// The display text of a note by its note type; never fails (a payload that cannot be read gives an
// empty text).
CWideString FormatStdNoteText(const CTWStdNote& note);

// The body that the instrument appends to its active log for a user note: 00 02, subtype, version,
// payload. kFailure (empty output) for a note that is not a user note; kResultInvalidNoteFormat when
// the payload would not fit one record.
uint32_t BuildUserNotePayload(CByteBuffer& output, const CTWStdNote& note);

} // namespace TWSystem
