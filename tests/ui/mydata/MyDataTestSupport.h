/*
 * Gives a test a temporary working folder, the services over it and a device object ready for use.
 * SetUp makes the folder, creates the services, points the settings at the folder and only then
 * initializes the device. TearDown goes the other way, so the device is taken down before the
 * services are released.
 */
#pragma once
// A working folder of the test's own with the program's store and facade, the reference log as a real
// ".vml" file, and boxes recorded.

#include "foundation/CWideString.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ISettings.h"
#include "support/RecordingMessageSink.h"
#include "support/TempDir.h"
#include "support/TestDataFolder.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>

inline std::filesystem::path ReferenceLogPath()
{
    return TestDataFolder() / "logfile" / "reference.vml";
}

inline QString QPath(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes = "x")
{
    // The parent folders come first because an ofstream makes none. The stream is a temporary, so
    // the file is written out and closed by the end of its statement.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class MyDataFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        m_workingFolder = m_temp.Path() / "Velmora Data";
        std::filesystem::create_directories(m_workingFolder);
        ASSERT_EQ(CreateSecondaryServices(), 1);
        m_settings = GetSettingsInterface();
        ASSERT_EQ(m_settings->SetWorkingDirectory(CWideString::FromUtf8(m_workingFolder.string())), 0);
        m_siteData = m_workingFolder / "Site Data";
        std::filesystem::create_directories(m_siteData);
        ASSERT_EQ(m_device.Initialize(), 0u);
    }
    void TearDown() override
    {
        m_device.Uninitialize();
        ReleaseSecondaryServices();
    }

    // The reference log (two channels, five rows) copied into "Site Data".
    std::filesystem::path CopyReferenceLog(const std::string& name)
    {
        const std::filesystem::path target = m_siteData / name;
        std::filesystem::copy_file(ReferenceLogPath(), target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    // Declared first and so destroyed last: the folder's object outlives the device and the boxes
    // below.
    TempDir m_temp;
    std::filesystem::path m_workingFolder;
    std::filesystem::path m_siteData;
    ISettings* m_settings = nullptr;
    CMVesk m_device;
    RecordingMessageSink m_boxes;
};
