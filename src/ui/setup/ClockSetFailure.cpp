/*
 * Finds out, after a clock write that reported a failure, whether the instrument took the time all
 * the same. The clock is read back through ReadBackAfterFailure, and a reading that fits the time
 * sent plus the time gone by ends in an information box. Every other outcome is put into words and
 * passed with the failure's code to TellFailedWrite, and the lost-line flag becomes the result.
 */
#include "ui/setup/ClockSetFailure.h"

#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/WidgetTexts.h"
#include "foundation/CDeviceTime.h"
#include "services/CMVesk.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "texts/ProgramTexts.h"
#include "ui/setup/ReadBackAfterFailure.h"

#include <QElapsedTimer>

bool ReportClockSetFailure(QWidget* owner, CMVesk& vesk, uint32_t failureText, uint32_t code,
                           uint32_t sentUtc, const QElapsedTimer& sinceSent)
{
    QString held;
    SYSTEMTIME utc{};
    bool lineGone = false;
    // The lambda fills utc, which has a meaning only when the result is 0; lineGone is set through
    // the reference.
    const uint32_t readBack = ReadBackAfterFailure(
        owner, vesk, code, [&] { return vesk.ReadDeviceTimeFromInstrument(utc); }, lineGone);
    if (readBack == 0) {
        const CWideString shown = FormatDateTimeText(COleDateTime(UtcToDisplayTime(utc)), false, false);
        // The clock runs on while the write and the read take their time; a second's slack each way.
        const int64_t sinceWrite = static_cast<int64_t>(CDeviceTime(utc).GetSeconds()) - sentUtc;
        // With 1000 sent and 2500 ms gone, the upper limit is 2500 / 1000 + 1 = 3: a clock at 999
        // to 1003 counts as set, one at 1004 does not. The elapsed time is taken after the
        // read-back, so the time that took is allowed for. The difference is signed, so a clock
        // that is behind gives a negative number.
        if (sinceWrite >= -1 && sinceWrite <= sinceSent.elapsed() / 1000 + 1) {
            GetPromptSink().ShowBox(
                owner,
                QString::fromUtf16(ProgramText(u"The instrument's clock has been set: it now reads %1."))
                    .arg(ToQString(shown)),
                kMessageBoxIconInformation);
            return false;
        }
        held = QString::fromUtf16(ProgramText(u"The instrument's clock now reads %1.")).arg(ToQString(shown));
    } else {
        held = ReadBackFailureText(
            code, readBack, u"The instrument refused the new time: its clock keeps the time it had.",
            u"The instrument's clock could not be read back: whether it took the new time is unknown.");
    }
    TellFailedWrite(owner, MessageText(failureText), code, held, lineGone);
    return lineGone;
}
