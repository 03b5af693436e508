/*
 * Reads the instrument again after a failed write and words the outcome for the user. Both
 * ReadBackAfterFailure overloads go through one template and differ only in the wait they put up.
 * The caller passes the code and lineGone on to the text functions and to TellFailedWrite.
 */
#include "ui/setup/ReadBackAfterFailure.h"

#include "controls/DialogUtilities.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LongWait.h"
#include "controls/WidgetTexts.h"
#include "modbus/ModbusResultCodes.h"
#include "texts/ProgramTexts.h"
#include "ui/home/HomeLineLoss.h"

namespace {
// The read under the wait that waiting() makes, unless the failure has already lost the line.
template <class Waiting>
uint32_t ReadBackUnder(uint32_t failure, const std::function<uint32_t()>& read, bool& lineGone,
                       const Waiting& waiting)
{
    // A time-out is taken out here, so after it the read is still tried.
    lineGone = IsLostLineResult(failure) && !IsReadTimeoutResult(failure);
    if (lineGone) {
        return failure;
    }
    // The wait needs a name: a discarded temporary would end before the read starts.
    const auto wait = waiting();
    const uint32_t result = read();
    // Here a time-out is not taken out, as the line has now been given its second chance.
    lineGone = IsLostLineResult(result);
    return result;
}

QString ReadingBackText()
{
    return ProgramTextString(u"Reading back what the instrument now holds...");
}
} // namespace

uint32_t ReadBackAfterFailure(QWidget* owner, CMVesk& vesk, uint32_t failure,
                              const std::function<uint32_t()>& read, bool& lineGone)
{
    return ReadBackUnder(failure, read, lineGone,
                         [&] { return InstrumentSequence(owner, vesk, ReadingBackText()); });
}

uint32_t ReadBackAfterFailure(QWidget* owner, uint32_t failure, const std::function<uint32_t()>& read,
                              bool& lineGone)
{
    return ReadBackUnder(failure, read, lineGone, [&] { return LongWait(owner, ReadingBackText()); });
}

QString ReadBackFailureText(uint32_t readBack, const char16_t* unknownText)
{
    if (IsExceptionAnswerCode(readBack)) {
        return ErrorMessageBoxText(
            ProgramTextString(u"The instrument refused the read-back of what it now holds."), readBack);
    }
    return QString::fromUtf16(ProgramText(unknownText));
}

QString ReadBackFailureText(uint32_t failure, uint32_t readBack, const char16_t* keptText,
                            const char16_t* unknownText)
{
    // The write's refusal is tested first, so the read-back's code plays no part then.
    if (IsExceptionAnswerCode(failure)) {
        return QString::fromUtf16(ProgramText(keptText));
    }
    return ReadBackFailureText(readBack, unknownText);
}

void TellFailedWrite(QWidget* owner, const QString& failure, const QString& heldText, bool lineGone)
{
    // The box comes before the line loss is told, so the user reads the cause first.
    GetPromptSink().ShowBox(owner, failure + QStringLiteral("\n\n") + heldText, kMessageBoxIconError);
    if (lineGone) {
        TellLineLost();
    }
}

void TellFailedWrite(QWidget* owner, const QString& failureText, uint32_t code, const QString& heldText,
                     bool lineGone)
{
    TellFailedWrite(owner, ErrorMessageBoxText(failureText, code), heldText, lineGone);
}
