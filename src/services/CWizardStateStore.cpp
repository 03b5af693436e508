/*
 * Saves and loads the data of two set-up wizards, each wizard in a file of its own. The log file
 * holds several records and the index saved last, so a save reads the whole file, changes one
 * record and writes everything back. The level file holds a single record and is simply replaced.
 * Each method builds its path first and hands back the store code of the step that failed.
 */
#include "services/CWizardStateStore.h"

#include "services/StoreFiles.h"
#include "services/StoreResultCodes.h"
#include "sitedb/CPersistWizard2.h"

namespace {

constexpr char kLogWizardFile[] = "LgCfgWizard.dat";
constexpr char kLevelWizardFile[] = "LevelCfgWizard.dat";

int WizardFilePath(const char* name, std::filesystem::path& path)
{
    std::filesystem::path folder;
    if (GetAppDataFolder(folder) != kStoreOk) {
        return kStoreNoAppDataFolder;
    }
    path = folder / name;
    return kStoreOk;
}

} // namespace

int CWizardStateStore::SaveLogSetupWizardData(uint16_t index, const CLogConfigurationData_s& data)
{
    std::filesystem::path path;
    if (const int result = WizardFilePath(kLogWizardFile, path); result != kStoreOk) {
        return result;
    }
    // The other entries come from the file; a damaged one is replaced by what could be read.
    CPersistWizard2 wizard;
    (void)ReadStoreFile(path, wizard, DamagedFile::SetAside);
    wizard.lastSavedIndex = index;
    if (index < wizard.records.size()) {
        wizard.records[index] = data;
    }
    return WriteStoreFile(path, wizard);
}

int CWizardStateStore::LoadLogSetupWizardData(uint16_t index, CLogConfigurationData_s& data)
{
    std::filesystem::path path;
    if (const int result = WizardFilePath(kLogWizardFile, path); result != kStoreOk) {
        return result;
    }
    CPersistWizard2 wizard;
    if (const int result = ReadStoreFile(path, wizard, DamagedFile::SetAside); result != kStoreOk) {
        return result;
    }
    // Index 0 asks for the entry saved last: after a save at index 3, loading 0 gives records[3].
    // An entry beyond the records gives default data, still with kStoreOk.
    const uint16_t entry = index == 0 ? wizard.lastSavedIndex : index;
    data = entry < wizard.records.size() ? wizard.records[entry] : CLogConfigurationData_s();
    return kStoreOk;
}

int CWizardStateStore::SaveLevelSetupWizardData(const CLevelConfigurationData_s& data)
{
    std::filesystem::path path;
    if (const int result = WizardFilePath(kLevelWizardFile, path); result != kStoreOk) {
        return result;
    }
    CLevelConfigurationData_s copy = data;
    return WriteStoreFile(path, copy);
}

int CWizardStateStore::LoadLevelSetupWizardData(CLevelConfigurationData_s& data)
{
    std::filesystem::path path;
    if (const int result = WizardFilePath(kLevelWizardFile, path); result != kStoreOk) {
        return result;
    }
    // Reads straight into the caller's object, unlike the log load, which touches data only after
    // a good read.
    return ReadStoreFile(path, data, DamagedFile::SetAside);
}
