#pragma once
// The box of a log set-up's write that failed (the wizard's Finish, the Logging panel's Paste): the
// failing step with its code, then what the instrument now holds as read back from it, or, where nothing
// could be read back, what it acknowledged before the failure and that its set-up is unknown.

#include "services/CMVesk.h"

#include <QString>

struct CLogConfigurationData_s;
class QWidget;

// What the read-back after a failed write found. The TDS factor is read on its own, last: a factor that
// gives no answer leaves what the other reads found standing.
struct LogSetupReadBack
{
    uint32_t code = 0; // 0: held is what the instrument holds, the TDS factor aside
    CMVesk::HeldLogSetup_s held;
    uint32_t tdsCode = 0; // the TDS factor's read: 0 when it was read or not asked
};

// The read-back of what the instrument holds after the write failed, as its own long wait; a line that
// fell silent is asked nothing more (each request would wait out its time-out), and the write's code
// stands for the read's.
LogSetupReadBack ReadBackLogSetup(QWidget* owner, CMVesk& vesk, const CMVesk::LogProgramming_s& outcome,
                                  uint16_t logNumber, const CLogConfigurationData_s& setup);
// After the failed write and its read-back: the line is lost. A time-out is a transport's failure too,
// so the line counts as lost only when the read-back got no answer either.
bool LogSetupLineLost(CMVesk& vesk, const CMVesk::LogProgramming_s& outcome,
                      const LogSetupReadBack& readBack);

QString LogSetupFailureText(const CLogConfigurationData_s& setup, const CMVesk::LogProgramming_s& outcome,
                            const LogSetupReadBack& readBack);
