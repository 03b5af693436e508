#pragma once
// The read-back after a failed write to the instrument, as one long wait with the heartbeat held off.
// A failure that says the line is gone is not followed by a read (a time-out may still leave the line
// answering); a read-back that gets no answer either finds the line lost.

#include <QString>

#include <cstdint>
#include <functional>

class CMVesk;
class QWidget;

// The read's code, or the failure's where no read was made; lineGone says whether the line is lost.
uint32_t ReadBackAfterFailure(QWidget* owner, CMVesk& vesk, uint32_t failure,
                              const std::function<uint32_t()>& read, bool& lineGone);
// The same for a dialog that holds the device alone, outside the facade: the read is the long wait.
uint32_t ReadBackAfterFailure(QWidget* owner, uint32_t failure, const std::function<uint32_t()>& read,
                              bool& lineGone);
// The box's line for a read-back that failed: the instrument's refusal as it gave it (an exception
// answer: it answers), else the unknown text given (the line gave no answer).
QString ReadBackFailureText(uint32_t readBack, const char16_t* unknownText);
// The same after a write of one request: an instrument that refused the write (an exception answer)
// keeps what it held, as the kept text says.
QString ReadBackFailureText(uint32_t failure, uint32_t readBack, const char16_t* keptText,
                            const char16_t* unknownText);
// The one box of a failed write: the failure as told (its text and code), then what was read back of the
// instrument (the held text); a lost line is told to the main view after it.
void TellFailedWrite(QWidget* owner, const QString& failure, const QString& heldText, bool lineGone);
// The same with the failure's text and code in the error box's form.
void TellFailedWrite(QWidget* owner, const QString& failureText, uint32_t code, const QString& heldText,
                     bool lineGone);
