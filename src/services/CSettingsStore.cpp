/*
 * Reads and writes the program's settings, which live in the registry, an ini file, private
 * temporary files and the system-settings and working-folder functions. Numbered text settings go
 * through WriteSettingById and ReadSettingById, while DWORD settings are each described by a
 * constant with key, name and default that ReadValue, ReadFoundValue and WriteValue take.
 * Connection calls are passed on to m_connections, which works on the same registry handler.
 * Success is not the same number everywhere: the text settings give 0, while the DWORD and
 * system-setting calls give 1, so a caller has to check the method it uses.
 */
#include "services/CSettingsStore.h"

#include "foundation/LocaleFormat.h"
#include "foundation/SystemSettings.h"
#include "foundation/WorkingFolder.h"
#include "services/PrivateTempFolder.h"
#include "services/StoreFiles.h"
#include "services/StoreResultCodes.h"
#include "sitedb/ArchiveFile.h"
#include "sitedb/CGenIniFileReader.h"
#include "sitedb/UnitsAndTimes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cwctype>
#include <string>

namespace {

constexpr char16_t kSettingsKey[] = u"Software\\Tarnix\\Velmora\\Settings";
constexpr char16_t kHomeViewKey[] = u"Software\\Tarnix\\Velmora\\Home View Settings";
constexpr char16_t kDataViewKey[] = u"Software\\Tarnix\\Velmora\\Data View Settings";
constexpr char16_t kToolsKey[] = u"Software\\Tarnix\\Tools";

// The position in this array is the setting id: id 3 reads and writes SelectedLocation. A name
// inserted in the middle would shift the later ids to other registry values, so the order must
// stay in step with the kSetting constants.
constexpr std::array<const char16_t*, 11> kSettingTextNames = {u"WindowPos",
                                                               u"LoggingListColumnWidth",
                                                               u"SiteListColumnWidth",
                                                               u"SelectedLocation",
                                                               u"SelectedLog",
                                                               u"SelectedNodeType",
                                                               u"WizardLogType",
                                                               u"LastDownloadMode",
                                                               u"LastDownloadStartTime",
                                                               u"LastDownloadEndTime",
                                                               u"LastHomeDataDisplayDecimal"};
constexpr int kUnknownSettingId = -99;
// Beside the numbered values: the sensor list's widths, which have no id of their own.
constexpr char16_t kSensorListColumnWidthName[] = u"SensorListColumnWidth";

// The position here is also the position in DisplayUnits, so units[2] is stored as PressureUnit.
// The loops run over the size of units, which must not exceed the size of this array.
constexpr std::array<const char16_t*, 4> kDisplayUnitKeys = {u"TimeDisplayMode", u"TemperatureUnit",
                                                             u"PressureUnit", u"LevelUnit"};
constexpr uint32_t kIniLineBuffer = 1000;

constexpr char16_t kCopiedConnectionFile[] = u"VelmoraCopyConnection.dat";
constexpr char16_t kCopiedLogFile[] = u"VelmoraCopyLog.vml";

// DWORD values of HKCU with their defaults.
constexpr RegistryDwordSetting kDisableCheckForSyncedClock{kGeneralSettingsKeyPath,
                                                           u"DisableCheckForSyncedClock", 1};
constexpr RegistryDwordSetting kLargeFontForLogSensorList{kGeneralSettingsKeyPath,
                                                          u"LargeFontForLogSensorList", 0};
constexpr RegistryDwordSetting kPromptConnectAtStart{kGeneralSettingsKeyPath, u"PromptConnectAtStart", 1};
constexpr RegistryDwordSetting kDisableSplash{kGeneralSettingsKeyPath, u"DisableSplash", 0};
constexpr RegistryDwordSetting kDisableRealTimeGraphToolBar{kSettingsKey, u"DisableRealTimeGraphToolBar", 1};
constexpr RegistryDwordSetting kDefaultPollUpdateRate{kHomeViewKey, u"DefaultPollUpdateRate", 5};
constexpr RegistryDwordSetting kMyDataGraphViewHeight{kSettingsKey, u"MyDataGraphViewHeight", 70};
constexpr RegistryDwordSetting kMyDataTreeCtrlWidth{kSettingsKey, u"MyDataTreeCtrlWidth", 35};
constexpr RegistryDwordSetting kSelectedFeedbackType{kSettingsKey, u"SelectedFeedbackType", 0};
constexpr RegistryDwordSetting kShowFileInfo{kDataViewKey, u"ShowFileInfo", 1};
constexpr RegistryDwordSetting kShowDeviceInfo{kDataViewKey, u"ShowDeviceInfo", 1};
constexpr RegistryDwordSetting kShowLogCfg{kDataViewKey, u"ShowLogCfg", 1};
constexpr RegistryDwordSetting kShowLogNotes{kDataViewKey, u"ShowLogNotes", 1};
constexpr RegistryDwordSetting kCacheSize{kHomeViewKey, u"CacheSize", 1000};
// This is the same registry value as kCacheSize with another default. With nothing stored,
// GetCacheSize gives 1000 and GetCacheSize2 gives 100; once SetCacheSize has stored a number, both
// give that number.
constexpr RegistryDwordSetting kCacheSize2{kHomeViewKey, u"CacheSize", 100};
constexpr RegistryDwordSetting kPromptForCalibrationNote{kSettingsKey, u"PromptForCalibrationNote", 1};
constexpr RegistryDwordSetting kPressureSensorCalibrateOption{kSettingsKey, u"PressureSensorCalibrateOption",
                                                              0};
constexpr RegistryDwordSetting kDataLogViewMode{kSettingsKey, u"DataLogViewMode", 0};
constexpr RegistryDwordSetting kFirstActivation{kSettingsKey, u"First Activation", 0};

// The highest percentage that the two view-size getters accept: 99 is returned as stored, 100 is
// replaced by the default.
constexpr uint32_t kMaxPercent = 99;
constexpr size_t kMaxListSeparatorLength = 3;

// One letter anywhere is enough, so "12a" counts and "12" does not. GetDisplayParameters uses this
// to reject an item before it is turned into a number.
bool HasLetter(const std::u16string& text)
{
    for (char16_t c : text) {
        if (std::iswalpha(static_cast<wint_t>(c))) {
            return true;
        }
    }
    return false;
}

int ToInt(const std::u16string& text)
{
    return CWideString(text).ToInt();
}

CWideString FolderText(const std::filesystem::path& folder)
{
    // Joining with an empty path adds the closing separator: "/data" becomes "/data/". A folder
    // that already ends in one is not given a second, and an empty folder stays empty.
    return CWideString::FromUtf8((folder / "").string());
}

CWideString WorkingSubFolder(uint32_t (*folderOf)(std::filesystem::path&))
{
    // The result code of folderOf is not used. The path starts empty, so a function that fails
    // without setting it makes the caller receive an empty text.
    std::filesystem::path folder;
    (void)folderOf(folder);
    return FolderText(folder);
}

// Six numbers "year\month\day hour:minute:second"; a text that ends before the sixth leaves time as
// it was; six numbers that form no date make it invalid.
void ParseDateTimeText(const CWideString& stored, COleDateTime& time)
{
    constexpr std::array<char16_t, 5> kSeparators = {u'\\', u'\\', u' ', u':', u':'};
    const std::u16string text(stored.View());
    std::array<int, 6> values{};
    size_t position = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        // The position lies past the end once the text is used up. For "2024\3\5" the third number
        // takes the rest, and the fourth pass returns here, before SetDateTime can change the
        // caller's time.
        if (position >= text.size()) {
            return;
        }
        // Each number ends at its own separator, or at the end of the text when that separator is
        // not found. "2024\3\5 14:7:9" is cut into 2024, 3, 5, 14, 7 and 9, where the sixth number
        // has no separator and takes what is left.
        size_t end = i < kSeparators.size() ? text.find(kSeparators[i], position) : std::u16string::npos;
        if (end == std::u16string::npos) {
            end = text.size();
        }
        values[i] = ToInt(text.substr(position, end - position));
        position = end + 1;
    }
    time.SetDateTime(values[0], values[1], values[2], values[3], values[4], values[5]);
}

CWideString FormatDateTimeText(const COleDateTime& time)
{
    CWideString text;
    // An invalid time is stored as six times -1. ParseDateTimeText reads that back as six numbers
    // that form no date, so an invalid time is still invalid after a save and a load.
    if (!time.IsValid()) {
        text.Format(u"%d\\%d\\%d %d:%d:%d", -1, -1, -1, -1, -1, -1);
    } else {
        text.Format(u"%d\\%d\\%d %d:%d:%d", time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(),
                    time.GetMinute(), time.GetSecond());
    }
    return text;
}

CWideString DecimalText(int64_t value)
{
    CWideString text;
    text.Format(u"%d", value);
    return text;
}

} // namespace

CSettingsStore::CSettingsStore(CWinRegistryHandler& registry) : m_registry(registry), m_connections(registry)
{
}

int CSettingsStore::WriteSettingById(int id, const CWideString& text)
{
    // The id is checked before it is used as an index. An id outside the table gives
    // kUnknownSettingId and leaves the registry alone.
    if (id < 0 || id >= static_cast<int>(kSettingTextNames.size())) {
        return kUnknownSettingId;
    }
    return m_registry.SetStringValue(HKEY_CURRENT_USER, kSettingsKey, kSettingTextNames[id], text);
}

int CSettingsStore::ReadSettingById(int id, CWideString& text)
{
    return m_registry.GetStringValue(HKEY_CURRENT_USER, kSettingsKey, kSettingTextNames[id], text);
}

// Display units.

std::filesystem::path CSettingsStore::DisplayUnitsFile() const
{
    std::filesystem::path folder;
    // An empty path stands for "no folder", and both display-unit methods test for it before they
    // touch a file.
    return GetAppDataFolder(folder) == kStoreOk ? folder / "DeviceParams.ini" : std::filesystem::path();
}

int CSettingsStore::GetDisplayUnits(DisplayUnits& units)
{
    const std::filesystem::path path = DisplayUnitsFile();
    CGenIniFileReader file(kIniLineBuffer);
    if (path.empty() || file.LoadFile(CWideString::FromUtf8(path.string())) != 0) {
        return kStoreCannotOpen;
    }
    for (size_t i = 0; i < units.size(); ++i) {
        CWideString value;
        // A key that is not in the file leaves its unit as the caller passed it, so units should
        // hold sensible values before the call.
        if (file.GetValue(kDisplayUnitKeys[i], value) == 0) {
            units[i] = static_cast<uint32_t>(value.ToInt());
        }
    }
    return kStoreOk;
}

int CSettingsStore::SetDisplayUnits(const DisplayUnits& units)
{
    const std::filesystem::path path = DisplayUnitsFile();
    if (path.empty()) {
        return -1;
    }
    const CWideString fileName = CWideString::FromUtf8(path.string());
    // The file is loaded before the new values are set, so they are put on top of what it already
    // holds.
    CGenIniFileReader file(kIniLineBuffer);
    (void)file.LoadFile(fileName); // a missing file is written new
    for (size_t i = 0; i < units.size(); ++i) {
        // The cast stores a number above 2147483647 as a negative one, for example 4294967295 as
        // -1. GetDisplayUnits casts back to unsigned and so gets the first number again.
        file.SetValue(kDisplayUnitKeys[i], DecimalText(static_cast<int32_t>(units[i])));
    }
    // SaveFile reports success as 1, while this method reports it as 0, so the result is
    // translated here.
    return file.SaveFile(fileName) == 1 ? 0 : -1;
}

// Column widths, window placement, selection, last download.

int CSettingsStore::SetColumnWidths(const char16_t* name, const std::vector<int>& widths)
{
    CWideString text = u"";
    for (size_t i = 0; i < widths.size(); ++i) {
        CWideString item;
        // Only items after the first bring a comma with them: widths of 120, 80 and 60 become
        // "120,80,60". An empty vector is stored as an empty text.
        item.Format(i == 0 ? u"%d" : u",%d", widths[i]);
        text += item;
    }
    return m_registry.SetStringValue(HKEY_CURRENT_USER, kSettingsKey, name, text);
}

int CSettingsStore::GetColumnWidths(const char16_t* name, std::vector<int>& widths)
{
    CWideString text;
    if (const int result = m_registry.GetStringValue(HKEY_CURRENT_USER, kSettingsKey, name, text); result != 0) {
        return result;
    }
    CDynArray<CWideString> items;
    if (const int result = SplitCommaList(text, items); result != 0) {
        return result;
    }
    // The size of widths decides how many numbers are taken, so the caller must size it first.
    // With three slots and a stored "120,80" the third slot keeps its old value; numbers beyond
    // the last slot are ignored.
    for (uint32_t i = 0; i < items.GetCount() && i < widths.size(); ++i) {
        widths[i] = items[i].ToInt();
    }
    return 0;
}

int CSettingsStore::SetLoggingListColumnWidths(const std::vector<int>& widths)
{
    return SetColumnWidths(kSettingTextNames[kSettingLoggingListColumnWidth], widths);
}

int CSettingsStore::GetLoggingListColumnWidths(std::vector<int>& widths)
{
    return GetColumnWidths(kSettingTextNames[kSettingLoggingListColumnWidth], widths);
}

int CSettingsStore::SetSiteListColumnWidths(const std::vector<int>& widths)
{
    return SetColumnWidths(kSettingTextNames[kSettingSiteListColumnWidth], widths);
}

int CSettingsStore::GetSiteListColumnWidths(std::vector<int>& widths)
{
    return GetColumnWidths(kSettingTextNames[kSettingSiteListColumnWidth], widths);
}

int CSettingsStore::SetSensorListColumnWidths(const std::vector<int>& widths)
{
    return SetColumnWidths(kSensorListColumnWidthName, widths);
}

int CSettingsStore::GetSensorListColumnWidths(std::vector<int>& widths)
{
    return GetColumnWidths(kSensorListColumnWidthName, widths);
}

int CSettingsStore::SetWindowPlacement(const WINDOWPLACEMENT& placement)
{
    CWideString text;
    // The order of these ten numbers is the stored format. GetWindowPlacement scans them in the
    // same order, so both must change together, and texts stored earlier would then be read
    // differently.
    text.Format(u"%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", placement.flags, placement.showCommand,
                placement.minimisedPosition.x, placement.minimisedPosition.y, placement.maximisedPosition.x,
                placement.maximisedPosition.y, placement.normalPosition.left, placement.normalPosition.top,
                placement.normalPosition.right, placement.normalPosition.bottom);
    return WriteSettingById(kSettingWindowPos, text);
}

int CSettingsStore::GetWindowPlacement(WINDOWPLACEMENT& placement)
{
    CWideString text;
    if (const int result = ReadSettingById(kSettingWindowPos, text); result != 0) {
        return result;
    }
    // The numbers are scanned into a local record so that the caller's placement changes only
    // after all ten were read. A text that is cut short gives -1 and leaves placement alone.
    WINDOWPLACEMENT read;
    const std::string utf8 = text.ToUtf8();
    if (std::sscanf(utf8.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &read.flags, &read.showCommand,
                    &read.minimisedPosition.x, &read.minimisedPosition.y, &read.maximisedPosition.x,
                    &read.maximisedPosition.y, &read.normalPosition.left, &read.normalPosition.top,
                    &read.normalPosition.right, &read.normalPosition.bottom) != 10) {
        return -1;
    }
    // The length is not part of the stored text, so it is filled in here.
    read.length = kWindowPlacementLength;
    placement = read;
    return 0;
}

int CSettingsStore::SetSelectedNode(const CWideString& location, const CWideString& log, uint16_t nodeKind)
{
    // The three values are written one by one and the first failure ends the call. What was
    // written before it stays, so a new location can then stand beside the earlier log.
    if (const int result = WriteSettingById(kSettingSelectedLocation, location); result != 0) {
        return result;
    }
    if (const int result = WriteSettingById(kSettingSelectedLog, log); result != 0) {
        return result;
    }
    return WriteSettingById(kSettingSelectedNodeType, DecimalText(nodeKind));
}

int CSettingsStore::GetSelectedNode(CWideString& location, CWideString& log, uint16_t& nodeKind)
{
    if (const int result = ReadSettingById(kSettingSelectedLocation, location); result != 0) {
        return result;
    }
    if (const int result = ReadSettingById(kSettingSelectedLog, log); result != 0) {
        return result;
    }
    CWideString kind;
    const int result = ReadSettingById(kSettingSelectedNodeType, kind);
    // A failed read of the kind gives 0 here, but a failure of the location or the log returns
    // earlier and leaves nodeKind as it was.
    nodeKind = result == 0 ? static_cast<uint16_t>(kind.ToInt()) : 0;
    return result;
}

int CSettingsStore::SetLastDownload(uint32_t mode, const COleDateTime& start, const COleDateTime& end)
{
    // The writes stop at the first failure and keep what is already stored. The mode goes through
    // a signed number, and GetLastDownload turns it back into an unsigned one.
    if (const int result =
            WriteSettingById(kSettingLastDownloadMode, DecimalText(static_cast<int32_t>(mode)));
        result != 0) {
        return result;
    }
    if (const int result = WriteSettingById(kSettingLastDownloadStartTime, FormatDateTimeText(start));
        result != 0) {
        return result;
    }
    return WriteSettingById(kSettingLastDownloadEndTime, FormatDateTimeText(end));
}

int CSettingsStore::GetLastDownload(uint32_t& mode, COleDateTime& start, COleDateTime& end)
{
    // The results get usable values before anything is read. If the stored start time is missing,
    // for example, the caller has the stored mode and the current time as both start and end. A
    // date text that ends too early keeps the current time as well, because ParseDateTimeText then
    // changes nothing.
    mode = 0;
    start = COleDateTime::GetCurrentTime();
    end = start;
    CWideString text;
    if (const int result = ReadSettingById(kSettingLastDownloadMode, text); result != 0) {
        return result;
    }
    mode = static_cast<uint32_t>(text.ToInt());
    if (const int result = ReadSettingById(kSettingLastDownloadStartTime, text); result != 0) {
        return result;
    }
    ParseDateTimeText(text, start);
    if (const int result = ReadSettingById(kSettingLastDownloadEndTime, text); result != 0) {
        return result;
    }
    ParseDateTimeText(text, end);
    return 0;
}

// The working folder.

int CSettingsStore::SetWorkingDirectory(const CWideString& path)
{
    ::SetWorkingDirectory(path.IsNull() ? u"" : path.GetBuffer());
    return 0;
}

int CSettingsStore::GetWorkingDirectory(CWideString& path)
{
    path = GetWorkingDirectoryWithSlash();
    return 0;
}

CWideString CSettingsStore::GetWorkingDirectoryWithSlash()
{
    // The leading :: names the free function. Without it the name would mean this class's own
    // method, which does not fit the function pointer that WorkingSubFolder takes. The folder
    // getters below follow the same pattern.
    return WorkingSubFolder(::GetWorkingDirectory);
}
CWideString CSettingsStore::GetSiteDataFolder()
{
    return WorkingSubFolder(::GetSiteDataFolder);
}
CWideString CSettingsStore::GetExportedDataFolder()
{
    return WorkingSubFolder(::GetExportedDataFolder);
}
CWideString CSettingsStore::GetConfigurationFolderPath()
{
    return WorkingSubFolder(::GetConfigurationFolder);
}
CWideString CSettingsStore::GetFirmwareFolder()
{
    return WorkingSubFolder(::GetFirmwareFolder);
}
CWideString CSettingsStore::GetManualsFolder()
{
    return WorkingSubFolder(::GetManualsFolder);
}

int CSettingsStore::SetWizardLogType(uint16_t logType)
{
    return WriteSettingById(kSettingWizardLogType, DecimalText(logType));
}

int CSettingsStore::GetWizardLogType(uint16_t& logType)
{
    CWideString text;
    const int result = ReadSettingById(kSettingWizardLogType, text);
    // When nothing could be read, logType keeps the caller's value and only the result shows it.
    if (result == 0) {
        logType = static_cast<uint16_t>(text.ToInt());
    }
    return result;
}

int CSettingsStore::GetCopiedLogPath(CWideString& path)
{
    std::filesystem::path folder;
    // There are three outcomes: -1 with an empty path when there is no private folder, 0 with a
    // full path when the file does not exist yet, and 1 when it does. A caller about to write the
    // file can therefore use the path after a 0.
    if (!GetPrivateTempFolder(folder)) {
        path = u"";
        return -1;
    }
    const std::filesystem::path file = folder / CWideString(kCopiedLogFile).ToUtf8();
    path = CWideString::FromUtf8(file.string());
    std::error_code error;
    return std::filesystem::exists(file, error) ? 1 : 0;
}

int CSettingsStore::SetNumberDisplayDigits(uint32_t digits)
{
    m_registry.SetDwordValue(HKEY_CURRENT_USER, kHomeViewKey, u"NumberDisplayDigits", digits);
    return 0;
}

int CSettingsStore::GetNumberDisplayDigits(uint32_t& digits)
{
    if (!m_registry.GetDwordValue(HKEY_CURRENT_USER, kHomeViewKey, u"NumberDisplayDigits", digits)) {
        // A value that is not stored counts as three digits, so the caller gets a usable number
        // and the result 0 in both cases.
        digits = 3;
    }
    return 0;
}

int CSettingsStore::GetToolsMenuItems(std::vector<ToolsMenuItem_s>& items)
{
    std::vector<CWideString> tools;
    // When the subkeys cannot be listed, items is left as it was and the result is 0. Otherwise
    // items is replaced, possibly by an empty list, and the result is 1.
    if (!m_registry.EnumSubKeys(HKEY_LOCAL_MACHINE, kToolsKey, tools)) {
        return 0;
    }
    items.clear();
    for (const CWideString& tool : tools) {
        CWideString keyPath;
        keyPath.Format(u"%s\\%s", kToolsKey, tool);
        ToolsMenuItem_s item;
        // The table pairs each value name with the field it fills. Its pointers refer to the item
        // of this pass, so it has to be built inside the loop.
        const std::array<std::pair<const char16_t*, CWideString*>, 6> values = {
            {{u"MenuName", &item.menuName},
             {u"MenuShortCut", &item.menuShortCut},
             {u"MenuTip", &item.menuTip},
             {u"Path", &item.path},
             {u"ToolName", &item.toolName},
             {u"ToolType", &item.toolType}}};
        bool complete = true;
        for (const auto& [name, field] : values) {
            // Once one value could not be read, complete stays false and the && skips the
            // remaining reads.
            complete = complete &&
                       m_registry.GetStringValue(HKEY_LOCAL_MACHINE, keyPath.GetBuffer(), name, *field) == 0;
        }
        // All six values must exist, but only four of them must also have text. A tool with an
        // empty shortcut or tip is listed; one without a menu name, path, tool name or type is
        // left out without any message.
        if (complete && !item.menuName.IsEmpty() && !item.path.IsEmpty() && !item.toolName.IsEmpty() &&
            !item.toolType.IsEmpty()) {
            items.push_back(item);
        }
    }
    return 1;
}

int CSettingsStore::GetServicePack(uint32_t& servicePack)
{
    return m_registry.GetDwordValue(HKEY_LOCAL_MACHINE, kVelmoraKeyPath, u"Service Pack", servicePack) ? 1
                                                                                                       : 0;
}

// System settings.

int CSettingsStore::GetUseCustomDateFormat(bool& value)
{
    // SetUseCustomFormats gives the date and the time the same flag, so the date's flag answers
    // for both as long as they are set through that method.
    value = ::GetUseCustomDateFormat();
    return 1;
}

int CSettingsStore::SetUseCustomFormats(bool value)
{
    ::SetUseCustomDateFormat(value);
    ::SetUseCustomTimeFormat(value);
    return 1;
}

int CSettingsStore::GetCustomTimeFormat(CWideString& format)
{
    format = ::GetCustomTimeFormat();
    return 1;
}

int CSettingsStore::SetCustomTimeFormat(const CWideString& format)
{
    ::SetCustomTimeFormat(format.GetBuffer());
    return 1;
}

int CSettingsStore::GetCustomDateFormat(CWideString& format)
{
    format = ::GetCustomDateFormat();
    return 1;
}

int CSettingsStore::SetCustomDateFormat(const CWideString& format)
{
    ::SetCustomDateFormat(format.GetBuffer());
    return 1;
}

int CSettingsStore::GetTwoColsDateAndTime(bool& value)
{
    value = ::GetTwoColsDateAndTime();
    return 1;
}

int CSettingsStore::SetTwoColsDateAndTime(bool value)
{
    ::SetTwoColsDateAndTime(value);
    return 1;
}

int CSettingsStore::GetUseUtc(bool& value)
{
    value = ::GetUseUTC();
    return 1;
}

int CSettingsStore::SetUseUtc(bool value)
{
    ::SetUseUTC(value);
    return 1;
}

int CSettingsStore::GetIgnoreDst(bool& value)
{
    value = ::GetIgnoreDST();
    return 1;
}

int CSettingsStore::SetIgnoreDst(bool value)
{
    ::SetIgnoreDST(value);
    return 1;
}

int CSettingsStore::GetElapsedTimeUnits(uint32_t& units)
{
    // Callers count the units from 0 and the system setting counts them from 1: a stored 1 is
    // returned as 0. SetElapsedTimeUnits adds the 1 again, so the two must change together.
    units = ::GetElapsedTimeUnits() - 1;
    return 1;
}

int CSettingsStore::SetElapsedTimeUnits(uint32_t units)
{
    ::SetElapsedTimeUnits(units + 1);
    return 1;
}

int CSettingsStore::GetListSeparatorChar(uint32_t& character)
{
    character = ::GetListSeparatorChar();
    return 1;
}

int CSettingsStore::GetCustomListSeparator(CWideString& separator)
{
    separator = ::GetCustomListSeparator();
    return 1;
}

int CSettingsStore::GetUseCustomListSeparator(bool& value)
{
    value = ::IsCustomListSeparator();
    return 1;
}

int CSettingsStore::SetCustomListSeparator(const CWideString& separator)
{
    ::SetCustomListSeparator(separator.GetBuffer());
    return 1;
}

int CSettingsStore::GetParameterConfigs(ParameterSettingArray<CParameterDigitSetting_st>& settings)
{
    CDynArray<ParamCfg_s> stored;
    if (GetParamCfgs(stored) != 0) {
        return 0;
    }
    // The entries are appended and settings is not cleared first, so a caller who wants only the
    // stored parameters must pass an empty array.
    for (uint32_t i = 0; i < stored.GetCount(); ++i) {
        settings.push_back(std::make_unique<CParameterDigitSetting_st>(
            CParameterDigitSetting_st{stored[i].paramId, stored[i].decimals}));
    }
    return 1;
}

int CSettingsStore::SetParameterConfigs(const ParameterSettingArray<CParameterDigitSetting_st>& settings)
{
    // The stored table is read first and written back with only its decimals open to change, so
    // the colours that SetParameterConfigs2 saves in the same table are kept. A setting whose id
    // is not in the table adds no entry.
    CDynArray<ParamCfg_s> stored;
    if (GetParamCfgs(stored) != 0) {
        return 0;
    }
    for (uint32_t i = 0; i < stored.GetCount(); ++i) {
        (void)LookupParameterSetting(stored[i].paramId, &stored[i].decimals, settings);
    }
    return SetParamCfgs(stored) == 0 ? 1 : 0;
}

int CSettingsStore::GetParameterConfigs2(ParameterSettingArray<CParameterColorSetting_st>& settings)
{
    CDynArray<ParamCfg_s> stored;
    if (GetParamCfgs(stored) != 0) {
        return 0;
    }
    for (uint32_t i = 0; i < stored.GetCount(); ++i) {
        settings.push_back(std::make_unique<CParameterColorSetting_st>(
            CParameterColorSetting_st{stored[i].paramId, stored[i].colour}));
    }
    return 1;
}

int CSettingsStore::SetParameterConfigs2(const ParameterSettingArray<CParameterColorSetting_st>& settings)
{
    CDynArray<ParamCfg_s> stored;
    if (GetParamCfgs(stored) != 0) {
        return 0;
    }
    for (uint32_t i = 0; i < stored.GetCount(); ++i) {
        // The first setting with the same id wins and ends the search. A parameter without a
        // matching setting keeps its stored colour, and its decimals are not touched in either
        // case.
        for (const auto& setting : settings) {
            if (setting && setting->parameterId == stored[i].paramId) {
                stored[i].colour = setting->colour;
                break;
            }
        }
    }
    return SetParamCfgs(stored) == 0 ? 1 : 0;
}

// DWORD values.

uint32_t CSettingsStore::ReadValue(const RegistryDwordSetting& setting)
{
    uint32_t value = setting.defaultValue;
    // After a failed read the default is taken from the setting again, so the result does not
    // depend on what the call left in value.
    return m_registry.GetDwordValue(HKEY_CURRENT_USER, setting.key, setting.name, value)
               ? value
               : setting.defaultValue;
}

int CSettingsStore::ReadFoundValue(const RegistryDwordSetting& setting, uint32_t& value)
{
    // The result tells where the number came from: 1 for a stored value, 0 for the default. A 0 is
    // no error, since value can be used in both cases.
    if (m_registry.GetDwordValue(HKEY_CURRENT_USER, setting.key, setting.name, value)) {
        return 1;
    }
    value = setting.defaultValue;
    return 0;
}

int CSettingsStore::WriteValue(const RegistryDwordSetting& setting, uint32_t value)
{
    return m_registry.SetDwordValue(HKEY_CURRENT_USER, setting.key, setting.name, value) ? 1 : 0;
}

uint32_t CSettingsStore::GetDisableCheckForSyncedClock()
{
    return ReadValue(kDisableCheckForSyncedClock);
}

int CSettingsStore::SetDisableCheckForSyncedClock(uint32_t value)
{
    // The result of the write is not passed on: this setter gives 1 either way, while others such
    // as SetShowFileInfo return what WriteValue gives.
    WriteValue(kDisableCheckForSyncedClock, value);
    return 1;
}

uint32_t CSettingsStore::GetLargeFontForLogSensorList()
{
    return ReadValue(kLargeFontForLogSensorList);
}

int CSettingsStore::SetLargeFontForLogSensorList(uint32_t value)
{
    WriteValue(kLargeFontForLogSensorList, value);
    return 1;
}

uint32_t CSettingsStore::GetPromptConnectAtStart()
{
    return ReadValue(kPromptConnectAtStart);
}

int CSettingsStore::SetPromptConnectAtStart(uint32_t value)
{
    WriteValue(kPromptConnectAtStart, value);
    return 1;
}

bool CSettingsStore::GetAppendLogFiles()
{
    // The :: is essential: without it this method would call itself without end.
    return ::GetAppendLogFiles();
}

int CSettingsStore::SetAppendLogFiles(bool value)
{
    ::SetAppendLogFiles(value);
    return 1;
}

uint32_t CSettingsStore::GetDisableSplash()
{
    return ReadValue(kDisableSplash);
}

int CSettingsStore::SetDisableSplash(uint32_t value)
{
    WriteValue(kDisableSplash, value);
    return 1;
}

uint32_t CSettingsStore::GetDisableRealTimeGraphToolBar()
{
    return ReadValue(kDisableRealTimeGraphToolBar);
}

int CSettingsStore::SetDisableRealTimeGraphToolBar(uint32_t value)
{
    return WriteValue(kDisableRealTimeGraphToolBar, value);
}

int CSettingsStore::GetShowFileInfo(uint32_t& value)
{
    // The four "show" values of the data view have the default 1, so a part that was never
    // configured counts as shown, with 0 as the result.
    return ReadFoundValue(kShowFileInfo, value);
}
int CSettingsStore::SetShowFileInfo(uint32_t value)
{
    return WriteValue(kShowFileInfo, value);
}

int CSettingsStore::GetShowDeviceInfo(uint32_t& value)
{
    return ReadFoundValue(kShowDeviceInfo, value);
}

int CSettingsStore::SetShowDeviceInfo(uint32_t value)
{
    return WriteValue(kShowDeviceInfo, value);
}
int CSettingsStore::GetShowLogCfg(uint32_t& value)
{
    return ReadFoundValue(kShowLogCfg, value);
}
int CSettingsStore::SetShowLogCfg(uint32_t value)
{
    return WriteValue(kShowLogCfg, value);
}

int CSettingsStore::GetShowLogNotes(uint32_t& value)
{
    return ReadFoundValue(kShowLogNotes, value);
}

int CSettingsStore::SetShowLogNotes(uint32_t value)
{
    return WriteValue(kShowLogNotes, value);
}

int CSettingsStore::GetShowElapsedTime(bool& value)
{
    value = ::GetShowElapsedTime();
    return 1;
}

int CSettingsStore::SetShowElapsedTime(bool value)
{
    ::SetShowElapsedTime(value);
    return 1;
}

int CSettingsStore::GetShowDateAndTime(bool& value)
{
    value = ::GetShowDateAndTime();
    return 1;
}

int CSettingsStore::SetShowDateAndTime(bool value)
{
    ::SetShowDateAndTime(value);
    return 1;
}

int CSettingsStore::GetDisplayParameters(ParameterSettingArray<CParameterDisplaySetting_st>& settings)
{
    CWideString stored;
    // The handler reports success as 0, while this method uses 1 for a stored value that was
    // found. A missing value is parsed as an empty text and adds nothing.
    const int result =
        m_registry.GetStringValue(HKEY_CURRENT_USER, kHomeViewKey, u"DisplayParameters", stored) == 0 ? 1 : 0;
    std::u16string text = result == 1 ? std::u16string(stored.View()) : std::u16string();
    // The added comma closes the last item, because the loop runs only while a comma is left.
    // "12,1,15,0" gives id 12 with flag 1, then id 15 with flag 0, and leaves an empty text that
    // ends the loop.
    text += u',';
    // Pairs "id,shown": the id must be a number; a shown flag other than 0 or 1 counts as 1.
    auto takeItem = [&text]() {
        const size_t comma = text.find(u',');
        // Without a comma the whole rest is the item. On an empty text this gives an empty item,
        // which is how an id without a flag at the very end gets an empty flag.
        const size_t end = comma == std::u16string::npos ? text.size() : comma;
        std::u16string item = text.substr(0, end);
        text.erase(0, comma == std::u16string::npos ? end : end + 1);
        return item;
    };
    while (text.find(u',') != std::u16string::npos) {
        const std::u16string id = takeItem();
        const std::u16string shown = takeItem();
        // Both items have been taken before this test, so a bad id drops its flag too and the next
        // pass starts at an id again. In "abc,1,15,0" only the pair of 15 is added.
        if (id.empty() || HasLetter(id)) {
            continue;
        }
        const auto parameterId = static_cast<uint16_t>(ToInt(id));
        // An id that is already in the array is not added again. Entries the caller put there take
        // precedence over stored ones, and of two stored pairs with the same id the first counts.
        const bool known = std::any_of(settings.begin(), settings.end(), [&](const auto& setting) {
            return setting && setting->parameterId == parameterId;
        });
        if (known) {
            continue;
        }
        // An empty flag or one with a letter counts as shown, so a stored "12" alone gives
        // parameter 12 with flag 1.
        const int flag = shown.empty() || HasLetter(shown) ? 1 : ToInt(shown);
        settings.push_back(std::make_unique<CParameterDisplaySetting_st>(
            CParameterDisplaySetting_st{parameterId, flag == 0 ? 0u : 1u}));
    }
    return result;
}

int CSettingsStore::SetDisplayParameters(const CWideString& text)
{
    // The text is stored without a check and must already have the "id,shown" form that
    // GetDisplayParameters takes apart. Success is 0 here, unlike the 1 of that getter.
    return m_registry.SetStringValue(HKEY_CURRENT_USER, kHomeViewKey, u"DisplayParameters", text);
}

uint32_t CSettingsStore::GetDefaultPollUpdateRate()
{
    return ReadValue(kDefaultPollUpdateRate);
}

int CSettingsStore::SetDefaultPollUpdateRate(uint32_t seconds)
{
    WriteValue(kDefaultPollUpdateRate, seconds);
    return 1;
}

int CSettingsStore::GetCacheSize(uint32_t& size)
{
    return ReadFoundValue(kCacheSize, size);
}
int CSettingsStore::SetCacheSize(uint32_t size)
{
    return WriteValue(kCacheSize, size);
}
int CSettingsStore::GetCacheSize2(uint32_t& size)
{
    return ReadFoundValue(kCacheSize2, size);
}

uint32_t CSettingsStore::GetMyDataGraphViewHeight()
{
    const uint32_t percent = ReadValue(kMyDataGraphViewHeight);
    // A number out of range is replaced and not cut down to the limit: a stored 150 gives 70, not
    // 99. The setter stores what it is given, so this getter is the place that keeps the range.
    return percent > kMaxPercent ? kMyDataGraphViewHeight.defaultValue : percent;
}

int CSettingsStore::SetMyDataGraphViewHeight(uint32_t percent)
{
    return WriteValue(kMyDataGraphViewHeight, percent);
}

uint32_t CSettingsStore::GetMyDataTreeCtrlWidth()
{
    const uint32_t percent = ReadValue(kMyDataTreeCtrlWidth);
    // The same rule as for the graph height, with 35 as the replacement.
    return percent > kMaxPercent ? kMyDataTreeCtrlWidth.defaultValue : percent;
}

int CSettingsStore::SetMyDataTreeCtrlWidth(uint32_t percent)
{
    return WriteValue(kMyDataTreeCtrlWidth, percent);
}

int CSettingsStore::GetDataViewSettings(DataViewSettings_s& settings)
{
    CWideString separator;
    // A stored separator is used when it has at most three characters. A missing or longer one
    // gives way to the list separator of the locale.
    if (m_registry.GetStringValue(HKEY_CURRENT_USER, kGeneralSettingsKeyPath, u"ListSeparator", separator) ==
            0 &&
        static_cast<size_t>(separator.GetLength()) <= kMaxListSeparatorLength) {
        settings.listSeparator = separator;
    } else {
        settings.listSeparator = GetLocaleInfoString(kLocaleListSeparator);
    }
    auto readDword = [&](const char16_t* key, const char16_t* name, uint32_t& field) {
        m_registry.GetDwordValue(HKEY_CURRENT_USER, key, name, field);
    };
    // Only the key and the name of the setting are used. Its default is not applied as
    // ReadFoundValue would do, so the caller should fill the record with defaults of its own
    // beforehand.
    auto readFlag = [&](const RegistryDwordSetting& setting, uint32_t& field) {
        readDword(setting.key, setting.name, field);
    };
    auto readText = [&](const char16_t* name, CWideString& field) {
        m_registry.GetStringValue(HKEY_CURRENT_USER, kGeneralSettingsKeyPath, name, field);
    };
    readFlag(kShowFileInfo, settings.showFileInformation);
    readFlag(kShowDeviceInfo, settings.showDeviceInformation);
    readFlag(kShowLogCfg, settings.showLogConfiguration);
    readFlag(kShowLogNotes, settings.showLogNotes);
    readDword(kGeneralSettingsKeyPath, u"ElapsedTime", settings.elapsedTime);
    readDword(kGeneralSettingsKeyPath, u"TimeFormat", settings.timeFormat);
    readText(u"CustomDateFormat", settings.customDateFormat);
    readText(u"CustomTimeFormat", settings.customTimeFormat);
    readDword(kGeneralSettingsKeyPath, u"TwoColsDateAndTime", settings.twoColumnsDateAndTime);
    readDword(kGeneralSettingsKeyPath, u"UseGMT", settings.useGmt);
    readDword(kGeneralSettingsKeyPath, u"IgnoreDST", settings.ignoreDaylightSaving);
    return 1;
}

int CSettingsStore::SetDataViewSettings(const DataViewSettings_s& settings)
{
    auto writeText = [&](const char16_t* name, const CWideString& text) {
        m_registry.SetStringValue(HKEY_CURRENT_USER, kGeneralSettingsKeyPath, name, text);
    };
    auto writeDword = [&](const char16_t* name, uint32_t value) {
        m_registry.SetDwordValue(HKEY_CURRENT_USER, kGeneralSettingsKeyPath, name, value);
    };
    // The value names here must match those in GetDataViewSettings. The four "show" values go to
    // the data view key through their constants, the others to the general settings key. The
    // single results are not collected, and the method returns 1.
    writeText(u"ListSeparator", settings.listSeparator);
    WriteValue(kShowFileInfo, settings.showFileInformation);
    WriteValue(kShowDeviceInfo, settings.showDeviceInformation);
    WriteValue(kShowLogCfg, settings.showLogConfiguration);
    WriteValue(kShowLogNotes, settings.showLogNotes);
    writeDword(u"ElapsedTime", settings.elapsedTime);
    writeDword(u"TimeFormat", settings.timeFormat);
    writeText(u"CustomDateFormat", settings.customDateFormat);
    writeText(u"CustomTimeFormat", settings.customTimeFormat);
    writeDword(u"TwoColsDateAndTime", settings.twoColumnsDateAndTime);
    writeDword(u"UseGMT", settings.useGmt);
    writeDword(u"IgnoreDST", settings.ignoreDaylightSaving);
    return 1;
}

int CSettingsStore::LoadObjectFromFile(const std::filesystem::path& path, CObject& object)
{
    // Any store result other than kStoreOk becomes 0, so the caller cannot tell from it why the
    // read failed.
    return ReadStoreFile(path, object, DamagedFile::Keep) == kStoreOk ? 1 : 0;
}

int CSettingsStore::SaveObjectToFile(const std::filesystem::path& path, CObject& object)
{
    return WriteStoreFile(path, object) == kStoreOk ? 1 : 0;
}

int CSettingsStore::GetPromptForCalibrationNote(uint32_t& value)
{
    return ReadFoundValue(kPromptForCalibrationNote, value);
}

int CSettingsStore::SetPromptForCalibrationNote(uint32_t value)
{
    return WriteValue(kPromptForCalibrationNote, value);
}

int CSettingsStore::GetPressureSensorCalibrateOption(uint32_t& value)
{
    return ReadFoundValue(kPressureSensorCalibrateOption, value);
}

int CSettingsStore::SetPressureSensorCalibrateOption(uint32_t value)
{
    return WriteValue(kPressureSensorCalibrateOption, value);
}

// The copied connection.

int CSettingsStore::GetCopiedConnectionPath(CWideString& path)
{
    std::filesystem::path folder;
    // The empty path, and not the 0, is the sign that there is no private folder. A 0 with a path
    // means only that no connection has been copied there yet.
    if (!GetPrivateTempFolder(folder)) {
        path = u"";
        return 0;
    }
    const std::filesystem::path file = folder / CWideString(kCopiedConnectionFile).ToUtf8();
    path = CWideString::FromUtf8(file.string());
    std::error_code error;
    return std::filesystem::exists(file, error) ? 1 : 0;
}

int CSettingsStore::SaveCopiedConnection(const CConnectionParams& connection)
{
    CWideString path;
    // The result is ignored on purpose of the first copy, when the file does not exist yet; only
    // an empty path stops the save.
    GetCopiedConnectionPath(path);
    // The archive call works on this copy, so it cannot alter the caller's record.
    CConnectionParams copy = connection;
    std::vector<uint8_t> bytes;
    // The record is turned into bytes before the file is touched. If that fails, an earlier copied
    // connection stays in place.
    if (path.IsEmpty() || StoreObjectToBytes(copy, bytes) != kArchiveFileOk) {
        return 0;
    }
    return WritePrivateFile(path.ToUtf8(), bytes) ? 1 : 0;
}

int CSettingsStore::LoadCopiedConnection(CConnectionParams& connection)
{
    CWideString path;
    GetCopiedConnectionPath(path);
    std::vector<uint8_t> bytes;
    // Whether the file exists needs no test of its own, since reading a missing file fails and
    // gives 0 as well.
    if (path.IsEmpty() || !ReadPrivateFile(path.ToUtf8(), bytes)) {
        return 0;
    }
    return LoadObjectFromBytes(bytes, kCopiedConnectionFile, connection) == kArchiveFileOk ? 1 : 0;
}

int CSettingsStore::GetDataLogViewMode(uint32_t& value)
{
    return ReadFoundValue(kDataLogViewMode, value);
}
int CSettingsStore::SetDataLogViewMode(uint32_t value)
{
    return WriteValue(kDataLogViewMode, value);
}

int CSettingsStore::GetFirstActivation(uint32_t& value)
{
    return ReadFoundValue(kFirstActivation, value);
}

int CSettingsStore::SetFirstActivation(uint32_t value)
{
    return WriteValue(kFirstActivation, value);
}

CWideString CSettingsStore::GetFeedbackEmailAddress()
{
    constexpr char16_t kName[] = u"SoftwareSuggestionsEmailId";
    CWideString address;
    // The user's own value is asked for first, and the machine-wide one only when that read fails.
    // The first successful read ends the search; if neither succeeds, the result is an empty text.
    if (m_registry.GetStringValue(HKEY_CURRENT_USER, kSettingsKey, kName, address) == 0 ||
        m_registry.GetStringValue(HKEY_LOCAL_MACHINE, kSettingsKey, kName, address) == 0) {
        return address;
    }
    return u"";
}

uint32_t CSettingsStore::GetSelectedFeedbackType()
{
    return ReadValue(kSelectedFeedbackType);
}

int CSettingsStore::SetSelectedFeedbackType(uint32_t value)
{
    return WriteValue(kSelectedFeedbackType, value);
}

// The default and saved connections.

void CSettingsStore::ResetDefaultConnection()
{
    m_connections.ResetDefaultConnection();
}
CConnectionParams CSettingsStore::GetDefaultConnection()
{
    // This reads the registry at each call and not index 0 of the loaded list, so a change made
    // through SetDefaultConnection shows at once.
    return m_connections.GetDefaultConnection();
}

bool CSettingsStore::SetDefaultConnection(const CConnectionParams& connection)
{
    // Only the registry is written here. SaveConnection is the call that can update the file and
    // the registry together.
    return m_connections.SetDefaultConnection(connection);
}

void CSettingsStore::GetSavedConnections(std::vector<CConnectionParams>& connections)
{
    m_connections.GetSavedConnections(connections);
}

int CSettingsStore::FindSavedConnection(const CWideString& idText, CConnectionParams& connection)
{
    return m_connections.FindSavedConnection(idText, connection);
}

int CSettingsStore::SaveConnection(const CConnectionParams& connection)
{
    return m_connections.SaveConnection(connection);
}
int CSettingsStore::SaveConnection2(const CConnectionParams& connection)
{
    // Does exactly what SaveConnection does, so a change to the saving rules in m_connections
    // reaches both.
    return m_connections.SaveConnection(connection);
}
int CSettingsStore::DeleteSavedConnection(const CWideString& idText)
{
    return m_connections.DeleteSavedConnection(idText);
}
