#pragma once
// A write of the instrument's clock that failed: the write may have been taken although its answer was
// lost or late, so the clock is read back and one box says what the line did and what the clock now
// reads, or that this is unknown. A line that is gone is not asked again.

#include <cstdint>

class CMVesk;
class QElapsedTimer;
class QWidget;

// failureText: the message text that heads the box; sentUtc: the time written; sinceSent: started when
// it was written. True when the line is lost (the main view has been told).
bool ReportClockSetFailure(QWidget* owner, CMVesk& vesk, uint32_t failureText, uint32_t code,
                           uint32_t sentUtc, const QElapsedTimer& sinceSent);
