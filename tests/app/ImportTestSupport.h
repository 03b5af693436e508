/*
 * Gives import tests their input and their surroundings. One function copies the reference log
 * under another site name, another reads a file's raw bytes, and the fixture points the settings
 * at the test's working folder and creates the "Site Data" tree in it. A derived test writes logs
 * below m_siteData, runs the code it checks, and asks FiledLogs what the location master then
 * holds for a site.
 */
#pragma once
// Real ".vml" logs of a chosen site, made from the reference log, and a working folder with its
// services.
#include "AppTestSupport.h"

#include "logfile/CTWLogFile.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ISettings.h"
#include "support/TestDataFolder.h"

#include <cstdlib>
#include <fstream>

// Writes a copy of the reference log that names the site.
inline void WriteSiteLog(const std::filesystem::path& path, const std::u16string& site)
{
    const std::filesystem::path reference = TestDataFolder() / "logfile" / "reference.vml";
    TWSystem::CTWLogFile log;
    // A failed ASSERT leaves only this function, not the calling test, which then goes on without
    // the file.
    ASSERT_EQ(log.Load(CWideString::FromUtf8(reference.string()), kLoadFull), 0u);
    LogDataSiteHeader header;
    CDynArray<LogChannelHeader> channels;
    ASSERT_EQ(log.GetSiteHeader(header), 0u);
    ASSERT_EQ(log.GetChannelHeaders(channels), 0u);
    header.siteName = CWideString(std::u16string_view(site));
    log.SetDataHeaders(header, channels);
    // The site name is set both in the data header and in meta tag 9, so that the two agree.
    log.SetMetaTag(9, CVariant(CWideString(std::u16string_view(site)))); // SiteName
    std::filesystem::create_directories(path.parent_path());
    ASSERT_EQ(log.SaveAs(CWideString::FromUtf8(path.string()), true, true), 0u);
}

inline std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WorkingFolderFixture : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_EQ(CreateSecondaryServices(), 1);
        ASSERT_EQ(
            GetSettingsInterface()->SetWorkingDirectory(CWideString::FromUtf8(m_workingFolder.string())), 0);
        m_siteData = m_workingFolder / "Site Data";
        std::filesystem::create_directories(m_siteData / "Post Corrected Files");
    }
    void TearDown() override { ReleaseSecondaryServices(); }

    static CWideString Text(const std::filesystem::path& path)
    {
        return CWideString::FromUtf8(path.string());
    }

    // The log file names filed under the site.
    static std::vector<std::u16string> FiledLogs(const std::u16string& site)
    {
        CLocation location;
        std::vector<std::u16string> names;
        // A site that cannot be found gives an empty list, just as a site without logs does.
        if (GetLocationMasterInterface()->GetSite(CWideString(std::u16string_view(site)), location) == 0) {
            for (const auto& logFile : location.logFiles) {
                names.emplace_back(logFile->fileName.View());
            }
        }
        return names;
    }

    std::filesystem::path m_siteData;
};
