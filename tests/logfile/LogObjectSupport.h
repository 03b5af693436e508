#pragma once
// Helpers of the log-object and export tests: a small reference log, note records, and the settings
// that make export texts the same on every machine.

#include "foundation/CGuid.h"
#include "foundation/CVariant.h"
#include "foundation/CalendarTime.h"
#include "foundation/SystemSettings.h"
#include "foundation/UserLocale.h"
#include "logfile/CTWLogFile.h"
#include "logfile/CTWLogNotesRecord.h"
#include "logfile/CTWUserNotes.h"
#include "texts/Texts.h"

#include "LogFileTestSupport.h"
#include "support/ScopedEnvironment.h"
#include "support/SystemTimes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace logtest {

// {6D1C3B52-8F0A-4E77-9A21-3C5D7E9F1B24}
inline GUID ReferenceLogGuid()
{
    GUID guid;
    CGuid::Parse(u"{6D1C3B52-8F0A-4E77-9A21-3C5D7E9F1B24}", guid);
    return guid;
}

inline constexpr uint32_t kReferenceStart = 1767261600; // 2026-01-01 10:00:00 UTC

// A standard note (types 1 to 9) of the time and body.
inline TWSystem::CTWLogNotesRecord StdNote(uint32_t seconds, uint8_t type, const Bytes& body = {})
{
    Bytes r = {0};
    AppendBE32(r, seconds);
    AppendBE16(r, 0);
    r.push_back(type);
    r.insert(r.end(), body.begin(), body.end());
    r[0] = static_cast<uint8_t>(r.size());
    TWSystem::CTWLogNotesRecord record;
    EXPECT_EQ(record.Parse(r.data(), static_cast<uint32_t>(r.size())), 0u);
    return record;
}

// A free-text user note of the time.
inline TWSystem::CTWLogNotesRecord TextNote(uint32_t seconds, const std::u16string& text)
{
    TWSystem::CTWUserNote_Text note;
    EXPECT_EQ(note.Create(CWideString(std::u16string_view(text))), 0u);
    TWSystem::CTWLogNotesRecord record = note.GetRecord();
    record.SetTimeStamp(CDeviceTime(seconds, 0));
    return record;
}

// The tags of the reference log that the configuration export reads.
inline void FillReferenceTags(TWSystem::CTWLogFileCfg& cfg)
{
    cfg.SetNewLogGuid(ReferenceLogGuid());
    cfg.SetMetaTag(1, CVariant(static_cast<uint16_t>(2)));                 // MetaVersion
    cfg.SetMetaTag(3, CVariant(u"Pellix at North"));                       // DeviceName
    cfg.SetMetaTag(5, CVariant(static_cast<uint32_t>(10654321)));          // DeviceSerialNum
    cfg.SetMetaTag(6, CVariant(static_cast<uint16_t>(4)));                 // DeviceTypeId
    cfg.SetMetaTag(7, CVariant(static_cast<uint16_t>(215)));               // FirmwareRev
    cfg.SetMetaTag(8, CVariant(static_cast<uint16_t>(3)));                 // HardwareRev
    cfg.SetMetaTag(9, CVariant(u"North"));                                 // SiteName
    cfg.SetMetaTag(11, CVariant(u"ana"));                                  // CreatorUserName
    cfg.SetMetaTag(12, CVariant(u"FIELD-PC"));                             // CreatorComputerName
    cfg.SetMetaTag(13, CVariant(u"Velmora"));                              // ApplicationName
    cfg.SetMetaTag(14, CVariant(u"1.0.0.0"));                              // ApplicationVer
    cfg.SetMetaTag(15, CVariant(MakeSystemTime(2025, 12, 31, 16, 30, 0))); // CreateDateTime
    cfg.SetMetaTag(18, CVariant(static_cast<uint16_t>(4)));                // LevelMeasurementMode
    cfg.SetMetaTag(19, CVariant(1.0f));                                    // SpecificGravity
    cfg.SetMetaTag(20, CVariant(static_cast<uint32_t>(3)));                // LevelReferenceMode
    cfg.SetMetaTag(22, CVariant(12.5f));                                   // LevelReferenceVal
    cfg.SetMetaTag(23, CVariant(static_cast<uint16_t>(38)));               // LevelUnitId (ft)
    cfg.SetMetaTag(252, CVariant(u"UTC"));                                 // LogSetupTimeZone
    cfg.SetMetaTag(254, CVariant(static_cast<uint16_t>(1)));               // DeviceAddress
    cfg.SetMetaTag(257, CVariant(static_cast<uint16_t>(12)));              // LogSetupMemoryUsedPct
    cfg.SetMetaTag(258, CVariant(static_cast<uint16_t>(3)));               // LogSetupBatteryUsedPct
}

// The reference log: a linear log of two channels (pressure in psi, temperature in C) with five rows
// a minute apart, the fourth holding a sensor error, and three notes, one of two lines.
inline void FillReferenceLog(TWSystem::CTWLogFile& log)
{
    FillLinearConfiguration(log);
    FillReferenceTags(log);
    LogDataSiteHeader site;
    site.version = 2;
    site.deviceTypeId = 4;
    site.deviceSerialNumber = 654321;
    site.siteName = u"North";
    CDynArray<LogChannelHeader> channels;
    channels.Add(LogChannelHeader{0, 3, 2, 17, 654321});
    channels.Add(LogChannelHeader{1, 3, 1, 1, 654321});
    log.SetDataHeaders(site, channels);
    const float pressure[] = {14.25f, 14.5f, 14.75f, 15.0f, 15.125f};
    const float temperature[] = {12.5f, 12.25f, 12.0f, -0.5f, 11.75f};
    for (uint32_t k = 0; k < 5; ++k) {
        TWSystem::CTWLogFileDataRow row;
        row.SetTime(CDeviceTime(kReferenceStart + 60 * k, 0));
        row.SetCellCount(2);
        row.SetValue(0, LogDataValue{pressure[k], 0});
        row.SetValue(1, LogDataValue{temperature[k], k == 3 ? 3u : 0u});
        log.AddDataRow(row);
    }
    CDynArray<TWSystem::CTWLogNotesRecord> notes;
    notes.Add(StdNote(kReferenceStart - 30, TWSystem::kNoteDeviceReset));
    notes.Add(TextNote(kReferenceStart + 90, u"Site visit\nbattery swapped"));
    notes.Add(StdNote(kReferenceStart + 300, TWSystem::kNoteLogCommand, {0xF0, 0x14}));
    log.SetNoteRecords(notes);
}

// Files of this process cannot grow past the limit while the object lives: writes beyond it fail
// (EFBIG) as they would on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

// The names of the files in a folder, sorted.
inline std::vector<std::string> FileNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline CWideString UserNameAna()
{
    return CWideString(u"ana");
}

// Settings that make export texts the same everywhere: UTC, "yyyy-MM-dd HH:mm:ss", list separator
// ";", English texts, a fresh registry per test.
class ExportSettingsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InstallBuiltInTextTables(); }

    void SetUp() override
    {
        ResetSystemSettingsCache();
        m_savedLocale = GetUserLocale();
        SetUserLocale(UserLocaleInfo());
        ASSERT_EQ(SetUseCustomDateFormat(true), 0u);
        ASSERT_EQ(SetCustomDateFormat(u"yyyy-MM-dd"), 0u);
        ASSERT_EQ(SetUseCustomTimeFormat(true), 0u);
        ASSERT_EQ(SetCustomTimeFormat(u"HH:mm:ss"), 0u);
        ASSERT_EQ(SetUseUTC(true), 0u);
        ASSERT_EQ(SetCustomListSeparator(u";"), 0u);
        TWSystem::SetUserNoteNameSource(&UserNameAna);
    }

    void TearDown() override
    {
        TWSystem::SetUserNoteNameSource(nullptr);
        SetUserLocale(m_savedLocale);
        ResetSystemSettingsCache();
    }

    std::filesystem::path Dir() const { return m_temp.Path(); }
    CWideString At(const std::string& name) const { return PathText(m_temp.Path() / name); }

    TempDir m_temp;
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", m_temp.Path().c_str()};
    ScopedEnvironment m_defaults{"VELMORA_MACHINE_DEFAULTS", nullptr};
    ScopedEnvironment m_zone{"TZ", "UTC"};
    UserLocaleInfo m_savedLocale;
};

} // namespace logtest
