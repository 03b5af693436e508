#pragma once
// Result codes of the log files (texts in the error-text table) and the guard that turns an exception
// inside a log-file operation into its code.

#include "foundation/ResultCodes.h"

#include <cstdint>

inline constexpr uint32_t kLogInvalidPath = 0x81020001; // "Invalid path or filename."
inline constexpr uint32_t kLogFileMissing = 0x81020002; // "File does not exist."
inline constexpr uint32_t kLogOpenFailed = 0x81020004;  // "Failure to open file."
inline constexpr uint32_t kLogBadHeader = 0x81020005;   // "Invalid log file header format."
inline constexpr uint32_t kLogBadConfiguration =
    0x81020006;                                         // "An error was found in the log file configuration."
inline constexpr uint32_t kLogBadNotes = 0x81020007;    // "An error was found in the log file notes."
inline constexpr uint32_t kLogBadData = 0x81020008;     // "An error was found in the log file data."
inline constexpr uint32_t kLogNoEndMarker = 0x81020009; // "The log file end marker not found."
inline constexpr uint32_t kLogBadSize = 0x8102000A;     // "The log file size is in error."
inline constexpr uint32_t kLogUnexpected = 0x8102006D;  // "An unexpected error occurred - log file."
inline constexpr uint32_t kLogInvalidName = 0x81020070; // "Invalid log file name."
inline constexpr uint32_t kLogInvalidType = 0x81020071; // "Invalid log file type."
inline constexpr uint32_t kLogInvalidInterval = 0x81020072;     // "Invalid log file interval."
inline constexpr uint32_t kLogInvalidMetaType = 0x81020076;     // "Invalid log file meta type."
inline constexpr uint32_t kLogInvalidIndex = 0x81020079;        // "Invalid index - log file."
inline constexpr uint32_t kLogMetaNotFound = 0x8102007B;        // "Log file meta field not found."
inline constexpr uint32_t kLogBadFormatVersion = 0x81020081;    // "Invalid log file format version."
inline constexpr uint32_t kLogUnsupportedDataMode = 0x8102008F; // "Unsupported log file data mode."
inline constexpr uint32_t kLogRowReadFailed =
    0x81020091;                                      // "Failed to read requested data row from log file."
inline constexpr uint32_t kLogTooLarge = 0x81020092; // "Log file is too large."
inline constexpr uint32_t kLogWrapNotSupported = 0x8102009A;    // "Wrap not supported."
inline constexpr uint32_t kLogBadAverageCount = 0x8102009B;     // "Invalid linear average sample count."
inline constexpr uint32_t kLogBadSampleInterval = 0x8102009C;   // "Invalid sample interval."
inline constexpr uint32_t kLogBadEventSampleCount = 0x8102009D; // "Invalid event log sample count."
inline constexpr uint32_t kLogNoParameters = 0x810200A0;        // "Log file - no parameters loaded."
inline constexpr uint32_t kLogCursorModeOperation =
    0x810200A2; // "Log file - invalid operation in cursor mode."
inline constexpr uint32_t kLogRowChannelMismatch =
    0x810200AB; // "Merge Failed - row channel mismatch in merge blk."

// Successes that callers may want to tell apart.
inline constexpr uint32_t kLogNoDataRows = 0x01020082;
inline constexpr uint32_t kLogMergeOnlyB = 0x010200A9;
inline constexpr uint32_t kLogMergeOnlyA = 0x010200AA;

// What a log-file operation returns for an exception caught inside it.
inline constexpr uint32_t kLogException = 0x8000FFFF;

inline bool LogFailed(uint32_t result)
{
    return (result & 0x80000000u) != 0;
}

// Runs the operation; an exception that escapes it (out of memory among them) gives kLogException.
template <typename Operation> uint32_t GuardLogOperation(Operation&& operation)
{
    try {
        return operation();
    } catch (...) {
        return kLogException;
    }
}
