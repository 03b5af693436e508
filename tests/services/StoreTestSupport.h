/*
 * Points the configuration, data, runtime and state variables below one temporary folder, so a
 * test's stores stay apart from the user's. Before the test body, SetUp chooses the message texts,
 * drops cached settings and changes into a new working folder. The path helpers lead to the same
 * places as the variables, and the static helpers seed registry values or read and write raw
 * files.
 */
#pragma once
// Each store test runs with registry hives, application data, a private runtime folder and a working
// folder of its own, and the English message texts.

#include "foundation/CRegistryKey.h"
#include "foundation/MessageStringTable.h"
#include "foundation/SystemSettings.h"
#include "foundation/WorkingFolder.h"
#include "texts/Texts.h"

#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallBuiltInTextTables();
        SelectMessageStringTable(0);
        ResetSystemSettingsCache();
        std::filesystem::create_directories(WorkingFolder());
        std::filesystem::create_directories(RuntimeFolder());
        // The folder must exist before the process can change into it; 0 means success.
        ASSERT_EQ(SetWorkingDirectory(CWideString::FromUtf8(WorkingFolder().string()).GetBuffer()), 0u);
    }
    void TearDown() override { ResetSystemSettingsCache(); }

    std::filesystem::path WorkingFolder() const { return m_temp.Path() / "work"; }
    std::filesystem::path ConfigurationFolder() const { return WorkingFolder() / "Configuration"; }
    std::filesystem::path AppDataFolder() const { return m_temp.Path() / "data" / "Tarnix" / "Velmora"; }
    std::filesystem::path RuntimeFolder() const { return m_temp.Path() / "runtime"; }
    std::filesystem::path HiveFolder() const { return m_temp.Path() / "config"; }

    static std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
    {
        // A missing file gives an empty vector, just as an empty file does.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A failed ASSERT returns from this helper only; the calling test goes on.
    static void PutDword(RegistryRoot root, const char16_t* key, const char16_t* name, uint32_t value)
    {
        CRegistryKey k;
        ASSERT_EQ(k.Create(root, key), ERROR_SUCCESS);
        ASSERT_EQ(k.SetDWORDValue(name, value), ERROR_SUCCESS);
    }
    static void PutText(RegistryRoot root, const char16_t* key, const char16_t* name, const CWideString& text)
    {
        CRegistryKey k;
        ASSERT_EQ(k.Create(root, key), ERROR_SUCCESS);
        ASSERT_EQ(k.SetStringValue(name, text.GetBuffer()), ERROR_SUCCESS);
    }
    // Replaces an existing file but creates no folders. The temporary stream closes at the end of
    // the statement, so the bytes can be read back on return.
    static void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Declared first because the initialisers below use its path; it is also destroyed last.
    TempDir m_temp;
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", (m_temp.Path() / "config").string()};
    ScopedEnvironment m_machineDefaults{"VELMORA_MACHINE_DEFAULTS", nullptr};
    ScopedEnvironment m_data{"XDG_DATA_HOME", (m_temp.Path() / "data").string()};
    ScopedEnvironment m_runtime{"XDG_RUNTIME_DIR", (m_temp.Path() / "runtime").string()};
    ScopedEnvironment m_state{"XDG_STATE_HOME", (m_temp.Path() / "state").string()};
};
