#pragma once
// What the log benchmarks share: a folder of their own, the peak resident memory of the process (VmHWM) and its reset, and a
// linear log of rows x channels one second apart written as a ".vml" file.

#include "foundation/CDeviceTime.h"
#include "logfile/CTWLogFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <string>

namespace bench {

// A line of /proc/self/status ("VmHWM", "VmRSS") in MiB.
inline double StatusMiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
        }
    }
    return 0.0;
}

// The resident memory when the peak was last reset.
inline double g_residentAtReset = 0.0;

// Peak resident memory since the last reset, in MiB.
inline double PeakMiB()
{
    return StatusMiB("VmHWM");
}

// What the benchmark added at its peak: the peak above the resident memory it started with (the
// program's own code and tables are not the benchmark's).
inline double AddedPeakMiB()
{
    return PeakMiB() - g_residentAtReset;
}

// Hands freed memory back first, so that the peak is that of the benchmark and not of what ran before.
inline void ResetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    g_residentAtReset = StatusMiB("VmRSS");
}

// A new folder of the benchmark's own under /tmp; ends the process when none can be made.
inline std::filesystem::path MakeBenchFolder()
{
    char pattern[] = "/tmp/velmora-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::cerr << "could not make the benchmark folder\n";
        std::exit(1);
    }
    return pattern;
}

// Rows from start on, cell c of row k holding value(k, c); ends the process when it cannot be written.
template <typename Value>
void WriteLinearLog(const std::filesystem::path& path, uint32_t rows, uint16_t channels, uint32_t start,
                    Value value)
{
    TWSystem::CTWLogFile log;
    log.SetLogType(kLogTypeLinear, kConfigModeStandard);
    log.SetLogName(u"Bench");
    log.SetNotesSize(4096);
    log.SetLinearSettings(LogIntervalSetting{1000, 0});
    CDynArray<LogChannelHeader> headers;
    for (uint16_t c = 0; c < channels; ++c) {
        log.AddChannel(1, static_cast<uint16_t>(c + 1));
        headers.Add(LogChannelHeader{c, 3, static_cast<uint16_t>(c + 1), 1, 100000u + c});
    }
    LogDataSiteHeader site;
    site.siteName = u"Bench site";
    log.SetDataHeaders(site, headers);
    CDynArray<TWSystem::CTWLogFileDataRow> data;
    data.SetSize(rows);
    for (uint32_t k = 0; k < rows; ++k) {
        TWSystem::CTWLogFileDataRow& row = data[k];
        row.SetTime(CDeviceTime(start + k, 0));
        row.SetCellCount(channels);
        for (uint16_t c = 0; c < channels; ++c) {
            row.SetValue(c, LogDataValue{value(k, c), 0});
        }
    }
    log.SetDataRows(data);
    log.SetFilePath(CWideString::FromUtf8(path.string()));
    if (log.Save() != 0) {
        std::cerr << "could not write the benchmark log\n";
        std::exit(1);
    }
}

} // namespace bench
