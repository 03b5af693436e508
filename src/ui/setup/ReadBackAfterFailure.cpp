#include "ui/setup/ReadBackAfterFailure.h"

#include "controls/DialogUtilities.h"
#include "controls/InstrumentSequence.h"
#include "controls/WidgetTexts.h"
#include "modbus/ModbusResultCodes.h"
#include "texts/ProgramTexts.h"
#include "ui/home/HomeLineLoss.h"

uint32_t ReadBackAfterFailure(QWidget* owner, CMVesk& vesk, uint32_t failure,
                              const std::function<uint32_t()>& read, bool& lineGone)
{
    lineGone = IsLostLineResult(failure) && !IsReadTimeoutResult(failure);
    if (lineGone) {
        return failure;
    }
    const InstrumentSequence sequence(owner, vesk,
                                      ProgramTextString(u"Reading back what the instrument now holds..."));
    const uint32_t result = read();
    lineGone = IsLostLineResult(result);
    return result;
}

uint32_t ReadBackAfterFailure(QWidget* owner, uint32_t failure, const std::function<uint32_t()>& read,
                              bool& lineGone)
{
    lineGone = IsLostLineResult(failure) && !IsReadTimeoutResult(failure);
    if (lineGone) {
        return failure;
    }
    const LongWait wait(owner, ProgramTextString(u"Reading back what the instrument now holds..."));
    const uint32_t result = read();
    lineGone = IsLostLineResult(result);
    return result;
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
    if (IsExceptionAnswerCode(failure)) {
        return QString::fromUtf16(ProgramText(keptText));
    }
    return ReadBackFailureText(readBack, unknownText);
}
