/*
 * Fits user names into note payloads, reads them back and builds the time texts of notes. The
 * writer measures its own buffer to see what room a name has left, while the reader lets its first
 * failure stop later reads. The source of the current user's name is shared by the whole process
 * and may be replaced at run time.
 */
#include "logfile/NotePayload.h"

#include "logfile/LogTextIds.h"
#include "foundation/DisplayTime.h"
#include "foundation/Paths.h"
#include "foundation/SystemSettings.h"
#include "foundation/TextTables.h"

#include "logfile/CTWUserNotes.h"

#include <algorithm>
#include <atomic>

namespace TWSystem {

namespace {


std::atomic<UserNoteNameSource> g_userNameSource{nullptr};

} // namespace

void NotePayloadWriter::UserName(CWideString& name, uint32_t bytesAfter)
{
    // The 2 is the count field. With 10 bytes written and 4 to follow, used is 16; the rest is
    // halved because a unit takes two bytes.
    const uint32_t used = m_bytes.GetLength() + 2 + bytesAfter;
    const uint32_t room = used < kMaxUserNotePayload ? (kMaxUserNotePayload - used) / 2 : 0;
    const std::u16string_view units = name.View();
    if (units.size() > room) {
        name = CWideString(units.substr(0, room));
    }
    const uint32_t count = static_cast<uint32_t>(name.View().size());
    U16(static_cast<uint16_t>(count));
    Text(name, count);
}

bool NotePayloadReader::UserName(CWideString& name)
{
    name.Clear();
    uint16_t count = 0;
    if (!U16(count)) {
        return false;
    }
    return count == 0 || Text(count, name);
}

void SetUserNoteNameSource(UserNoteNameSource source)
{
    g_userNameSource.store(source);
}

CWideString CurrentNoteUserName()
{
    // Loaded once, so the pointer tested is the pointer called even if another thread stores a new
    // one in between.
    const UserNoteNameSource source = g_userNameSource.load();
    return source ? source() : GetUserNameString();
}

CWideString FormatNoteDateTime(const SYSTEMTIME& utc)
{
    return FormatDisplayDateTime(utc, false);
}

CWideString FormatNoteExportTime(const SYSTEMTIME& utc)
{
    return FormatTimeStampForExport(utc, false);
}

CWideString FormatAdjustedTimeText(uint32_t labelTextId, const SYSTEMTIME& utc)
{
    CWideString text = GetTableText(labelTextId) + u" " + FormatNoteDateTime(utc);
    if (GetUseUTC()) {
        text += u" (";
        text += GetTableText(kTextTimeUtc);
        text += u")";
    }
    return text;
}

} // namespace TWSystem
