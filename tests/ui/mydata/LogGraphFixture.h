/*
 * Gives the log graph tests a process environment confined to a temporary folder, and a real log
 * file to read. The environment variables are set by member initializers, so they are in place
 * before SetUp starts the services and the device object; TearDown stops both in reverse order.
 * WriteLog fills the cells from TemperatureAt and PressureAt, so a test can work out expected
 * values with the same functions. SetGraphVersionInFile needs a graph file that was saved
 * beforehand.
 */
#pragma once
// A working folder of its own with one downloaded log, "Site Data/Well 7/Jan.vml", written with the
// program's log writer: site "Well 7", log "Jan", serial number 1234, eleven rows 90 s apart from
// 2026-03-02 08:00:00 UTC and the columns temperature (10 to 20), BaroCalc Depth and pressure (100 to
// 120). Settings, application data and the working folder are the test's own; the store object of the
// process is made for the test and released after it.

#include "foundation/CVariant.h"
#include "foundation/MessageStringTable.h"
#include "foundation/SystemSettings.h"
#include "foundation/WorkingFolder.h"
#include "logfile/CTWLogFile.h"
#include "logfile/MetaTagIds.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"

#include "support/ScopedEnvironment.h"
#include "support/SystemTimes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace loggraphtest {

inline constexpr uint16_t kTemperature = 1;
inline constexpr uint16_t kPressure = 2;
inline constexpr uint16_t kCelsius = 1;
inline constexpr uint16_t kPsi = 17;
inline constexpr uint32_t kFirstRowTime = 1772438400; // 2026-03-02 08:00:00 UTC
// In seconds; WriteLog multiplies by 1000 for the log's interval setting, giving 90000. The last
// of the eleven rows lies 10 * 90 = 900 s after the first.
inline constexpr uint32_t kRowSpacing = 90;
inline constexpr int kRows = 11;

// Small whole numbers are exact in a float, so tests may compare these values for equality.
inline float TemperatureAt(int row)
{
    return 10.0f + static_cast<float>(row);
}
inline float PressureAt(int row)
{
    return 100.0f + 2.0f * static_cast<float>(row);
}

class LogGraphFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // XDG_RUNTIME_DIR points at this folder, and setting the variable does not create it.
        std::filesystem::create_directories(m_temp.Path() / "runtime");
        SelectMessageStringTable(0);
        // Drops settings cached under an earlier test's configuration folder; TearDown does the
        // same so that none from this folder outlive it.
        ResetSystemSettingsCache();
        std::filesystem::create_directories(SiteFolder());
        ASSERT_EQ(SetWorkingDirectory(CWideString::FromUtf8(WorkingFolder().string()).GetBuffer()), 0u);
        ASSERT_EQ(CreateSecondaryServices(), 1);
        ASSERT_EQ(m_device.Initialize(), 0u);
        // An ASSERT that fails inside WriteLog ends only WriteLog, not its caller. As the last
        // step here, it leaves nothing of the setup to run on.
        WriteLog(LogPath());
    }
    void TearDown() override
    {
        m_device.Uninitialize();
        ReleaseSecondaryServices();
        ResetSystemSettingsCache();
    }

    std::filesystem::path WorkingFolder() const { return m_temp.Path() / "work"; }
    std::filesystem::path SiteFolder() const { return WorkingFolder() / "Site Data" / "Well 7"; }
    std::filesystem::path LogPath() const { return SiteFolder() / "Jan.vml"; }
    std::filesystem::path GraphFile() const { return SiteFolder() / "Jan.vml.graph"; }
    CWideString LogPathText() const { return CWideString::FromUtf8(LogPath().string()); }

    // The program writes only graphs of version 1: another version word is put into the file by hand,
    // right after the class name that introduces graph 0.
    void SetGraphVersionInFile(uint16_t version)
    {
        std::string bytes;
        {
            // The inner block closes the input stream before the same file is opened again and
            // truncated.
            std::ifstream in(GraphFile(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::string name = "CGraphProperties";
        const size_t at = bytes.find(name);
        // Must stop here when the name is missing, because the index arithmetic below would
        // otherwise start from npos.
        ASSERT_NE(at, std::string::npos);
        // The version word is stored low byte first: version 2 is written as 02 00.
        bytes[at + name.size()] = static_cast<char>(version & 0xFF);
        bytes[at + name.size() + 1] = static_cast<char>(version >> 8);
        std::ofstream(GraphFile(), std::ios::binary | std::ios::trunc) << bytes;
    }

    static void WriteLog(const std::filesystem::path& path, uint32_t serialNumber = 1234)
    {
        TWSystem::CTWLogFile log;
        log.SetLogType(kLogTypeLinear, kConfigModeStandard);
        log.SetLogName(CWideString(u"Jan"));
        log.SetLinearSettings(LogIntervalSetting{kRowSpacing * 1000, 0});
        for (uint16_t channel = 1; channel <= 3; ++channel) {
            log.AddChannel(1, channel);
        }
        log.SetMetaTag(kMetaTagCreateDateTime, CVariant(MakeSystemTime(2026, 3, 1, 16, 30, 0)));
        LogDataSiteHeader site;
        site.version = 2;
        site.deviceTypeId = 4;
        site.deviceSerialNumber = serialNumber;
        site.siteName = u"Well 7";
        CDynArray<LogChannelHeader> channels;
        // The order of these headers is the order of the cells in each row, so it has to agree
        // with the SetValue indexes below: 0 temperature, 1 depth, 2 pressure.
        channels.Add(LogChannelHeader{0, 1, kTemperature, kCelsius, serialNumber});
        channels.Add(LogChannelHeader{1, 5000, 5001, 38, serialNumber});
        channels.Add(LogChannelHeader{2, 1, kPressure, kPsi, serialNumber});
        ASSERT_EQ(log.SetDataHeaders(site, channels), 0u);
        for (int r = 0; r < kRows; ++r) {
            TWSystem::CTWLogFileDataRow row;
            row.SetTime(CDeviceTime(kFirstRowTime + kRowSpacing * r, 0));
            row.SetCellCount(3);
            row.SetValue(0, LogDataValue{TemperatureAt(r), 0});
            row.SetValue(1, LogDataValue{5.0f + static_cast<float>(r), 0});
            row.SetValue(2, LogDataValue{PressureAt(r), 0});
            ASSERT_EQ(log.AddDataRow(row), 0u);
        }
        ASSERT_EQ(log.SaveAs(CWideString::FromUtf8(path.string()), false, true), 0u);
    }

    // Declared before m_temp, so it is destroyed after the folder has gone; TearDown uninitializes
    // it while the folder still exists.
    CMVesk m_device;

private:
    // Must stay ahead of the guards below, because members are initialized in declaration order
    // and those take their paths from it.
    TempDir m_temp;
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", (m_temp.Path() / "config").string()};
    ScopedEnvironment m_machineDefaults{"VELMORA_MACHINE_DEFAULTS", nullptr};
    ScopedEnvironment m_data{"XDG_DATA_HOME", (m_temp.Path() / "data").string()};
    ScopedEnvironment m_runtime{"XDG_RUNTIME_DIR", (m_temp.Path() / "runtime").string()};
    ScopedEnvironment m_timeZone{"TZ", "UTC"};
};

} // namespace loggraphtest
