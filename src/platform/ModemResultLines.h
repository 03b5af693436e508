#pragma once
// The result lines of a Hayes-compatible modem as a call reads them (platform/ModemCall.h).

#include "platform/ModemCall.h"

#include <cstdint>
#include <string>

namespace platform {

// Takes the next complete line off the front of the received text (a line ends at CR or LF); blank
// lines and echoes of commands ("AT...") are skipped. False while no complete line is left.
bool TakeModemResultLine(std::string& pending, std::string& line);

struct ModemResult
{
    enum class Kind
    {
        Progress, // CARRIER, PROTOCOL, RINGING and every other line: the call carries on
        Ok,
        Connect,
        Failure
    };
    Kind kind = Kind::Progress;
    uint32_t rate = 0;                 // Connect: the rate after the word; 0 when none or out of range
    CallCause cause = CallCause::None; // Failure: what the line says (ERROR: ModemError)
};

// What a result line says, without regard to case.
ModemResult ClassifyModemResult(const std::string& line);

} // namespace platform
