#pragma once
// Writing a user note into the log that is active on an instrument: the note's record becomes the body
// the instrument appends (BuildUserNotePayload) and goes out through the device's write-note command.

#include "logfile/CTWStdNote.h"

#include <cstdint>

namespace TWSystem {

class CDeviceComm;

// The body's failure (kFailure for a note that is not a user note, kResultInvalidNoteFormat for one too
// long) with nothing sent, else the device's result (kDevNoActiveLog when no log is active).
uint32_t WriteUserNoteToActiveLog(CDeviceComm& device, const CTWStdNote& note);

} // namespace TWSystem
