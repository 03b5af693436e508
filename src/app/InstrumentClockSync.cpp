/*
 * Sets the instrument's clock with one call inside an InstrumentSequence and hands a nonzero
 * result to ReportClockSetFailure, whose true return leads to LineLost.
 */
#include "app/InstrumentClockSync.h"

#include "controls/InstrumentSequence.h"
#include "controls/WidgetTexts.h"
#include "foundation/CDeviceTime.h"
#include "services/CMVesk.h"
#include "ui/setup/ClockSetFailure.h"

#include <QElapsedTimer>

namespace {
constexpr uint32_t kTimeSyncFailedText = 553;
} // namespace

void SynchronizeInstrumentClock(QWidget* owner, CMVesk& vesk)
{
    InstrumentSequence sequence(owner, vesk, ProgramTextString(u"Setting the instrument's clock..."));
    const uint32_t sentUtc = CDeviceTime::Now().GetSeconds();
    // Started before the write, so its elapsed time includes the write itself.
    QElapsedTimer sinceSent;
    sinceSent.start();
    if (const uint32_t result = vesk.SynchronizeDeviceTime();
        result != 0 && ReportClockSetFailure(owner, vesk, kTimeSyncFailedText, result, sentUtc, sinceSent)) {
        sequence.LineLost();
    }
}
