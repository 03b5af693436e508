#pragma once
// The export of a loaded log (configuration, notes and data) as a human-readable text file or a CSV
// file, section by section: file information, device properties, log configuration, notes, data. The
// mode follows the output path's extension (ExportLayout.h). The file is complete or not there: a
// failed write ends the export with its code and leaves whatever stood at the path before.

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"
#include "logfile/CTWLogFileDataAndCfg.h"

#include <cstdint>

class ExportFile;

namespace TWSystem {
class CTWLogFile;
}

// Section flags.
inline constexpr uint32_t EXPORT_FILE_INFO = 1;   // report and log-file properties
inline constexpr uint32_t EXPORT_DEVICE_INFO = 2; // device properties
inline constexpr uint32_t EXPORT_LOG_CONFIG = 4;  // log configuration, level and other settings
inline constexpr uint32_t EXPORT_NOTES = 8;
inline constexpr uint32_t EXPORT_DATA = 16;

// The interval that means the whole log: 1970-01-01 00:00:00.000 to the last device time. The pair
// 1970-01-01 .. 2020-01-01 00:00:00.000 that older callers pass means the whole log too.
inline constexpr SYSTEMTIME kExportWholeLogStart = {1970, 1, 4, 1, 0, 0, 0, 0};
inline constexpr SYSTEMTIME kExportWholeLogEnd = {2106, 2, 0, 7, 6, 28, 15, 0};
bool IsWholeLogInterval(const SYSTEMTIME& start, const SYSTEMTIME& end);

// Writes the selected sections of the log into a new file at path (an existing one is replaced).
// 0x80004003 for a null log or path, 0x81020001 for an empty path, 0x81020004 when the file cannot be
// created, the first write failure (0x8007nnnn), else the result of the last section (0 when none ran).
uint32_t ExportLogToTextFile(const TWSystem::CTWLogFile* log, const CWideString& path, uint32_t flags,
                             const SYSTEMTIME& start, const SYSTEMTIME& end);

// The sections, each writing into the open export file (0 when written; a write failure shows in the
// file's result).
uint32_t ExportFileInfoSection(ExportFile& file, const TWSystem::CTWLogFile& log, uint32_t flags);
uint32_t ExportNotesSection(ExportFile& file, const TWSystem::CTWLogFile& log, uint32_t flags,
                            const SYSTEMTIME& start, const SYSTEMTIME& end);
uint32_t ExportConfigurationSection(ExportFile& file, const TWSystem::CTWLogFile& log, uint32_t flags);
// 0x80004003 when flags lack EXPORT_DATA.
uint32_t ExportDataSection(ExportFile& file, const TWSystem::CTWLogFile& log, uint32_t flags,
                           const SYSTEMTIME& start, const SYSTEMTIME& end);

// The blocks of the configuration section.
void ExportLogTypeSettings(ExportFile& file, const TWSystem::CTWLogFile& log);
void ExportLevelReferenceV1(ExportFile& file, const TWSystem::CTWLogFile& log);
void ExportLevelReference(ExportFile& file, const TWSystem::CTWLogFile& log);
void ExportOtherLogSettings(ExportFile& file, const TWSystem::CTWLogFile& log);

// One data cell, ChnlColWidth characters wide: the value with the parameter's decimals, and for a
// status of 3 or more the status abbreviation in parentheses after it.
CWideString FormatDataCellText(const LogDataValue& value, uint16_t parameterId);
// The decimals of the parameter's display record; 6 without one.
uint32_t GetParameterDecimals(uint16_t parameterId);

// The contact lines after the sensor-error warning of the data section (an installation setting;
// none by default), set at start-up. Each is written with an indent of six blanks.
void SetExportSupportContactLines(const CDynArray<CWideString>& lines);
const CDynArray<CWideString>& GetExportSupportContactLines();
