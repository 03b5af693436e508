/*
 * Stores a list of notes as a word, a count and the notes' fields one after another. The list
 * calls each note's Serialize directly, and the note in turn hands its date to COleDateTime, so
 * the field order in the two branches of each method is the stored layout.
 */
#include "sitedb/CLogNotes.h"

#include "sitedb/CArchive.h"
#include "sitedb/ClassRegistry.h"

namespace {

// Two bytes, a date and a one-byte text length.
constexpr std::size_t kMinNoteBytes = 1 + 12 + 1 + 1;

} // namespace

const CRuntimeClass& CLogNote::GetRuntimeClass() const
{
    return RuntimeClassNamed("CLogNote");
}

void CLogNote::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteByte(kind);
        dateTime.Serialize(archive);
        archive.WriteByte(secondByte);
        archive.WriteString(text);
    } else {
        kind = archive.ReadByte();
        dateTime.Serialize(archive);
        secondByte = archive.ReadByte();
        text = archive.ReadString();
    }
}

const CRuntimeClass& CLogNotes::GetRuntimeClass() const
{
    return RuntimeClassNamed("CLogNotes");
}

void CLogNotes::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteWord(word);
        archive.WriteCount(static_cast<uint32_t>(notes.size()));
        for (CLogNote& note : notes) {
            note.Serialize(archive);
        }
        return;
    }
    word = archive.ReadWord();
    // The least size of a note is 15 bytes, 12 of them the date's status and double; it goes to
    // ReadCount before resize allocates.
    const uint32_t count = archive.ReadCount(kMinNoteBytes);
    notes.clear();
    notes.resize(count);
    for (CLogNote& note : notes) {
        note.Serialize(archive);
    }
}
