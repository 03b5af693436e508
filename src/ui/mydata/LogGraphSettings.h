#pragma once
// The graph settings of one downloaded log: the file beside the log ("<log>.vml.graph"), read through
// the settings store and replaced by the default graph template when it cannot be used; the log's
// plotted parameters; and the log's key as the graph configuration dialog names the file.

#include "foundation/CWideString.h"
#include "services/LogFileTables.h"
#include "sitedb/CGraphStackProperties.h"
#include "sitedb/CSensorPortParameter_s.h"

#include <QString>

#include <vector>

// The parameter of a barometric-adjustment column, plotted as Barometric Pressure.
inline constexpr uint16_t kBaroCalcPressureParameterId = 5000;
inline constexpr uint16_t kBarometricPressureParameterId = 16;
// The BaroCalc Depth column: not plotted.
inline constexpr uint16_t kBaroCalcDepthParameterId = 5001;

// One record per plotted column (sensor type, parameter, unit and name) and, at the same index, the
// column's cell index in every data row.
struct LogGraphParameters
{
    std::vector<CSensorPortParameter_s> parameters;
    std::vector<int> columnMap;
};

LogGraphParameters BuildLogGraphParameters(const CTarnixLogFileColumnHeaderRecord& headers);

// The log path with ".graph" appended.
CWideString GraphSettingsPathOfLog(const CWideString& logPath);

// Fills the settings from the log's graph file when it reads, holds graph 0 and graph 0 has version 1;
// from the default graph template otherwise. An empty title of graph 0 then becomes the log's file
// name, and the channels of parameters the log does not plot go.
void LoadLogGraphSettings(const CWideString& logPath, const std::vector<CSensorPortParameter_s>& parameters,
                          CGraphStackProperties& settings);
// 1 when written to the log's graph file, 0 without a log path or when the write fails.
int SaveLogGraphSettings(const CWideString& logPath, CGraphStackProperties& settings);

// The log path relative to the "Site Data" folder, without ".vml": both are matched ignoring case and
// must occur exactly once, otherwise the key is empty. The key keeps the path's own letter case.
QString GraphDialogLogKey(const QString& logPath, const QString& siteDataFolder);
