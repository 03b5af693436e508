/*
 * Declares the settings object that callers use through ISettings. Most calls come as a setter and
 * a getter for the same preference, and the private helpers below do the shared registry work:
 * text values are chosen by a SettingTextId, DWORD values by a RegistryDwordSetting. The object
 * holds a reference to a registry handler it does not own and contains the saved-connection store
 * by value. Return styles differ between the calls, so check a method's own convention before
 * testing its result.
 */
#pragma once
// The user's preferences and view state behind ISettings: registry values of the current user, the
// system settings, the display-unit file, the copied connection and the saved connections.

#include "services/CSavedConnections.h"
#include "services/CWinRegistryHandler.h"
#include "services/ISettings.h"

#include <filesystem>

// Text values of the Settings key written through WriteSettingById.
enum SettingTextId : int
{
    // The ids are spelt out because WriteSettingById accepts exactly the range 0 to 10. A new id
    // needs that range widened as well, or its write returns -99 and stores nothing.
    kSettingWindowPos = 0,
    kSettingLoggingListColumnWidth = 1,
    kSettingSiteListColumnWidth = 2,
    kSettingSelectedLocation = 3,
    kSettingSelectedLog = 4,
    kSettingSelectedNodeType = 5,
    kSettingWizardLogType = 6,
    kSettingLastDownloadMode = 7,
    kSettingLastDownloadStartTime = 8,
    kSettingLastDownloadEndTime = 9,
    kSettingLastHomeDataDisplayDecimal = 10,
};

// A DWORD value of the current user's registry and the default a missing value reads as.
struct RegistryDwordSetting
{
    // Both texts are held as bare pointers, so they must outlive the descriptor; string literals
    // do.
    const char16_t* key;
    const char16_t* name;
    // With a default of 1 and nothing stored, ReadValue gives 1, while ReadFoundValue sets its out
    // value to 1 and returns 0.
    uint32_t defaultValue;
};

// The reference member rules out assignment, and a copy would share the same registry handler.
class CSettingsStore : public ISettings
{
public:
    // The handler is kept by reference, so it must live at least as long as this store.
    explicit CSettingsStore(CWinRegistryHandler& registry);

    // Writes the text value of the id under HKCU Settings: the registry's 0, -1 or -2; -99 (nothing
    // written) for an id outside 0 to 10.
    int WriteSettingById(int id, const CWideString& text);

    int GetDisplayUnits(DisplayUnits& units) override;
    int SetDisplayUnits(const DisplayUnits& units) override;
    // The three lists share SetColumnWidths and GetColumnWidths, which tell them apart by value
    // name. The sensor list has no id in SettingTextId, unlike the logging and site lists.
    int SetLoggingListColumnWidths(const std::vector<int>& widths) override;
    int GetLoggingListColumnWidths(std::vector<int>& widths) override;
    int SetSiteListColumnWidths(const std::vector<int>& widths) override;
    int GetSiteListColumnWidths(std::vector<int>& widths) override;
    int SetSensorListColumnWidths(const std::vector<int>& widths) override;
    int GetSensorListColumnWidths(std::vector<int>& widths) override;
    int SetWindowPlacement(const WINDOWPLACEMENT& placement) override;
    int GetWindowPlacement(WINDOWPLACEMENT& placement) override;
    // Location, log and node type have separate ids, 3, 4 and 5, so a selection is made of three
    // text values and not one.
    int SetSelectedNode(const CWideString& location, const CWideString& log, uint16_t nodeKind) override;
    int GetSelectedNode(CWideString& location, CWideString& log, uint16_t& nodeKind) override;
    // Mode, start and end likewise have their own ids, 7, 8 and 9.
    int SetLastDownload(uint32_t mode, const COleDateTime& start, const COleDateTime& end) override;
    int GetLastDownload(uint32_t& mode, COleDateTime& start, COleDateTime& end) override;
    int SetWorkingDirectory(const CWideString& path) override;
    int GetWorkingDirectory(CWideString& path) override;
    CWideString GetWorkingDirectoryWithSlash() override;
    CWideString GetSiteDataFolder() override;
    CWideString GetExportedDataFolder() override;
    CWideString GetConfigurationFolderPath() override;
    CWideString GetFirmwareFolder() override;
    CWideString GetManualsFolder() override;
    int SetWizardLogType(uint16_t logType) override;
    int GetWizardLogType(uint16_t& logType) override;
    int GetCopiedLogPath(CWideString& path) override;
    int SetNumberDisplayDigits(uint32_t digits) override;
    int GetNumberDisplayDigits(uint32_t& digits) override;
    int GetToolsMenuItems(std::vector<ToolsMenuItem_s>& items) override;
    int GetServicePack(uint32_t& servicePack) override;
    int GetUseCustomDateFormat(bool& value) override;
    int SetUseCustomFormats(bool value) override;
    int GetCustomTimeFormat(CWideString& format) override;
    int SetCustomTimeFormat(const CWideString& format) override;
    int GetCustomDateFormat(CWideString& format) override;
    int SetCustomDateFormat(const CWideString& format) override;
    int GetTwoColsDateAndTime(bool& value) override;
    int SetTwoColsDateAndTime(bool value) override;
    int GetUseUtc(bool& value) override;
    int SetUseUtc(bool value) override;
    int GetIgnoreDst(bool& value) override;
    int SetIgnoreDst(bool value) override;
    int GetElapsedTimeUnits(uint32_t& units) override;
    int SetElapsedTimeUnits(uint32_t units) override;
    int GetListSeparatorChar(uint32_t& character) override;
    int GetCustomListSeparator(CWideString& separator) override;
    int GetUseCustomListSeparator(bool& value) override;
    int SetCustomListSeparator(const CWideString& separator) override;
    int GetParameterConfigs(ParameterSettingArray<CParameterDigitSetting_st>& settings) override;
    int SetParameterConfigs(const ParameterSettingArray<CParameterDigitSetting_st>& settings) override;
    int GetParameterConfigs2(ParameterSettingArray<CParameterColorSetting_st>& settings) override;
    int SetParameterConfigs2(const ParameterSettingArray<CParameterColorSetting_st>& settings) override;
    // Getters that return the value itself leave no room for a status: a caller cannot tell a
    // stored value from a default. Where that difference matters, use a getter with an out
    // parameter.
    uint32_t GetDisableCheckForSyncedClock() override;
    int SetDisableCheckForSyncedClock(uint32_t value) override;
    uint32_t GetLargeFontForLogSensorList() override;
    int SetLargeFontForLogSensorList(uint32_t value) override;
    uint32_t GetPromptConnectAtStart() override;
    int SetPromptConnectAtStart(uint32_t value) override;
    bool GetAppendLogFiles() override;
    int SetAppendLogFiles(bool value) override;
    uint32_t GetDisableSplash() override;
    int SetDisableSplash(uint32_t value) override;
    uint32_t GetDisableRealTimeGraphToolBar() override;
    int SetDisableRealTimeGraphToolBar(uint32_t value) override;
    int GetShowFileInfo(uint32_t& value) override;
    int SetShowFileInfo(uint32_t value) override;
    int GetShowDeviceInfo(uint32_t& value) override;
    int SetShowDeviceInfo(uint32_t value) override;
    int GetShowLogCfg(uint32_t& value) override;
    int SetShowLogCfg(uint32_t value) override;
    int GetShowLogNotes(uint32_t& value) override;
    int SetShowLogNotes(uint32_t value) override;
    int GetShowElapsedTime(bool& value) override;
    int SetShowElapsedTime(bool value) override;
    int GetShowDateAndTime(bool& value) override;
    int SetShowDateAndTime(bool value) override;
    int GetDisplayParameters(ParameterSettingArray<CParameterDisplaySetting_st>& settings) override;
    // Not the mirror of its getter: the setter takes text that is already composed, while
    // GetDisplayParameters fills an array of settings.
    int SetDisplayParameters(const CWideString& text) override;
    uint32_t GetDefaultPollUpdateRate() override;
    int SetDefaultPollUpdateRate(uint32_t seconds) override;
    int GetCacheSize(uint32_t& size) override;
    int SetCacheSize(uint32_t size) override;
    // This size has a getter but no setter in the class, unlike GetCacheSize.
    int GetCacheSize2(uint32_t& size) override;
    uint32_t GetMyDataGraphViewHeight() override;
    int SetMyDataGraphViewHeight(uint32_t percent) override;
    uint32_t GetMyDataTreeCtrlWidth() override;
    int SetMyDataTreeCtrlWidth(uint32_t percent) override;
    int GetDataViewSettings(DataViewSettings_s& settings) override;
    int SetDataViewSettings(const DataViewSettings_s& settings) override;
    int LoadObjectFromFile(const std::filesystem::path& path, CObject& object) override;
    // Saving takes a modifiable object just as loading does, so a caller holding a const one has
    // to copy it first.
    int SaveObjectToFile(const std::filesystem::path& path, CObject& object) override;
    int GetPromptForCalibrationNote(uint32_t& value) override;
    int SetPromptForCalibrationNote(uint32_t value) override;
    int GetPressureSensorCalibrateOption(uint32_t& value) override;
    int SetPressureSensorCalibrateOption(uint32_t value) override;
    int GetCopiedConnectionPath(CWideString& path) override;
    int SaveCopiedConnection(const CConnectionParams& connection) override;
    int LoadCopiedConnection(CConnectionParams& connection) override;
    int GetDataLogViewMode(uint32_t& value) override;
    int SetDataLogViewMode(uint32_t value) override;
    int GetFirstActivation(uint32_t& value) override;
    int SetFirstActivation(uint32_t value) override;
    CWideString GetFeedbackEmailAddress() override;
    uint32_t GetSelectedFeedbackType() override;
    int SetSelectedFeedbackType(uint32_t value) override;
    // Returns nothing, so a caller that must know the outcome has to read the default connection
    // back.
    void ResetDefaultConnection() override;
    CConnectionParams GetDefaultConnection() override;
    bool SetDefaultConnection(const CConnectionParams& connection) override;
    // The list comes back through the vector with no status, so an empty result does not say why
    // it is empty.
    void GetSavedConnections(std::vector<CConnectionParams>& connections) override;
    int FindSavedConnection(const CWideString& idText, CConnectionParams& connection) override;
    int SaveConnection(const CConnectionParams& connection) override;
    int SaveConnection2(const CConnectionParams& connection) override;
    int DeleteSavedConnection(const CWideString& idText) override;

private:
    // The reading side of WriteSettingById is private: outside callers get these texts through the
    // typed getters.
    int ReadSettingById(int id, CWideString& text);
    int SetColumnWidths(const char16_t* name, const std::vector<int>& widths);
    int GetColumnWidths(const char16_t* name, std::vector<int>& widths);
    std::filesystem::path DisplayUnitsFile() const;
    // DWORD values of HKCU: the stored value or the default; 1 stored (out set) or 0 (out the
    // default); the write as 1 or 0.
    uint32_t ReadValue(const RegistryDwordSetting& setting);
    // The out value is set in both cases, so a caller that needs no more than a usable number can
    // ignore the result.
    int ReadFoundValue(const RegistryDwordSetting& setting, uint32_t& value);
    // Here 1 is the good result, whereas WriteSettingById hands on the registry's 0, -1 or -2. The
    // two results must not be tested the same way.
    int WriteValue(const RegistryDwordSetting& setting, uint32_t value);

    // Members are initialised in declaration order, so this reference is bound before
    // m_connections is built. Keep the order if the connections are constructed from the registry.
    CWinRegistryHandler& m_registry;
    CSavedConnections m_connections;
};
