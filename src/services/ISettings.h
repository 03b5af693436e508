#pragma once
// The user's preferences and view state. Most values live in HKCU "Software\Tarnix\Velmora\..."
// (Settings, Home View Settings, General Settings, Data View Settings); the date and time display
// options and the per-parameter records are the cached system settings (foundation/SystemSettings.h);
// the display units are in "DeviceParams.ini" of the per-user application-data folder.
//
// Kinds of results, as each operation says: a registry text write gives 0, -1 (key not created) or -2
// (value not set), a text read 0, -1 (key not opened) or -2 (value missing); a "found" getter returns
// 1 when the value was stored (else 0, out then the default); a "write" setter 1 or 0. Nothing here
// shows a message. The connection operations are for the user-interface thread; the rest may be
// called from any thread.

#include "foundation/CWideString.h"
#include "services/SettingsRecords.h"
#include "sitedb/CConnectionParams.h"
#include "sitedb/CObject.h"
#include "sitedb/COleDateTime.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

// Time display mode, temperature, pressure and level unit.
using DisplayUnits = std::array<uint32_t, 4>;

class ISettings
{
public:
    virtual ~ISettings() = default;

    // "DeviceParams.ini": 1004 when it cannot be loaded; a missing key leaves its unit as it was.
    virtual int GetDisplayUnits(DisplayUnits& units) = 0;
    // 0 saved, -1 not.
    virtual int SetDisplayUnits(const DisplayUnits& units) = 0;
    // Widths as "120,80,60"; reading fills at most widths.size() items (the read's or split's failure
    // returned, -1 for an empty text).
    virtual int SetLoggingListColumnWidths(const std::vector<int>& widths) = 0;
    virtual int GetLoggingListColumnWidths(std::vector<int>& widths) = 0;
    virtual int SetSiteListColumnWidths(const std::vector<int>& widths) = 0;
    virtual int GetSiteListColumnWidths(std::vector<int>& widths) = 0;
    // The calibration panel's sensor list, as "SensorListColumnWidth"; 0 for a width the user never set.
    virtual int SetSensorListColumnWidths(const std::vector<int>& widths) = 0;
    virtual int GetSensorListColumnWidths(std::vector<int>& widths) = 0;
    // "WindowPos": ten numbers; -1 (placement unchanged) when the text does not hold ten.
    virtual int SetWindowPlacement(const WINDOWPLACEMENT& placement) = 0;
    virtual int GetWindowPlacement(WINDOWPLACEMENT& placement) = 0;
    // The remembered My Data selection: the first failing write / read, else 0.
    virtual int SetSelectedNode(const CWideString& location, const CWideString& log, uint16_t nodeKind) = 0;
    virtual int GetSelectedNode(CWideString& location, CWideString& log, uint16_t& nodeKind) = 0;
    // Times as "2009\3\5 14:7:9" (an invalid time as six -1). Reading presets mode 0 and the current
    // time; a text of fewer than six numbers leaves its time.
    virtual int SetLastDownload(uint32_t mode, const COleDateTime& start, const COleDateTime& end) = 0;
    virtual int GetLastDownload(uint32_t& mode, COleDateTime& start, COleDateTime& end) = 0;

    // The working folder and its sub-folders (made when missing); folder texts end with "/".
    virtual int SetWorkingDirectory(const CWideString& path) = 0;
    virtual int GetWorkingDirectory(CWideString& path) = 0;
    virtual CWideString GetWorkingDirectoryWithSlash() = 0;
    virtual CWideString GetSiteDataFolder() = 0;
    virtual CWideString GetExportedDataFolder() = 0;
    virtual CWideString GetConfigurationFolderPath() = 0;
    virtual CWideString GetFirmwareFolder() = 0;
    virtual CWideString GetManualsFolder() = 0;

    virtual int SetWizardLogType(uint16_t logType) = 0;
    virtual int GetWizardLogType(uint16_t& logType) = 0;
    // 1 the copied log set-up exists, 0 not, -1 without the private temporary folder; path is its path.
    virtual int GetCopiedLogPath(CWideString& path) = 0;
    virtual int SetNumberDisplayDigits(uint32_t digits) = 0;  // 0
    virtual int GetNumberDisplayDigits(uint32_t& digits) = 0; // 0; default 3
    // HKLM "Software\Tarnix\Tools": one entry per sub-key with a menu name, path, tool name and type;
    // 0 (items unchanged) when the key cannot be listed, else 1.
    virtual int GetToolsMenuItems(std::vector<ToolsMenuItem_s>& items) = 0;
    // HKLM "Service Pack": 1 found, 0 not (out unchanged).
    virtual int GetServicePack(uint32_t& servicePack) = 0;

    // System settings; each returns 1.
    virtual int GetUseCustomDateFormat(bool& value) = 0;
    virtual int SetUseCustomFormats(bool value) = 0; // date and time both
    virtual int GetCustomTimeFormat(CWideString& format) = 0;
    virtual int SetCustomTimeFormat(const CWideString& format) = 0;
    virtual int GetCustomDateFormat(CWideString& format) = 0;
    virtual int SetCustomDateFormat(const CWideString& format) = 0;
    virtual int GetTwoColsDateAndTime(bool& value) = 0;
    virtual int SetTwoColsDateAndTime(bool value) = 0;
    virtual int GetUseUtc(bool& value) = 0;
    virtual int SetUseUtc(bool value) = 0;
    virtual int GetIgnoreDst(bool& value) = 0;
    virtual int SetIgnoreDst(bool value) = 0;
    // 0-based here; stored 1-based.
    virtual int GetElapsedTimeUnits(uint32_t& units) = 0;
    virtual int SetElapsedTimeUnits(uint32_t units) = 0;
    virtual int GetListSeparatorChar(uint32_t& character) = 0;
    virtual int GetCustomListSeparator(CWideString& separator) = 0;
    // True when the effective separator differs from the user locale's list separator.
    virtual int GetUseCustomListSeparator(bool& value) = 0;
    virtual int SetCustomListSeparator(const CWideString& separator) = 0;
    // The stored "ParamCfgs" records: Get appends one record per stored one; Set copies the caller's
    // value into every stored record of the same parameter and writes the list. 1, or 0 on failure.
    virtual int GetParameterConfigs(ParameterSettingArray<CParameterDigitSetting_st>& settings) = 0;
    virtual int SetParameterConfigs(const ParameterSettingArray<CParameterDigitSetting_st>& settings) = 0;
    virtual int GetParameterConfigs2(ParameterSettingArray<CParameterColorSetting_st>& settings) = 0;
    virtual int SetParameterConfigs2(const ParameterSettingArray<CParameterColorSetting_st>& settings) = 0;

    // General Settings values; the setters return 1.
    virtual uint32_t GetDisableCheckForSyncedClock() = 0; // default 1
    virtual int SetDisableCheckForSyncedClock(uint32_t value) = 0;
    virtual uint32_t GetLargeFontForLogSensorList() = 0; // default 0
    virtual int SetLargeFontForLogSensorList(uint32_t value) = 0;
    virtual uint32_t GetPromptConnectAtStart() = 0; // default 1
    virtual int SetPromptConnectAtStart(uint32_t value) = 0;
    virtual bool GetAppendLogFiles() = 0;          // system setting
    virtual int SetAppendLogFiles(bool value) = 0; // 1
    virtual uint32_t GetDisableSplash() = 0;       // default 0
    virtual int SetDisableSplash(uint32_t value) = 0;
    virtual uint32_t GetDisableRealTimeGraphToolBar() = 0;          // default 1
    virtual int SetDisableRealTimeGraphToolBar(uint32_t value) = 0; // write

    // Data View Settings show flags: found getters (default 1) and write setters.
    virtual int GetShowFileInfo(uint32_t& value) = 0;
    virtual int SetShowFileInfo(uint32_t value) = 0;
    virtual int GetShowDeviceInfo(uint32_t& value) = 0;
    virtual int SetShowDeviceInfo(uint32_t value) = 0;
    virtual int GetShowLogCfg(uint32_t& value) = 0;
    virtual int SetShowLogCfg(uint32_t value) = 0;
    virtual int GetShowLogNotes(uint32_t& value) = 0;
    virtual int SetShowLogNotes(uint32_t value) = 0;
    // System settings; 1.
    virtual int GetShowElapsedTime(bool& value) = 0;
    virtual int SetShowElapsedTime(bool value) = 0;
    virtual int GetShowDateAndTime(bool& value) = 0;
    virtual int SetShowDateAndTime(bool value) = 0;

    // Home View Settings "DisplayParameters": "id,shown,id,shown,..."; appends an entry per new id
    // (ids with letters are skipped, a shown flag other than 0 or 1 reads as 1). 1 read, 0 not.
    virtual int GetDisplayParameters(ParameterSettingArray<CParameterDisplaySetting_st>& settings) = 0;
    virtual int SetDisplayParameters(const CWideString& text) = 0; // text write result
    virtual uint32_t GetDefaultPollUpdateRate() = 0;               // seconds; default 5
    virtual int SetDefaultPollUpdateRate(uint32_t seconds) = 0;    // 1
    // "CacheSize": found getters with the defaults 1000 and 100.
    virtual int GetCacheSize(uint32_t& size) = 0;
    virtual int SetCacheSize(uint32_t size) = 0; // write
    virtual int GetCacheSize2(uint32_t& size) = 0;
    // Percentages; a stored value above 99 gives the default (70 and 35).
    virtual uint32_t GetMyDataGraphViewHeight() = 0;
    virtual int SetMyDataGraphViewHeight(uint32_t percent) = 0; // write
    virtual uint32_t GetMyDataTreeCtrlWidth() = 0;
    virtual int SetMyDataTreeCtrlWidth(uint32_t percent) = 0; // write
    // Fields that are stored replace the caller's; 1.
    virtual int GetDataViewSettings(DataViewSettings_s& settings) = 0;
    virtual int SetDataViewSettings(const DataViewSettings_s& settings) = 0;

    // One archive root object in a file (graph templates and the like): 1 done, 0 failure.
    virtual int LoadObjectFromFile(const std::filesystem::path& path, CObject& object) = 0;
    virtual int SaveObjectToFile(const std::filesystem::path& path, CObject& object) = 0;

    // Settings values: found getters and write setters.
    virtual int GetPromptForCalibrationNote(uint32_t& value) = 0; // default 1
    virtual int SetPromptForCalibrationNote(uint32_t value) = 0;
    virtual int GetPressureSensorCalibrateOption(uint32_t& value) = 0; // default 0
    virtual int SetPressureSensorCalibrateOption(uint32_t value) = 0;

    // The copied connection, in the private temporary folder: 1 exists / written / read, else 0.
    virtual int GetCopiedConnectionPath(CWideString& path) = 0;
    virtual int SaveCopiedConnection(const CConnectionParams& connection) = 0;
    virtual int LoadCopiedConnection(CConnectionParams& connection) = 0;

    virtual int GetDataLogViewMode(uint32_t& value) = 0; // default 0
    virtual int SetDataLogViewMode(uint32_t value) = 0;
    virtual int GetFirstActivation(uint32_t& value) = 0; // default 0
    virtual int SetFirstActivation(uint32_t value) = 0;
    // "SoftwareSuggestionsEmailId", else the installation's address (HKLM Settings), else empty.
    virtual CWideString GetFeedbackEmailAddress() = 0;
    virtual uint32_t GetSelectedFeedbackType() = 0;          // default 0
    virtual int SetSelectedFeedbackType(uint32_t value) = 0; // write

    // The default connection (the "Comm" values of both hives) and the saved connections of
    // "Connections2.dat", loaded once per object; index 0 of the list is the default connection.
    virtual void ResetDefaultConnection() = 0;
    virtual CConnectionParams GetDefaultConnection() = 0;
    // The result of the last registry write (true when written).
    virtual bool SetDefaultConnection(const CConnectionParams& connection) = 0;
    virtual void GetSavedConnections(std::vector<CConnectionParams>& connections) = 0;
    // 1 found (out a copy), 0 not (out at the record defaults).
    virtual int FindSavedConnection(const CWideString& idText, CConnectionParams& connection) = 0;
    // Replaces the record of the same id or appends it, then writes the file: 1, or 0 when the file
    // could not be written (the list keeps the change). The default record also goes to "Comm".
    virtual int SaveConnection(const CConnectionParams& connection) = 0;
    virtual int SaveConnection2(const CConnectionParams& connection) = 0;
    // 1.
    virtual int DeleteSavedConnection(const CWideString& idText) = 0;
};
