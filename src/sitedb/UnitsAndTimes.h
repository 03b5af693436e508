#pragma once
// Unit and time helpers of the stored-data classes.

#include "foundation/SystemTypes.h"

// 1970-01-01 00:00:00.000 UTC as the user sees it (local time, daylight saving after the IgnoreDST
// setting read at each call): the default date of calibration and log-type records.
SYSTEMTIME GetEpochDisplayTime();
