/*
 * Prepares a start-up of the application inside a temporary folder, with the registry values for
 * the working folder, splash screen and locale set beforehand. Derived fixtures extend SetUp and
 * use the static helpers to add values before they build the application's objects.
 * FixedApplicationState answers the start-up questions from plain fields, and a test reads the
 * recorded boxes back from m_boxes.
 */
#pragma once
// A start-up of the program in folders of the test's own: lock files, working folder and registry
// values, boxes recorded.
#include "app/CVelmoraApp.h"
#include "app/MainViewServices.h"
#include "foundation/CRegistryKey.h"
#include "foundation/SystemSettings.h"
#include "services/CWinRegistryHandler.h"
#include "support/RecordingMessageSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

// The application's start-up facts as a test sets them.
class FixedApplicationState : public IApplicationState
{
public:
    explicit FixedApplicationState(bool workingFolderValid, uint32_t startupMode = 0)
        : workingFolderValid(workingFolderValid), startupMode(startupMode)
    {
    }
    bool IsWorkingFolderValid() const override { return workingFolderValid; }
    void SetWorkingFolderValid(bool valid) override { workingFolderValid = valid; }
    uint32_t GetStartupMode() const override { return startupMode; }

    // Public, so a test can change the answer after construction.
    bool workingFolderValid;
    uint32_t startupMode;
};

class AppFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        m_workingFolder = m_temp.Path() / "Velmora Data";
        std::filesystem::create_directories(m_workingFolder);
        SetString(HKEY_CURRENT_USER, kVelmoraKeyPath, u"WorkingDir", m_workingFolder.u16string().c_str());
        SetDword(HKEY_CURRENT_USER, kGeneralSettingsKeyPath, u"DisableSplash", 1);
        SetLocaleId(1033);
        CRegistryKey settings;
        // Opened, not created: a missing key means there is no placement to remove. A placement
        // left by an earlier test would otherwise be restored by the next window.
        if (settings.Open(HKEY_CURRENT_USER, kSettingsPath) == 0) {
            settings.DeleteValue(u"WindowPos");
        }
    }

    static constexpr char16_t kSettingsPath[] = u"Software\\Tarnix\\Velmora\\Settings";

    // A failed ASSERT in these helpers leaves the helper alone; the calling test records the
    // failure and runs on.
    static void SetDword(RegistryRoot root, const char16_t* path, const char16_t* name, uint32_t value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(root, path), 0u);
        ASSERT_EQ(key.SetDWORDValue(name, value), 0u);
    }
    static void SetString(RegistryRoot root, const char16_t* path, const char16_t* name,
                          const char16_t* value)
    {
        CRegistryKey key;
        ASSERT_EQ(key.Create(root, path), 0u);
        ASSERT_EQ(key.SetStringValue(name, value), 0u);
    }
    static void SetLocaleId(uint32_t localeId)
    {
        SetDword(HKEY_CURRENT_USER, kSystemSettingsKeyPath, u"LocaleId", localeId);
    }

    // Gives the path without creating the folder.
    std::filesystem::path LockFolder() const { return m_temp.Path() / "run"; }

    TempDir m_temp;
    std::filesystem::path m_workingFolder;
    RecordingMessageSink m_boxes;
};
